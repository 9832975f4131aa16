#pragma once
// "分类专题图": a unique-value thematic map of one feature layer. The user
// picks a layer and a field; the window gathers the field's distinct values
// (as text, in the order met, Null passed over), lists each with the colour
// the renderer gives it, lets the user change a colour by double-clicking
// its swatch, and "应用" draws the layer through its value-map renderer,
// with the legend of the values over the map. One window in the program,
// used by every MoSpecialSymbol.
//
// Every build makes a new renderer (myRenderer), so colours chosen before it
// are lost; a layer given the previous one by "应用" keeps drawing with it,
// while the legend always shows myRenderer.

#include <memory>

#include "maptools/thematic/ThematicWindow.h"
#include "platform/mo/Renderers.h"

class frmSpecialSymbol : public ThematicWindow, public SingleWindow<frmSpecialSymbol> {
  Q_OBJECT
 public:
  ~frmSpecialSymbol() override;

  // The number of values gathered at the last build, and the renderer it
  // built (null before the first).
  int myValueCount = 0;
  std::shared_ptr<mo::ValueMapRenderer> myRenderer;

  // With a layer and a field chosen: a new renderer of the field's values,
  // then its symbols.
  void RebuildValueMap();
  // Stops, changing nothing, when the field is not among the records'.
  void BuildValueRenderer();
  void SetValueSymbols();
  void Command1_Click();  // 应用
  // The legend onto `map`, a map of the host's choice or the window's own.
  void DrawLegend(mo::Map* DrawMap) { DrawThemeLegendOn(DrawMap); }

  QCheckBox* chkUV = nullptr;   // 是否画边线
  QCheckBox* Check1 = nullptr;  // 是否虚填充
  QCheckBox* Check2 = nullptr;  // 显示图例
  QCheckBox* Check5 = nullptr;  // 显示底板

 protected:
  bool HasRenderer() const override { return myRenderer != nullptr; }
  std::vector<ThemeLegendEntry> LegendEntries() const override;
  std::optional<int> LegendColumns(int rows) const override;
  mo::Symbol* RendererSymbol(int k) override;

 private:
  friend class SingleWindow<frmSpecialSymbol>;
  frmSpecialSymbol();
};
