#pragma once
// What the graduated and the unique-value windows share to show their
// classes: the swatch list inside the window (SwatchList), the settings
// group "图例设置" (ThemeLegendGroup), and the thematic legend drawn onto
// the map after its layers: a board in the map's background colour, the red
// title "专题图图例(<field>)" and one swatch and label per entry, in columns
// of R entries.
//
// Offsets and sizes of the legend are in the map control's size units
// (twips), from its top-left corner, downwards and to the right; every
// drawing converts them afresh from the map's extent. The legend draws with
// Map::DrawShape and Map::DrawText, so it draws only inside the map's draw
// events.

#include <QGroupBox>
#include <QPoint>
#include <QString>
#include <optional>
#include <vector>

#include "platform/ctl/PictureBox.h"
#include "platform/mo/Point.h"
#include "platform/mo/Rectangle.h"
#include "platform/mo/Symbol.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QScrollBar;
namespace mo {
class Map;
}

// The settings of one drawing, as the group's controls hold them.
struct ThemeLegendSettings {
  qint32 Top = 0;          // T "上顶："
  qint32 Left = 0;         // L "左顶："
  int Rows = 0;            // R "行数：" (entries per column; 16-bit)
  qint32 Spacing = 0;      // S "行距离：" (between rows, and the board's margin)
  qint32 BlockWidth = 0;   // BW "图例块宽："
  qint32 BlockHeight = 0;  // BH "图例块高："
  qint32 TextWidth = 0;    // TW "文字宽："
  int FontSize = 0;        // FS "字体大小：" (points; 16-bit)
  bool ShowBoard = true;   // "显示底板"
  bool ShowTitle = true;   // "显示图例标题"
  bool ShowBorder = true;  // "显示底板边框"
};

// One entry of the legend: the class's colour and symbol type, and its label.
struct ThemeLegendEntry {
  int Color = 0;
  int SymbolType = mo::moFillSymbol;
  QString Label;
};

// Where one drawing places the board and the entries, as offsets.
struct ThemeLegendLayout {
  // The board and title, W × H from (L, T); none when an argument cannot be
  // computed (no column count, a value beyond 32 bits).
  std::optional<QSize> Board;
  // (x, y) of each entry's swatch; none for an entry that cannot be placed
  // (a row count of 0).
  std::vector<std::optional<QPoint>> Entries;
  // Entries that would lie beyond the map control and are left out, and
  // the place of the line that says so (its swatch row), below the last row
  // drawn; none when every entry fits.
  int LeftOut = 0;
  std::optional<QPoint> Note;
};

namespace theme_legend {

// The symbol type of a thematic renderer for a layer's shape type: point
// for 21 and 24 (multipoint), line for 22, fill for 23, point for a shape
// type that is none of them.
int SymbolTypeOf(int shapeType);

// Board size and entry places for E entries in `columns` columns (none when
// the window's column count cannot be computed).
ThemeLegendLayout Layout(const ThemeLegendSettings& s, int entryCount, std::optional<int> columns);
// The layout of what a map control of `width` × `height` twips shows: the
// columns whose swatches lie inside its width and the rows whose swatches
// lie inside its height, with room for the line "另有N项未列出" below them
// when entries are left out; the board spans what is drawn and that line.
// When every entry fits, Layout itself.
ThemeLegendLayout Fitted(const ThemeLegendSettings& s, int entryCount, std::optional<int> columns, double width,
                         double height);
// The line under a legend that left `count` entries out.
QString LeftOutText(int count);

// Offsets of a map control become map points: X0 and Y0 are the extent's
// left and top edges rounded to whole map units (halves to even), the scale
// factors come from the exact edges.
struct Frame {
  double X0 = 0, Y0 = 0, kx = 0, ky = 0;
  mo::Point At(double x, double y) const { return mo::Point(X0 + x * kx, Y0 - y * ky); }
  // None for an empty extent or a control without size.
  static std::optional<Frame> Of(const mo::Rectangle& extent, double width, double height);
  static std::optional<Frame> Of(const mo::Map& map);
};

// The board (with show board) and the title (with show title), W × H from
// offset (L, T).
void DrawThemeLegend(mo::Map& map, const QString& fieldName, qint32 T, qint32 L, qint32 W, qint32 H, int FS,
                     bool showBoard, bool showTitle, bool showBorder);
// One entry with its swatch at offset (x, y), BW × BH, and its label at its
// right, in FS points.
void DrawLegendPointItem(int color, const QString& label, mo::Map& map, qint32 y, qint32 x, qint32 BW, qint32 BH,
                         int FS);
void DrawLegendLineItem(int color, const QString& label, mo::Map& map, qint32 y, qint32 x, qint32 BW, qint32 BH,
                        int FS);
void DrawLegendFillItem(int color, const QString& label, mo::Map& map, qint32 y, qint32 x, qint32 BW, qint32 BH,
                        int FS);

// The whole legend as the map control's size fits it (Fitted): board and
// title, then every entry drawn with the routine of its symbol type (an
// entry of another type leaves its place empty), then the line naming how
// many were left out.
void DrawLegend(mo::Map& map, const QString& fieldName, const ThemeLegendSettings& s,
                const std::vector<ThemeLegendEntry>& entries, std::optional<int> columns);

}  // namespace theme_legend

