#pragma once
// "样式设置", the style dialog: edits the map symbol of one layer, or a symbol
// alone, and for a shapefile layer also the label and scale rules of its
// symbol file. Every edit goes into the symbol at once (the map shows it at
// its next redraw); 确定 keeps it in the symbol file, 返回 puts the layer's
// symbol back as it was when the window opened, and the close box leaves the
// edits on the symbol without writing or restoring anything.
//
// Three modes, chosen at each opening:
//   file layer     a layer whose shapefile exists: the frame "其它设置" and
//                  the button "KML样式" are shown; modeless over the main
//                  window (SetMainWindow);
//   layer, no file a layer whose shapefile does not exist: modal;
//   symbol alone   no layer: modal.
// One shared instance (myfrmSetMOSymbol()); it is reached through
// MoSymbol::ShowSetMOSymbol. Opening it again while it is open modeless
// re-targets it: the first layer keeps the edits made so far.
//
// The state at opening is kept in TEMP/TEMP.XML in the program folder (and
// in memory, for when that file cannot be read back).

#include <QDialog>
#include <QFont>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

#include "map/display/ORVEXSymbol.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/Symbol.h"

class Legend;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace ctl {
class CommonDialog;
class PictureBox;
}  // namespace ctl
namespace mo {
class Map;
class Recordset;
}  // namespace mo

class frmSetMOSymbol : public QDialog {
  Q_OBJECT
 public:
  // The name of the layer standard that a layer's records satisfy, "" when
  // none does. Provided by the layer-standard component once it is there.
  using LayerStandardNamer = std::function<QString(mo::Recordset&)>;
  // Opens the KML style window for a layer symbol file (its full path).
  using KmlStyleOpener = std::function<void(const QString& symbolFilePath)>;

  // Set once by the program; empty: the caption names every layer
  // "未知图层" and 确定 keeps the layer name stored in the symbol file / the
  // button "KML样式" is disabled.
  static void SetLayerStandardNamer(LayerStandardNamer namer);
  static void SetKmlStyleOpener(KmlStyleOpener opener);
  // The owner of the window (the main window); null: no owner.
  static void SetMainWindow(QWidget* owner);

  enum Mode { FileLayerMode, LayerWithoutFileMode, SymbolAloneMode };

  explicit frmSetMOSymbol(QWidget* parent = nullptr);
  ~frmSetMOSymbol() override;

  // Opens the window for the layer list, the map, the layer and the symbol
  // (each may be null). With a layer and no symbol, `mSymbol` becomes the
  // layer's own symbol, which the window then edits. With no symbol nothing
  // is shown. In the modal modes the call returns when the window has been
  // closed; in the file layer mode at once, and `mSymbol` must then outlive
  // the window's use of it (the layer's own symbol does). A request while the
  // window is open modally is refused (nothing shown).
  void ShowForm(Legend* mLegend, mo::Map* mMap, mo::MapLayer* mMapLayer, mo::Symbol*& mSymbol);

  // A new layer on the shapefile at `path` (Name: the file name without
  // extension, Tag: its folder with the separator); nothing when the folder
  // or the dataset cannot be opened.
  static std::optional<mo::MapLayer> OpenShapeLayer(const QString& path);

  // The mode of the last opening; its window height and the top of the
  // buttons, in twips.
  Mode CurrentMode() const { return mMode; }
  static int FormHeightTwips(Mode mode);
  static int ButtonsTopTwips(Mode mode);
  // True while the window runs modally.
  bool IsModalSession() const { return mModalSession; }
  // The path of the snapshot file.
  static QString SnapshotPath();

