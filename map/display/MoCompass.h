#pragma once
// The north arrow over a map: an arrowhead split down its middle into a left
// and a right half of two colours, with the letter "N" at its tip. It draws
// in the map's after-tracking-layer-draw event inside a box kept in map
// units, either at the top right of the map (recomputed before every
// drawing) or where the user dragged a rectangle while placement was armed.
// With PegMap on the box keeps its place and size on the screen; with it off
// it moves and scales with the map.
//
// The look is kept in the settings file CompassSymbol.XML (root
// CompassSymbol; FontSize, ForeColor, CompassLeftColor, CompassRightColor,
// OutlineColor, PegMap). A missing or incomplete file is replaced by the
// defaults; a value that is not a number takes its default and is not
// rewritten. When the folder cannot be made or the file cannot be written the
// defaults stay in use and the user is told once per run; the program goes
// on.
//
// Colours are 0x00BBGGRR.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "platform/mo/Map.h"
#include "platform/mo/Point.h"
#include "platform/mo/Rectangle.h"
#include "platform/mo/Symbol.h"

class QPainter;
class frmCompassSet;

class MoCompass : public QObject {
  Q_OBJECT
 public:
  // Reads the program's settings file (vb::App::Path()/Model/CompassSymbol.XML).
  explicit MoCompass(QObject* parent = nullptr);
  // Reads the settings file at `settingsPath`.
  explicit MoCompass(const QString& settingsPath, QObject* parent = nullptr);
  ~MoCompass() override;

  // The program's settings file.
  static QString DefaultSettingsPath();

  // Top-right mode and visibility both become `show`. The width and height
  // are not used: the top-right box is always 300 × 500 twips. No redraw.
  void ShowAtRightTop(bool show, double width, double height);
  // Binds the map and the owner window (owner of the settings window), clears
  // the box, disarms placement and makes a fresh settings window. The map is
  // released again when the owner window goes away or OwnerLoaded() runs.
  void Ini(mo::Map* map, QWidget* ownerForm);
  // Arms placement: the next mouse-down on the map drags the box. Makes the
  // arrow visible; with `afterShowSetForm` the settings window opens once the
  // box is placed. No redraw.
  void Draw(bool afterShowSetForm);
  void CancelDraw();
  void Show();
  void Hide();
  // Shows the settings window modeless over the owner window, filled from
  // the current settings.
  void ShowSetForm();
  // Applies a look, redraws the map and writes the settings file.
  void SetParameter(qint16 myFontSize, int myForeColor, int myCompassLeftColor,
                    int myCompassRightColor, int myOutlineColor, bool myPegMap);

  // The owner window's Load: releases the map until the next Ini.
  void OwnerLoaded();

  // State, for the settings window and callers that show it.
  mo::Map* BoundMap() const { return mMap; }
  QWidget* OwnerForm() const { return mOwner; }
  frmCompassSet* SettingsForm() const { return mForm; }
  QString SettingsPath() const { return mPath; }
  const mo::TextSymbol& LetterSymbol() const { return mLetter; }
  double FontSize() const;
  int ForeColor() const { return mLetter.Color(); }
  int CompassLeftColor() const { return mLeftColor; }
  int CompassRightColor() const { return mRightColor; }
  int OutlineColor() const { return mOutlineColor; }
  bool PegMap() const { return mPegMap; }
  bool IsVisible() const { return mVisible; }
  bool TopRightMode() const { return mTopRight; }
  bool Armed() const { return mArmed; }
  // The box in map units; empty while there is none.
  mo::Rectangle Box() const { return mHasBox ? mBox : mo::Rectangle(); }

  // The settings file's failures are told once per run; this forgets that
  // they were told (a new session of tests, or after the user fixed the
  // folder).
  static void ForgetFileWarning();

 Q_SIGNALS:
  // A placement by dragging has ended.
  void AfterCompassDraw();

 private:
  struct Settings {
    double fontSize = 10;
    int foreColor = 0;
    int leftColor = 0xFFFFFF;
    int rightColor = 0;
    int outlineColor = 0;
    bool pegMap = true;
  };

  void ReadSettings();
  // Fills `s` from the file; false when the file is missing, not
  // well-formed, has another root or lacks one of the six values;
  // `*refused` says why a file that is there was not read at all.
  bool ReadFile(Settings* s, QString* refused = nullptr) const;
  bool WriteSettings(const Settings& s);
  void Apply(const Settings& s);
  Settings Current() const;
  static void Warn(const QString& prompt);

  void Release();
  void SetRightTopBox();
  // A point captured against the reference extent and size, carried to the
  // same place in twips from the control's top-left corner now.
  mo::Point RescalePoint(const mo::Point& p) const;
  // False when the map shows nothing that twips could be measured against.
  bool CanMeasure() const;
  void TickShowBox(bool on);
  void EndPlacement();

  void Map_MouseDown(int button, int shift, double x, double y);
  void Map_MouseUp(int button, int shift, double x, double y);
  void Map_AfterTrackingLayerDraw(QPainter* hDC);

  QString mPath;
  QPointer<mo::Map> mMap;
  QPointer<QWidget> mOwner;
  QPointer<frmCompassSet> mForm;
  QList<QMetaObject::Connection> mConnections;

  mo::TextSymbol mLetter;
  int mLeftColor = 0xFFFFFF;
  int mRightColor = 0;
  int mOutlineColor = 0;
  bool mPegMap = true;

  mo::Rectangle mBox;
  bool mHasBox = false;
  mo::Rectangle mRefExtent;
  double mRefWidth = 0;
  double mRefHeight = 0;

  bool mVisible = false;
  bool mTopRight = false;
  bool mArmed = false;
  bool mAfterShowSetForm = false;
};
