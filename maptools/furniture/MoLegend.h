#pragma once
// The on-map legend: an optional board, an optional title and one row per
// chosen layer (a swatch in the layer's own symbol and a caption), drawn
// over one map at every redraw. The user places it by dragging a rectangle
// on the map; with PegMap it keeps its place and height on the window while
// the map is panned, zoomed or resized, else it stays at the map coordinates
// where it was dragged. Thirteen settings last across runs in
// Model/LegendSymbol.XML of the program folder; the chosen layers
// (SelectLayers) live in memory only.

#include <QFont>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>
#include <vector>

#include "platform/mo/Rectangle.h"
#include "platform/mo/Shape.h"
#include "platform/mo/Symbol.h"

class QPainter;
class QWidget;
namespace mo {
class Map;
}

struct LegendSettings {
  bool PegMap = false;
  // One row per map layer: name, caption, mark ("√" for a row of the legend).
  QVector<QStringList> SelectLayers;
  double XRange = 0;  // twips: margins and the gap between swatch and caption
  bool ShowDownBoard = false;
  mo::Symbol DownBoardSymbol;
  bool ShowTitle = false;
  QFont TitleFont;
  int TitleForeColor = 0;
  QString TitleText;
  int LegendXScale = 0;  // the swatch's width to height
  int LegendYScale = 0;
  int LegendRange = 0;  // twips: the vertical gaps
  QFont LegendFont;
  int LegendForeColor = 0;
  // LegendXScale ÷ LegendYScale, 0 when LegendYScale is 0.
  double Ratio() const { return LegendYScale == 0 ? 0 : double(LegendXScale) / LegendYScale; }
};

// What one redraw places, in map units.
struct LegendLayout {
  double RowHeight = 0;  // h
  double BoardWidth = 0;  // Bw, twips
  double BoardHeight = 0;  // Bh
  mo::Point Anchor;  // the top-left corner
  std::vector<mo::Point> Board;  // four corners, when the board is shown
  std::optional<mo::Point> Title;  // the top centre of the title
  std::vector<mo::Point> Rows;  // the vertical centre of each marked row at the left edge
};

// The measures a layout needs, in twips.
struct LegendMeasures {
  double TitleWidth = 0, TitleHeight = 0;
  std::vector<double> CaptionWidths;  // of the marked rows, in order
  double MinimumRowHeight = 0;  // of "图层名称" in the caption font
};

class MoLegend : public QObject {
  Q_OBJECT
 public:
  explicit MoLegend(QObject* parent = nullptr);
  ~MoLegend() override;

  void Ini(mo::Map* myMap, QWidget* myOwnerForm, QWidget* myMapForm);
  // The next mouse-down on the map places the legend (and shows it).
  void Draw(bool AfterShowSetForm);
  void CancelDraw();
  void Show();
  void Hide();
  // Stores the settings, redraws and writes the settings file.
  void SetParameter(const LegendSettings& settings);
  // Fills the settings window from the settings and the map's layers and
  // shows it without blocking, in front of the owner window.
  void ShowSetForm();

  const LegendSettings& Settings() const { return mSettings; }
  bool Shown() const { return mShown; }
  bool Armed() const { return mArmed; }
  const std::optional<mo::Rectangle>& LegendRectangle() const { return mRectangle; }

  // The layout of one redraw: extent E of a control W × H twips, the legend
  // rectangle R placed in extent E0 of a control W0 × H0.
  static LegendLayout Layout(const LegendSettings& s, const LegendMeasures& m, const mo::Rectangle& E, double W,
                             double H, const mo::Rectangle& R, const mo::Rectangle& E0, double W0, double H0);
  // The swatch of a row at row point P of height h (map units) for a layer of
  // `shapeType`; Nothing for another shape type. The caption starts at
  // CaptionX.
  static mo::Shape Swatch(int shapeType, const mo::Point& P, double h, double kx, const LegendSettings& s);
  static double CaptionX(const mo::Point& P, double h, double kx, const LegendSettings& s);
  // SelectLayers brought in line with the map's layer names (map order).
  static QVector<QStringList> AlignedRows(const QVector<QStringList>& rows, const QStringList& layerNames);

  static QString SettingsPath();

 Q_SIGNALS:
  void AfterLegendDraw();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Map1_MouseDown();
  void Map1_MouseUp();
  // Opens the settings window when placement asked for it, and tells the host.
  void EndPlacement();
  void Map1_AfterTrackingLayerDraw();
  void WriteLegendSymbol(const QString& path);
  void ReadLegendSymbol(const QString& path, bool again = false);

  LegendSettings mSettings;
  QPointer<mo::Map> mMap;
  QPointer<QWidget> mOwnerForm;
  QPointer<QWidget> mMapForm;
  std::vector<QMetaObject::Connection> mConnections;
  bool mShown = false;
  bool mArmed = false;
  bool mAfterShowSetForm = false;
  std::optional<mo::Rectangle> mRectangle;
  mo::Rectangle mPlacedExtent;
  double mPlacedWidth = 0, mPlacedHeight = 0;
  bool mWriteFailureTold = false;
};
