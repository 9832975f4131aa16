#pragma once
// What the layer list shows of a layer: the row caption and one legend entry
// per class of the layer's renderer (value-map values, class-breaks ranges,
// dot-density dots), so that a user reads which colour stands for what. Only
// reads the layer and its renderer.

#include <QString>
#include <optional>
#include <vector>

#include "platform/mo/Map.h"
#include "platform/mo/Renderers.h"
#include "platform/mo/Symbol.h"

namespace legend {

// A swatch and its label. An entry with neither is empty: it still holds its
// position, so entry k always stands for class k of the renderer.
struct LegendEntry {
  std::optional<mo::Symbol> Symbol;
  QString Label;
  bool IsEmpty() const { return !Symbol && Label.isEmpty(); }
};
using EntryList = std::vector<LegendEntry>;

// The renderer that describes the layer's classes: null for nothing, a
// label renderer or a label placer; with searchGroups, a group's first
// member that gives one (the group itself when none does).
mo::RendererPtr FindRenderer(const mo::RendererPtr &renderer,
                             bool searchGroups);

// Name; image layers "Name (影像)"; "Name (Field)" for a layer drawn by a
// renderer with a field (groups searched).
QString LayerCaption(const mo::Layer &layer);

// The entries of the layer's row: its own symbol alone (empty label) when it
// has no renderer that classes it, else one entry per class.
EntryList LayerEntries(const mo::Layer &layer);

EntryList GroupEntries(const mo::GroupRenderer &group);
EntryList ClassBreakEntries(const mo::ClassBreaksRenderer &renderer);
EntryList ValueMapEntries(const mo::ValueMapRenderer &renderer);
// The map control's dot-density renderer has no value count to ask, so it
// yields no entries.
EntryList DotDensityEntries(const mo::DotDensityRenderer &renderer);

// True when the symbol draws nothing: a marker or line of size 0, a
// transparent fill without outline.
bool IsEmptySymbol(const mo::Symbol &symbol);

} // namespace legend
