#pragma once
// The identify window: what lies within 3 pixels of a click on a map. It
// lists every record found on the visible feature layers, and for the one
// chosen shows its attributes, its vertices in the export coordinate system
// and a picture of it alone, highlights it on the clicked map, and offers
// its commands (flash, fill the map with it, centre on it, print the
// picture, close, delete) and exports (attributes and vertices as text,
// vertices in WGS 84, GPX, the picture as KML, a one-feature shapefile and a
// Word report).
//
// One window serves the whole program (myFrmInfo()); every identify tool
// (MoMapInfo) hands its clicks to it. The attribute editors are opened
// through openers the program registers (SetEditorOpener), and a record of
// one of the register's own layers is deleted through the register
// (SetRegisterDeleter), so that its rows go with it.

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "documents/pictures/MoAddFeatures.h"
#include "map/core/MoOneRecordset.h"
#include "platform/mo/Map.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/Point.h"

class QComboBox;
class QLabel;
class QMenu;
class QPainter;
class QPushButton;
class QRadioButton;
class QToolBar;
class QToolButton;

namespace ctl {
class CommonDialog;
class ListView;
class SSTab;
}  // namespace ctl

// What an attribute editor gets from the identify window: the record (its
// layer, recordset and position), the field, its value as listed, the
// shape kind ("点", "线", "面" or "未知") and the window to call back; the
// editor calls Reload after each save.
struct InfoEditRequest {
  mo::MapLayer MapLayer1;
  std::shared_ptr<mo::Recordset> mRs;
  int RsIndex = 0;
  QString FieldName;
  QString FieldValue;
  QString ShapType;
  QWidget* OwnerForm = nullptr;
  std::function<void()> Reload;
};

class frmInfo : public QDialog {
  Q_OBJECT
 public:
  explicit frmInfo(QWidget* parent = nullptr);
  ~frmInfo() override;

  // ---- What the program plugs in ----
  using EditorOpener = std::function<void(const InfoEditRequest&)>;
  // The one-field editor "frmInfoEdit" and the photo editor "frmInfoEditPic".
  static void SetEditorOpener(const QString& name, EditorOpener opener);
  static EditorOpener Editor(const QString& name);
  // Deleting a record of a layer of the register: NotRegister when the
  // layer is none of the register's (the window deletes the record itself
  // after asking), Deleted when the register deleted it with its rows,
  // Kept when it was refused or answered no.
  enum class RegisterDeletion { NotRegister, Deleted, Kept };
  using RegisterDeleter = std::function<RegisterDeletion(
      mo::Map* map, const mo::MapLayer& layer, const std::shared_ptr<mo::Recordset>& rs, int index)>;
  static void SetRegisterDeleter(RegisterDeleter deleter);

  // ---- The identify ----
  // Searches every visible feature layer of `map` within 3 pixels of
  // `point`; shows the window over `ownerForm` with the first record chosen,
  // or closes it when nothing was found.
  void MapMouseDown(mo::Map* map, QWidget* ownerForm, bool canEdit, const mo::Point& point);
  // Refills the attribute list of the chosen record.
  Q_INVOKABLE void LoadAttInfo();
  void LoadVertexList();
  // The chosen record's value of its layer's label field ("" when the layer
  // has no readable symbol file or the record no such field).
  QString GetFeatureFieldName();
  // Chooses entry `index` of the object list as a click does.
  void ChooseObject(int index);

  // ---- Commands (the tool bar's captions and the menu's keys) ----
  void RunCommand(const QString& caption);
  void RunExport(const QString& key);
  // The export menu items: their texts and keys, in order.
  static const std::array<std::pair<QString, QString>, 7>& ExportItems();
  // The name 识别图层 shows: the name the layer's standard gives it, else
  // its name in the layer list, else its file's name.
  static QString LayerTitle(const mo::MapLayer& layer, const QString& standardName);

