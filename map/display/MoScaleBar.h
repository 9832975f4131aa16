#pragma once
// The scale bar over a map: the caption "比例尺 1：" with the scale
// denominator and a bar of segments, alternately red and black, labelled
// with their lengths and the unit. It is drawn in the map's
// after-tracking-layer-draw event inside a box kept in map coordinates: the
// bottom-right box recomputed at every redraw, or a box that the user drags
// while placement is armed (Draw).
//
// Its settings live in the settings file Model/ScaleBarSymbol.XML of the
// program folder (UTF-8 XML, root ScaleBarSymbol, one child per setting),
// read when the bar is made and written by SetParameter. A missing or
// incomplete file is written from the values in memory and read again once;
// a folder or file that cannot be written leaves the values in memory and is
// told once (a message box titled "提示"), never ending the program.
//
// Map distances are map units taken as metres; control distances are twips.

#include <QFont>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <vector>

#include "platform/mo/Map.h"
#include "platform/mo/Point.h"
#include "platform/mo/Rectangle.h"

class frmScaleBarSet;

class MoScaleBar : public QObject {
  Q_OBJECT
 public:
  // The eight settings of the settings file.
  struct ScaleBarSettings {
    // True: the box keeps its offset in twips from the control's top-left
    // corner and its width in twips; false: it stays fixed in map coordinates.
    bool PegMap = false;
    int Unit = 0;              // 1: lengths in metres ("m"); 1000: in kilometres ("km")
    bool ShowText = false;     // draw the caption
    bool ShowPicture = false;  // draw the bar with its labels
    QFont TextFont;            // the caption's font
    int TextForeColor = 0;     // the caption's colour, 0x00BBGGRR
    double ScaleValue = 0;     // a denominator typed by the user
    // True: SetParameter zooms to ScaleValue and the caption shows the map's
    // scale; false: the caption shows ScaleValue.
    bool SetScale = false;
  };

  // One item that the last drawing put on the map, in drawing order: a text
  // at its anchor, or a filled rectangle (text empty).
  struct Drawn {
    QString text;
    mo::Point anchor;
    mo::Rectangle rect;
    int color = 0;
  };

  // Reads the settings file of the program folder.
  MoScaleBar();
  // Reads (and writes) the settings file at `settingsPath`.
  explicit MoScaleBar(const QString& settingsPath);
  ~MoScaleBar() override;
  MoScaleBar(const MoScaleBar&) = delete;
  MoScaleBar& operator=(const MoScaleBar&) = delete;

  // vb::App::Path() + "/Model/ScaleBarSymbol.XML".
  static QString DefaultSettingsPath();

  // Bottom-right placement and showing together; the default box in twips.
  // Nothing is redrawn.
  void ShowAtRightBotton(bool Value, double Width, double Hight);
  // Binds the map (its mouse and after-tracking-layer-draw events) and the
  // owner window (its end releases the map), clears the box, hands both to
  // the settings window and disarms placement.
  void Ini(mo::Map* myMap, QWidget* OwnerForm1);
  // With a bound map: arms placement by dragging and shows the bar; with
  // AfterShowSetForm the settings window opens once the box is placed.
  void Draw(bool AfterShowSetForm);
  void CancelDraw();
  // With a bound map: shows (hides) the bar and redraws the tracking layer.
  void Show();
  void Hide();
  // With a bound map: fills the settings window from the settings and shows
  // it modal.
  void ShowSetForm();
  // With a bound map: stores the settings, zooms to myScaleValue when
  // mySetScale, redraws the tracking layer and writes the settings file.
  // Without one nothing is stored or written.
  void SetParameter(bool myPegMap, int myUnit, bool myShowText, bool myShowPicture,
                    const QFont& myTextFont, int myTextForeColor, double myScaleValue,
                    bool mySetScale);
  // Zooms the map about its centre so that its scale reads about newScale.
  // Nothing when the current scale is 0 or newScale is not positive.
  void SetScaleValue(double newScale);
  // The map's scale denominator: extent width × 39.37 ÷ (control width in
  // twips ÷ 1440), rounded down; 0 without a map or with nothing shown.
  double GetScale() const;

  // The length in map units of one segment, 500 to 1000 twips wide on the
  // map, searched from `unit` (a unit of 0 or less is taken as 1000, as the
  // file stores it). 0 without a map, with an empty extent or a control of
  // no width.
  double GetSegmentLength(int unit) const;
  // How many segments of that length fit into `availableWidth` twips (and
  // into the control): at least 1.
  int GetSegmentCount(double segmentLength, double availableWidth) const;

  const ScaleBarSettings& Settings() const { return mSettings; }
  // The box in map coordinates; empty before the first placement.
  mo::Rectangle Box() const { return mBox; }
  bool IsShown() const { return mShown; }
  bool IsPlacementArmed() const { return mArmed; }
  mo::Map* Map1() const { return mMap; }
  QWidget* OwnerForm() const { return mOwnerForm; }
  frmScaleBarSet* SetForm() const { return mSetForm.get(); }
  const std::vector<Drawn>& LastDrawing() const { return mDrawn; }

 Q_SIGNALS:
  // After a placement by dragging (and after the settings window it opened).
  void AfterScaleBarDraw();

 private:
  void Map1_MouseDown(int button, int shift, double x, double y);
  void Map1_MouseUp(int button, int shift, double x, double y);
  void Map1_AfterTrackingLayerDraw();
  void OwnerForm_Unload();
  // What follows a finished placement: the settings window when asked, then
  // AfterScaleBarDraw.
  void AfterPlacement();

  void SetRightBottomBox();
  mo::Point RescalePoint(const mo::Point& point, const mo::Rectangle& reference,
                         double referenceWidth, double referenceHeight) const;
  // Twips downwards on the control as map units, at the current extent.
  double VerticalTwipsToMap(double twips) const;

  void ReadSettings(const QString& path);
  // Reads what the file holds into the settings; false when the file does
  // not load, its root is not ScaleBarSymbol or an element is missing or
  // does not read; `*refused` says why a file that is there was not read
  // at all (beyond the bounds, not well-formed, another root).
  bool ReadSettingsOnce(const QString& path, QString* refused = nullptr);
  bool WriteSettings(const QString& path);
  void ReportWriteFailure(const QString& prompt);
  void Release();

  QString mPath;
  ScaleBarSettings mSettings;
  QPointer<mo::Map> mMap;
  QPointer<QWidget> mOwnerForm;
  std::unique_ptr<frmScaleBarSet> mSetForm;
  std::vector<QMetaObject::Connection> mConnections;

  mo::Rectangle mBox;
  mo::Rectangle mReferenceExtent;
  double mReferenceWidth = 0;
  double mReferenceHeight = 0;
  bool mShown = false;
  bool mRightBottom = false;
  double mDefaultWidth = 0;
  double mDefaultHeight = 0;
  bool mArmed = false;
  bool mShowSetFormAfter = false;
  bool mWriteFailureTold = false;
  std::vector<Drawn> mDrawn;
};
