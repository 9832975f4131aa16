#pragma once
// "分级专题图": a graduated-colour thematic map of one feature layer. The
// user picks a layer, a numeric field and a number of classes; the window
// divides the field's range into classes of equal width, colours them along
// a ramp from the top colour (first class) to the bottom colour (last
// class), lists them in the swatch list, and "应用" draws the layer through
// its class-breaks renderer, with the legend of the classes over the map.
// One window in the program, used by every MoClassSymbol.
//
// Every rebuild makes a new renderer (myRenderer); a layer given the
// previous one by "应用" keeps drawing with it, while the legend always
// shows myRenderer.

#include <QStringList>
#include <memory>

#include "maptools/thematic/ThematicWindow.h"
#include "platform/mo/Renderers.h"

class frmClassSymbol : public ThematicWindow, public SingleWindow<frmClassSymbol> {
  Q_OBJECT
 public:
  ~frmClassSymbol() override;

  // The labels of the classes of a renderer with B breaks, numbers written
  // "#0.00": "<= " b0, then "b(k-1) - bk", and "> " b(B-1) for the last, as
  // the renderer puts a value on a break into the class below it; the single
  // class of a renderer without breaks has an empty label.
  static QStringList ClassLabels(const mo::ClassBreaksRenderer& renderer);

  // The number of classes at the last rebuild, and the renderer it built
  // (null before the first).
  int myClassCount = 0;
  std::shared_ptr<mo::ClassBreaksRenderer> myRenderer;

  // With a layer and a field chosen and a numeric class count: N classes
  // (the count, halves to even; 1 to 32767, else nothing happens), the
  // swatch list, a new renderer and its symbols.
  void RebuildClasses();
  void BuildClassBreaks();
  void SetClassSymbols();
  // Handlers of the controls, as the user's clicks and typing run them.
  void Command1_Click();  // 应用
  void Combo1_Change();
  void PicColorTop_Click();
  void PicColorButton_Click();
  // The legend onto `map` (also from the after-layer-draw event).
  void DrawClassLegend(mo::Map* map) { DrawThemeLegendOn(map); }

  QLabel* Label2 = nullptr;
  QComboBox* Combo1 = nullptr;  // 分类个数: 1 to 100, editable
  QCheckBox* chkCB = nullptr;   // 是否画边线
  ctl::PictureBox* PicColorTop = nullptr;
  ctl::PictureBox* PicColorButton = nullptr;
  QCheckBox* Check1 = nullptr;  // 显示图例
  QCheckBox* Check2 = nullptr;  // 显示底板

 protected:
  bool HasRenderer() const override { return myRenderer != nullptr; }
  std::vector<ThemeLegendEntry> LegendEntries() const override;
  std::optional<int> LegendColumns(int rows) const override;
  mo::Symbol* RendererSymbol(int k) override;
  void IniMore() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class SingleWindow<frmClassSymbol>;
  frmClassSymbol();
  void FillClassCounts();
};