  // ---- Controls (public for the tests, as VB forms expose theirs) ----
  QGroupBox* FramePoint = nullptr;  // 点状样式
  ctl::PictureBox* PicturePoint = nullptr;
  QComboBox* ComboPointSize = nullptr;
  QLabel* BoxPointColor = nullptr;
  QComboBox* ComboPointStyle = nullptr;
  QLabel* LabelPointFont = nullptr;  // caption "样式字体："
  QLabel* BoxPointFont = nullptr;    // the font name, in the font
  QLabel* LabelPointChar = nullptr;  // caption "字体编号："
  QComboBox* ComboPointChar = nullptr;
  QLabel* LabelPointRotation = nullptr;  // caption "字体旋转："
  QScrollBar* ScrollPointRotation = nullptr;
  QCheckBox* CheckCenterOnAscent = nullptr;
  QCheckBox* CheckPointOutline = nullptr;
  QLabel* LabelPointOutlineColor = nullptr;  // caption "外线颜色："
  QLabel* BoxPointOutlineColor = nullptr;

  QGroupBox* FrameLine = nullptr;  // 线状样式
  ctl::PictureBox* PictureLine = nullptr;
  QComboBox* ComboLineSize = nullptr;
  QLabel* BoxLineColor = nullptr;
  QComboBox* ComboLineStyle = nullptr;

  QGroupBox* FrameFill = nullptr;  // 面状样式
  ctl::PictureBox* PictureFill = nullptr;
  QComboBox* ComboFillStyle = nullptr;
  QLabel* BoxFillColor = nullptr;
  QCheckBox* CheckFillOutline = nullptr;
  QComboBox* ComboFillSize = nullptr;
  QLabel* BoxFillOutlineColor = nullptr;

  QGroupBox* FrameOther = nullptr;  // 其它设置
  QComboBox* ComboLabelField = nullptr;
  QLabel* BoxLabelFont = nullptr;
  QLineEdit* TextLabelScale = nullptr;
  QPushButton* CommandLabelScale = nullptr;  // 当前
  QLineEdit* TextMapScale = nullptr;
  QPushButton* CommandMapScale = nullptr;  // 当前

  QPushButton* Command3 = nullptr;  // KML样式
  QPushButton* Command2 = nullptr;  // 确定
  QPushButton* Command1 = nullptr;  // 返回

  // The colour a colour box shows (0x00BBGGRR).
  int BoxColor(const QLabel* box) const;
  // The fonts of the font boxes and the label colour.
  QFont PointFont() const { return mPointFont; }
  QFont LabelFont() const { return mLabelFont; }
  int LabelForeColor() const { return mLabelForeColor; }

  void done(int result) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  void PlaceForMode();
  void FillControls();
  void ApplyPointSymbol();
  void ApplyLineSymbol();
  void ApplyFillSymbol();
  void ApplyCurrent();  // the apply of the symbol's type
  void ShowColorDialog(QLabel* box);
  void ShowFontDialog();       // the marker font box
  void ShowLabelFontDialog();  // the label font box
  void SetCurrentScale(QLineEdit* box);
  void PointStyleChanged();  // which marker controls are visible
  void PointOutlineChanged();
  void FillOutlineChanged();
  void DrawPreview(ctl::PictureBox* box);
  void SetBoxColor(QLabel* box, int color);
  void SetPointFont(const QFont& font, int color);
  void SetLabelFont(const QFont& font, int color);
  QString SymbolFilePath() const;  // "" without a layer
  void Command1_Click();           // 返回
  void Command2_Click();           // 确定
  void Command3_Click();           // KML样式
  void Forget();                   // drops the references of the last opening

  QPointer<Legend> mLegend;
  QPointer<mo::Map> mMap;
  std::optional<mo::MapLayer> mLayer;  // shares the caller's layer
  mo::Symbol* mSymbol = nullptr;
  ORVEXSymbol mRecord;
  ORVEXSymbol mSnapshot;
  QString mStandardName;
  bool mStandardAsked = false;  // the layer standard was asked for mStandardName
  Mode mMode = SymbolAloneMode;
  bool mFilling = false;
  bool mModalSession = false;
  bool mSnapshotWritten = false;
  QFont mPointFont;
  QFont mLabelFont;
  int mLabelForeColor = 0;
  ctl::CommonDialog* mDialog = nullptr;
};

// The shared instance, created on first use (again after its owner deleted it).
frmSetMOSymbol& myfrmSetMOSymbol();