  // ---- State (read by tests and the editors) ----
  QPointer<mo::Map> Map1;
  bool CanEdit() const { return mCanEdit; }
  int ObjectCount() const { return int(mObjectIndex.size()); }
  bool PointsLoaded() const { return mPointsLoaded; }
  std::optional<mo::Point> MarkPoint() const { return mMarkPoint; }
  // The recordset of entry `index`; null once its record was deleted.
  std::shared_ptr<mo::Recordset> EntryRecordset(int index) const;
  double PictureScale() const { return mAddFeatures.ScaleValue; }
  // The path of the last Word report, "" before one.
  QString LastReport() const { return mLastReport; }

  // ---- Controls ----
  ctl::SSTab* SSTab1 = nullptr;
  ctl::ListView* ListView1 = nullptr;  // attributes
  ctl::ListView* ListView2 = nullptr;  // vertices
  QLabel* Label7 = nullptr;
  mo::Map* Map2 = nullptr;
  QPushButton* Command1 = nullptr;  // +
  QPushButton* Command2 = nullptr;  // -
  QRadioButton* Option1 = nullptr;
  QRadioButton* Option2 = nullptr;
  QRadioButton* Option3 = nullptr;
  QLabel* Label1 = nullptr;
  QComboBox* Combo1 = nullptr;
  QLabel* Label4 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label5 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label6 = nullptr;
  QPushButton* Command3 = nullptr;  // 删除
  QToolBar* Toolbar1 = nullptr;
  QToolButton* ExportButton = nullptr;
  QMenu* ExportMenu = nullptr;
  ctl::CommonDialog* CommonDialog1 = nullptr;

  // The save dialog of the exports: the path, "" when cancelled.
  QString AskSaveFile(const QString& description, const QString& extension);
  // Writes the lines as ANSI text with CR LF; nothing for no lines. False
  // when the file could not be written.
  static bool WriteTextLines(const QString& path, const QStringList& lines);

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Entry {
    int slot = 0;
    int record = 0;
    int layer = 0;
  };
  void BuildControls();
  void CloseWindow();
  // The chosen entry; false when there is none, its record was deleted or
  // its layer is gone.
  struct Chosen {
    Entry e;
    std::shared_ptr<mo::Recordset> rs;
    mo::Layer held;
    mo::MapLayer* layer() { return held.AsMapLayer(); }
    explicit operator bool() const { return rs && held.AsMapLayer(); }
  };
  Chosen Current() const;
  // 删除 is offered only where editing is allowed and the chosen record's
  // layer can be written (not a CAD drawing, not a deleted entry).
  void EnableDelete();
  mo::Shape CurrentShape();
  // The chosen record's shape with each vertex once: the lists and the
  // exports of its vertices leave out the repeat that closes a stored ring.
  mo::Shape Vertices(Chosen& c);
  void DrawPicture();
  void OnMapDraw(QPainter* hDC);
  void OnTabClick();
  void OnAttributeDoubleClick();
  void OnAttributeShiftClick();
  void OnVertexClick();
  void OnVertexDoubleClick();
  void ZoomPicture(double factor);
  // Tells the user a file could not be written.
  static void SayNotWritten(const QString& path);

  void Fill();
  void Flash();
  void Centre();
  void PrintPicture();
  void Delete();
  void ExportAttributes();
  void ExportVertices(bool wgs84);
  void ExportGpx();
  void ExportKml();
  void ExportShape();
  void WordReport();

  QWidget* mOwner = nullptr;
  bool mCanEdit = false;
  std::vector<std::shared_ptr<mo::Recordset>> mRsList;
  std::vector<Entry> mObjectIndex;
  bool mPointsLoaded = false;
  std::optional<mo::Point> mMarkPoint;
  mo::Shape mShape;  // the chosen record's shape in the map's system, drawn over the map
  // The shape of the picture and its layer's system (the KML export's).
  mo::Shape mPictureShape;
  mo::CoordSys mPictureSystem;
  bool mHighlight = false;
  QString mLastReport;
  MoAddFeatures mAddFeatures;
  MoOneRecordset mOneRecordset;
  QMetaObject::Connection mDrawConnection;
};

// The one identify window of the program (made on first use).
frmInfo& myFrmInfo();