// The swatch list: the viewport Picture2 (this widget) with the list
// Picture1 inside it, a row per class (colour box PicColor(k) and label
// LabColor(k)) and the scroll bar VScroll1 at its right edge. Sizes and the
// scroll bar's values are in twips. Rows are never destroyed: the rows of an
// earlier, longer list stay below and are cut off by Picture1's height.
//
// A row's colour and caption are held apart from its controls, and a row
// gets its controls only when it first comes into the viewport: a list of
// 100,000 values is laid out at once, and PicColor(k) and LabColor(k) are
// null for a row that has never been shown.
class SwatchList : public ctl::PictureBox {
  Q_OBJECT
 public:
  // Picture1 `listWidth` wide in a viewport `viewWidth` × 2000.
  SwatchList(QWidget* parent, int listWidth, int viewWidth);

  // Lays out n rows with empty captions (the window fills them), Picture1
  // n × 250 high, the scroll bar at 0 with its maximum at the part of the
  // list below the viewport.
  void BuildSwatchList(int n);
  void SetRow(int k, int color, const QString& caption);
  void SetRowColor(int k, int color);
  int RowColor(int k) const;
  QString RowCaption(int k) const;
  // Rows laid out so far (shown or cut off), with or without their controls.
  int Made() const { return int(mRows.size()); }
  int ListHeight() const { return mListHeight; }  // twips

  ctl::PictureBox* Picture1 = nullptr;
  std::vector<ctl::PictureBox*> PicColor;
  std::vector<QLabel*> LabColor;
  QScrollBar* VScroll1 = nullptr;

 Q_SIGNALS:
  // A double click on PicColor(k).
  void SwatchDblClick(int k);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Row {
    std::optional<int> Color;  // none until set: the box keeps its own
    QString Caption;
  };
  // The controls of row k, made when it has none, showing what the row holds.
  void MakeRow(int k);
  void ShowRow(int k);
  void Scrolled(int value);

  std::vector<Row> mRows;
  int mShown = 0;  // rows of the current list
  int mViewHeight = 2000;
  int mListHeight = 0;
};

// "图例设置": the eight text boxes (two columns) and the three check boxes
// beneath them; read afresh at every drawing.
class ThemeLegendGroup : public QGroupBox {
  Q_OBJECT
 public:
  // The row count and spacing a window starts with; the object name of its
  // "显示底板" box.
  ThemeLegendGroup(QWidget* parent, int rows, int spacing, const char* boardBoxName);

  // The texts as whole numbers (halves to even; 0 for a text that is not a
  // number, and for R or FS beyond 16 bits); a box is on unless unchecked.
  ThemeLegendSettings Settings() const;

  QLineEdit *Text1 = nullptr, *Text2 = nullptr, *Text3 = nullptr, *Text7 = nullptr;  // 上顶 左顶 行数 行距离
  QLineEdit *Text4 = nullptr, *Text6 = nullptr, *Text5 = nullptr, *Text8 = nullptr;  // 图例块宽 图例块高 文字宽 字体大小
  QCheckBox* BoardBox = nullptr;  // "显示底板" (Check2 or Check5 of the window)
  QCheckBox* Check3 = nullptr;    // "显示图例标题"
  QCheckBox* Check4 = nullptr;    // "显示底板边框"
};
