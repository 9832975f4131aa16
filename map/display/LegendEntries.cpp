/*
 * Turns a layer's renderer into the text and swatches of a layer-list row. LayerCaption and
 * LayerEntries are the two entry points: both resolve the renderer through FindRenderer, then pick
 * a case by its concrete type with dynamic casts. The caption looks inside groups for a field
 * name, while the entries keep the group whole and hand it to GroupEntries. Nothing is stored
 * between calls; each result is computed afresh from the layer.
 */
#include "map/display/LegendEntries.h"

#include <cmath>
#include <memory>

#include "platform/mo/MapLayer.h"
#include "platform/vb/Conversion.h"

namespace legend {
namespace {

bool IsLabelling(const mo::Renderer *r) {
  return dynamic_cast<const mo::LabelRenderer *>(r) ||
         dynamic_cast<const mo::LabelPlacer *>(r);
}

// The field of a renderer that has one; nothing for the others.
std::optional<QString> FieldOf(const mo::Renderer *r) {
  if (auto v = dynamic_cast<const mo::ValueMapRenderer *>(r))
    return v->Field();
  if (auto c = dynamic_cast<const mo::ClassBreaksRenderer *>(r))
    return c->Field();
  if (auto d = dynamic_cast<const mo::DotDensityRenderer *>(r))
    return d->Field();
  // Of a chart's fields only the first is used; the count is tested before Field(0) is read.
  if (auto c = dynamic_cast<const mo::ChartRenderer *>(r))
    return c->FieldCount() > 0 ? c->Field(0) : QString();
  return std::nullopt;
}

bool HasFraction(double x) { return x - std::trunc(x) != 0; }

QString Whole(double x) { return vb::Format(x, QStringLiteral("##,##0")); }

// "##,##0.####": the point is written even when no decimals follow it.
QString Decimals(double x) {
  // For 12.5 this gives "12.5", and for 12 it gives "12." with the bare point.
  QString t = vb::Format(x, QStringLiteral("##,##0.####"));
  if (!t.contains(QLatin1Char('.')))
    t += QLatin1Char('.');
  return t;
}

// "##,##0.9998" and "##,##0.9999": the digits after the point are literal.
QString WholeWith(double x, const char *tail) {
  return Whole(x) + QLatin1String(tail);
}

QString F(double x) { return HasFraction(x) ? Decimals(x) : Whole(x); }

} // namespace

mo::RendererPtr FindRenderer(const mo::RendererPtr &renderer,
                             bool searchGroups) {
  if (!renderer || IsLabelling(renderer.get()))
    return nullptr;
  auto group = std::dynamic_pointer_cast<mo::GroupRenderer>(renderer);
  if (!group || !searchGroups)
    return renderer;
  // Depth first, in member order. A nested group with no describing member returns itself, which
  // is not null and so ends the search.
  for (int k = 0; k < group->Count(); ++k)
    if (mo::RendererPtr found = FindRenderer(group->Item(k), true))
      return found;
  return renderer;
}

QString LayerCaption(const mo::Layer &layer) {
  if (layer.AsImageLayer())
    return layer.Name() + QStringLiteral(" (影像)");
  const mo::MapLayer *features = layer.AsMapLayer();
  if (!features || !features->Renderer())
    return layer.Name();
  const mo::RendererPtr r = FindRenderer(features->Renderer(), true);
  // A group can come back from the search when none of its members describes classes; the caption
  // is then the plain name.
  if (r && !dynamic_cast<const mo::GroupRenderer *>(r.get()))
    if (const std::optional<QString> field = FieldOf(r.get()))
      return layer.Name() + QStringLiteral(" (") + *field + QLatin1Char(')');
  return layer.Name();
}

EntryList LayerEntries(const mo::Layer &layer) {
  const mo::MapLayer *features = layer.AsMapLayer();
  if (!features)
    return {};
  // Groups are not searched here, so that a group reaches GroupEntries instead of being replaced
  // by its first member.
  const mo::RendererPtr r = FindRenderer(features->Renderer(), false);
  if (!r)
    return {LegendEntry{features->Symbol(), QString()}};
  if (auto c = dynamic_cast<const mo::ClassBreaksRenderer *>(r.get()))
    return ClassBreakEntries(*c);
  if (auto v = dynamic_cast<const mo::ValueMapRenderer *>(r.get()))
    return ValueMapEntries(*v);
  if (auto d = dynamic_cast<const mo::DotDensityRenderer *>(r.get()))
    return DotDensityEntries(*d);
  if (auto g = dynamic_cast<const mo::GroupRenderer *>(r.get()))
    return GroupEntries(*g);
  // Renderers without a case above, such as charts, get the layer's own symbol labelled with the
  // layer name.
  return {LegendEntry{features->Symbol(), layer.Name()}};
}

EntryList GroupEntries(const mo::GroupRenderer &group) {
  // Each member with classes replaces the list before it: the last one shows.
  EntryList entries;
  // Only direct members count: a nested group or a chart matches no case and leaves the list as it
  // is.
  for (int k = 0; k < group.Count(); ++k) {
    const mo::RendererPtr m = group.Item(k);
    if (!m || IsLabelling(m.get()))
      continue;
    if (auto c = dynamic_cast<const mo::ClassBreaksRenderer *>(m.get()))
      entries = ClassBreakEntries(*c);
    else if (auto v = dynamic_cast<const mo::ValueMapRenderer *>(m.get()))
      entries = ValueMapEntries(*v);
    else if (auto d = dynamic_cast<const mo::DotDensityRenderer *>(m.get()))
      entries = DotDensityEntries(*d);
  }
  return entries;
}

EntryList ClassBreakEntries(const mo::ClassBreaksRenderer &renderer) {
  const int n = renderer.BreakCount();
  // n breaks bound n + 1 classes: class 0 lies below the first break, class n above the last.
  EntryList entries(std::size_t(n) + 1);
  bool carry = false;
  for (int k = 0; k <= n; ++k) {
    // A class that draws nothing keeps its default, empty entry, so later classes stay at their
    // own index.
    if (IsEmptySymbol(renderer.Symbol(k)))
      continue;
    LegendEntry &e = entries[std::size_t(k)];
    e.Symbol = renderer.Symbol(k);
    if (k == 0) {
      // Without breaks there is no break to read: the builder stops there,
      // and the one class keeps its symbol without a label.
      if (n == 0)
        break;
      e.Label = QStringLiteral("Less than ") + F(renderer.Break(0));
      continue;
    }
    if (k == n) {
      e.Label = QStringLiteral("Greater than ") + F(renderer.Break(n - 1));
      continue;
    }
    const double lo = renderer.Break(k - 1), hi = renderer.Break(k);
    const QString dash = QStringLiteral(" - ");
    // The upper bound alone decides the format of both: 1 and 2.5 read "1. - 2.5".
    if (HasFraction(hi)) {
      e.Label = Decimals(lo) + dash + Decimals(hi);
    } else if (lo == hi) {
      // Equal breaks make a class for a single whole number, and carry tells a later range to
      // start just past it. Breaks 5, 5, 8 read "Less than 5", "5 - 5.9998", "5.9999 - 7",
      // "Greater than 8".
      e.Label = Whole(lo) + dash + WholeWith(hi, ".9998");
      carry = true;
    } else if (carry) {
      e.Label = WholeWith(lo, ".9999") + dash + Whole(hi - 1);
      carry = false;
    } else {
      // Whole-number ranges end one below the next break so that neighbours do not overlap: breaks
      // 100, 200, 300 give "100 - 199" and "200 - 299".
      e.Label = Whole(lo) + dash + Whole(hi - 1);
    }
    if (hi == 0) {
      e.Symbol = renderer.Symbol(n);
      e.Label = QStringLiteral(">= ") + Decimals(lo);
    }
  }
  return entries;
}

EntryList ValueMapEntries(const mo::ValueMapRenderer &renderer) {
  EntryList entries;
  // Unlike class breaks, values whose symbol draws nothing are listed too, and the value text is
  // shown unformatted.
  for (int k = 0; k < renderer.ValueCount(); ++k)
    entries.push_back(LegendEntry{renderer.Symbol(k), renderer.Value(k)});
  return entries;
}

EntryList DotDensityEntries(const mo::DotDensityRenderer &) { return {}; }

bool IsEmptySymbol(const mo::Symbol &symbol) {
  switch (symbol.SymbolType()) {
  case mo::moPointSymbol:
  case mo::moLineSymbol:
    return symbol.Size() == 0;
  case mo::moFillSymbol:
    // A transparent fill with an outline still shows, so both conditions must hold.
    return symbol.Style() == mo::moTransparentFill && !symbol.Outline();
  default:
    return false;
  }
}

} // namespace legend
