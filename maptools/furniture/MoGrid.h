#pragma once
// A labelled coordinate grid over one map, redrawn with it: lines at the
// whole X and Y values that are multiples of a spacing taken from the map's
// scale (FitRange), each labelled with its coordinate. The line colour, the
// label colour and the label size are kept in Model/GridSymbol.XML of the
// program folder and set in the shared window frmGridSet, which the grid
// created last owns. A host creates the grid, binds its map with Ini and
// calls Show, Hide and ShowSetForm.

#include <QObject>
#include <QPointer>
#include <QString>
#include <vector>

class QPainter;
namespace mo {
class Map;
}

class MoGrid : public QObject {
  Q_OBJECT
 public:
  static constexpr int kDefaultLineColor = 15383214;  // light blue
  static constexpr int kDefaultTextColor = 255;       // red
  static constexpr int kDefaultFontSize = 7;

  explicit MoGrid(QObject* parent = nullptr);
  ~MoGrid() override;

  // Binds the map; the grid is hidden until Show.
  void Ini(mo::Map* myMap);
  void Show();
  void Hide();
  bool Shown() const { return mShown; }
  // Fills the settings window with the grid's settings and shows it modally.
  void ShowSetForm();
  // Stores, writes the settings file and redraws (with a bound map only).
  void SetParameter(int LineColor, int TextColor, int FontSize);
  // The spacing for the bound map's scale; 0 without a map.
  int FitRange() const;
  // The smallest power of ten, at least 1, not below a hundredth of the
  // scale denominator (1:10000 → 100, 1:10001 → 1000).
  static int FitRangeOf(qint64 scaleDenominator);
  // The two label texts of a horizontal line at `y`: the first two
  // characters stand above the line, the rest below it.
  static std::pair<QString, QString> RowLabels(qint64 y);

  int LineColor = kDefaultLineColor;
  int TextColor = kDefaultTextColor;
  int FontSize = kDefaultFontSize;

  static QString SettingsPath();

 private:
  void ReadGridSymbol(const QString& path);
  // `*refused`: why a file that is there was not read at all.
  bool ReadOnce(const QString& path, QString* refused = nullptr);
  bool WriteGridSymbol(const QString& path, int lineColor, int textColor, int fontSize);
  void Map1_AfterTrackingLayerDraw(QPainter* hDC);
  void DrawGrid(int spacing);

  QPointer<mo::Map> mMap;
  QMetaObject::Connection mDraw;
  bool mShown = false;
  bool mWriteFailureTold = false;
};
