#pragma once
// "查询图形", query by attributes: the user picks a layer of the map and
// builds up to ten condition rows (field, operator, value, and the relation
// to the row before) or writes the search expression by hand; the window
// highlights the matching features on the map with a symbol of the user's
// choice, zooms to them, shows their count in its caption and their total
// area or length under the buttons, and saves them as a shapefile.
//
// Made by its MoSelect, which sets myMap, MoSelect1 and isDraw and calls
// FormLoad each time it shows the window. 返回 only hides it. While isDraw
// is set, every drawing of the map searches the chosen layer again with the
// current expression text and draws what it finds, so a change of layer or
// text shows at the next redraw.
//
// The window shows no message box: a command whose choice is missing does
// nothing. An expression the layer's search refuses draws, centres and
// saves nothing; the result line then says "查询条件有误".

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <optional>

#include "platform/mo/MapLayer.h"
#include "platform/mo/Symbol.h"

class MoSelect;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPainter;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;
class QWidget;

namespace ctl {
class CommonDialog;
class PictureBox;
}  // namespace ctl
namespace mo {
class Map;
class Recordset;
}  // namespace mo

class frmSelectMap : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kRows = 10;

  explicit frmSelectMap(QWidget* parent = nullptr);
  ~frmSelectMap() override;

  // Set by MoSelect::Show before FormLoad.
  QPointer<mo::Map> myMap;
  MoSelect* MoSelect1 = nullptr;
  bool isDraw = false;

  // Lists the map's layers with none chosen, puts every condition row out
  // of use and empties the expression. Listens to the map's drawing from
  // now on (and no longer to a map bound before).
  void FormLoad();

  // The result line when a search refuses the expression.
  static QString BadExpressionText() { return QStringLiteral("查询条件有误"); }

  // The operator captions and the texts they write into the expression, in
  // their fixed order: comparisons 0 to 5, like 6 and 7, relations 8 and 9.
  static const std::array<std::pair<QString, QString>, 10>& Operators();
  // The index of a caption in Operators(), -1 when it is none of them.
  static int CaptionIndex(const QString& caption);

  // The condition rows in use (0 to 10).
  int ConditionCount() const { return mCount; }
  // The quote mark of row k's field: "'" for a text field, else "".
  QString RowQuote(int k) const { return mQuote[k]; }
  // "点", "线", "面" or "" for the chosen layer.
  QString LayerKind() const { return mLayerKind; }
  // The symbol the result is drawn with.
  mo::Symbol& ResultSymbol() { return mSymbol; }
  // The panel of the rows, its height in twips.
  int PanelHeightTwips() const { return mPanelHeightTwips; }
  // The frame the panel scrolls in, its height in twips: three whole rows.
  static constexpr int kFrameHeightTwips = 3 * 1300 - 300;

  // ---- Controls (public for the tests, as VB forms expose theirs) ----
  QLabel* Label6 = nullptr;        // 图层名称：
  QComboBox* comLayName = nullptr;
  QPushButton* Command2 = nullptr;  // 添加条件
  QPushButton* Command6 = nullptr;  // 删除条件
  QFrame* Picture2 = nullptr;       // the frame
  QWidget* Picture1 = nullptr;      // the scrolled panel of the rows
  QScrollBar* VScroll1 = nullptr;   // in twips
  std::array<QComboBox*, kRows> Combo1{};  // field
  std::array<QComboBox*, kRows> Combo2{};  // operator
  std::array<QComboBox*, kRows> Combo3{};  // value (editable)
  std::array<QComboBox*, kRows> Combo4{};  // relation to the row before; null in row 0
  std::array<QLabel*, kRows> Label1{}, Label2{}, Label3{}, Label4{};
  std::array<QFrame*, kRows> Line1{};
  QPlainTextEdit* Text1 = nullptr;  // the search expression
  QCheckBox* Check1 = nullptr;      // SQL查询
  ctl::PictureBox* PicSymbol = nullptr;
  QPushButton* Command1 = nullptr;  // 查询
  QPushButton* Command3 = nullptr;  // 清除
  QPushButton* Command4 = nullptr;  // 保存
  QPushButton* Command5 = nullptr;  // 返回
  QLabel* Label5 = nullptr;         // 结果:

  // Escape and the window manager's close act as 返回.
  void reject() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  void PlaceRow(int k);
  void comLayName_Click();
  void Combo1_Click(int k);
  void Command2_Click();  // 添加条件
  void Command6_Click();  // 删除条件
  void Command1_Click();  // 查询
  void Command3_Click();  // 清除
  void Command4_Click();  // 保存
  void Command5_Click();  // 返回
  void PicSymbol_Click();
  void VScroll1_Change();
  void Map_AfterLayerDraw();
  void LayoutConditionRows();
  void BuildExpression();
  // Clears the list when asked; with a chosen text adds it first and then
  // every other item, and chooses it; else adds the items with none chosen.
  static void FillList(QComboBox* list, const QStringList& items, bool clearFirst,
                       const QString& chosen);
  QString AskSavePath();
  // Whether row k is complete enough for another row after it.
  bool RowComplete(int k) const;
  // The feature layer named as the layer list's text (sharing the map's);
  // nothing when there is none or it is an image layer.
  std::optional<mo::MapLayer> ChosenFeatureLayer() const;
  void DrawSymbolPreview();
  void RedrawMap();

  int mCount = 0;
  int mPanelHeightTwips = 0;
  std::array<QString, kRows> mQuote;
  QString mLayerKind;
  mo::Symbol mSymbol;
  ctl::CommonDialog* mDialog = nullptr;
  QPointer<mo::Map> mListening;
};
