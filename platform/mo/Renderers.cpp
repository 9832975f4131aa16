/*
 * Keeps the tables behind the renderers and finds the entry for a value. Values, breaks, symbols
 * and colours sit in parallel lists that the count setters resize together, so a count has to be
 * set before its entries: the indexed setters ignore an index outside it. IndexOf and ClassOf turn
 * a record's value into an index that Symbol then accepts, except that IndexOf gives -1 for an
 * unlisted value.
 */
#include "platform/mo/Renderers.h"

#include <algorithm>
#include <cmath>

namespace mo {

namespace {

// Strips spaces only, not tabs; a text of nothing but spaces becomes empty.
QString WithoutTrailingBlanks(const QString& s) {
  qsizetype n = s.size();
  while (n > 0 && s.at(n - 1) == QLatin1Char(' ')) --n;
  return s.left(n);
}

Symbol SymbolOfType(int type) {
  Symbol s;
  s.SetSymbolType(type);
  return s;
}

// Distinct colours for new chart fields (0x00BBGGRR).
constexpr int kChartColors[] = {0x0000FF, 0x00C000, 0xFF0000, 0x00FFFF, 0xFF00FF,
                                0xFFFF00, 0x0080FF, 0x800080, 0x008080, 0x808000};

// The colour of a new value entry i: hues a golden angle apart, so that
// neighbouring values and any number of them stay told apart.
int ValueColor(int i) {
  // Entry 4 gets 550.032 - 360, so hue 190. Saturation changes with every entry and brightness
  // with every third, which separates hues that come close in long lists.
  const int hue = int(std::fmod(i * 137.508, 360.0));
  return FromQColor(QColor::fromHsv(hue, 150 + 40 * (i % 3), 235 - 25 * ((i / 3) % 3)));
}

}  // namespace

Renderer::~Renderer() = default;

// --- ValueMapRenderer

mo::Symbol ValueMapRenderer::FillSymbol() { return SymbolOfType(moFillSymbol); }

void ValueMapRenderer::SetSymbolType(int t) {
  mSymbolType = t;
  for (mo::Symbol& s : mSymbols) s.SetSymbolType(t);
  mDefault.SetSymbolType(t);
}

void ValueMapRenderer::SetValueCount(int n) {
  n = std::max(n, 0);
  while (mValues.size() > n) mValues.removeLast();
  while (mValues.size() < n) mValues.append(QString());
  // Read before the resize so that only added symbols are coloured; entries that stay keep the
  // colours a caller gave them.
  const int old = int(mSymbols.size());
  mSymbols.resize(size_t(n), SymbolOfType(mSymbolType));
  for (int i = old; i < n; ++i) mSymbols[size_t(i)].SetColor(ValueColor(i));
}

QString ValueMapRenderer::Value(int i) const { return mValues.value(i); }

void ValueMapRenderer::SetValue(int i, const QString& v) {
  if (i >= 0 && i < mValues.size()) mValues[i] = v;
}

mo::Symbol& ValueMapRenderer::Symbol(int i) {
  if (i >= 0 && i < ValueCount()) return mSymbols[size_t(i)];
  // Cleared on each call, so what was written through an earlier out-of-range reference does not
  // carry over. All such references share this one object.
  mScratch = mo::Symbol();
  return mScratch;
}

const mo::Symbol& ValueMapRenderer::Symbol(int i) const {
  if (i >= 0 && i < ValueCount()) return mSymbols[size_t(i)];
  return mScratch;
}

// Both sides are stripped, so stored values may keep their blanks. With duplicates the first entry
// wins, and an entry still unset matches a blank value.
int ValueMapRenderer::IndexOf(const QString& value) const {
  const QString key = WithoutTrailingBlanks(value);
  for (int i = 0; i < mValues.size(); ++i)
    if (WithoutTrailingBlanks(mValues.at(i)) == key) return i;
  return -1;
}

// --- ClassBreaksRenderer

mo::Symbol ClassBreaksRenderer::FillSymbol() { return SymbolOfType(moFillSymbol); }

void ClassBreaksRenderer::SetSymbolType(int t) {
  mSymbolType = t;
  for (mo::Symbol& s : mSymbols) s.SetSymbolType(t);
}

void ClassBreaksRenderer::SetBreakCount(int n) {
  n = std::max(n, 0);
  mBreaks.resize(size_t(n), 0.0);
  // One symbol more than breaks, for the class above the last break. Added breaks start at 0, so
  // they need setting before ClassOf gives useful classes.
  mSymbols.resize(size_t(n) + 1, SymbolOfType(mSymbolType));
}

double ClassBreaksRenderer::Break(int i) const {
  return i >= 0 && i < BreakCount() ? mBreaks[size_t(i)] : 0.0;
}

void ClassBreaksRenderer::SetBreak(int i, double v) {
  if (i >= 0 && i < BreakCount()) mBreaks[size_t(i)] = v;
}

mo::Symbol& ClassBreaksRenderer::Symbol(int i) {
  if (i >= 0 && i < int(mSymbols.size())) return mSymbols[size_t(i)];
  mScratch = mo::Symbol();
  return mScratch;
}

const mo::Symbol& ClassBreaksRenderer::Symbol(int i) const {
  if (i >= 0 && i < int(mSymbols.size())) return mSymbols[size_t(i)];
  return mScratch;
}

void ClassBreaksRenderer::RampColors(int fromBgr, int toBgr) {
  const int n = int(mSymbols.size());
  const QColor a = ToQColor(fromBgr), b = ToQColor(toBgr);
  for (int i = 0; i < n; ++i) {
    // Runs from 0 to 1 over the symbols; a lone symbol takes the first colour instead of dividing
    // by zero. With three symbols, a channel going from 0 to 255 is 128 in the middle.
    const double t = n > 1 ? double(i) / (n - 1) : 0.0;
    auto mix = [t](int x, int y) { return int(std::lround(x + (y - x) * t)); };
    mSymbols[size_t(i)].SetColor(
        FromQColor(QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()))));
  }
}

// The first break not below the value decides, so breaks must ascend: with 10 and 20, the value 10
// gives class 0, 15 gives 1 and 25 gives 2.
int ClassBreaksRenderer::ClassOf(double value) const {
  // A value on a break belongs to the class below it.
  for (int k = 0; k < BreakCount(); ++k)
    if (value <= mBreaks[size_t(k)]) return k;
  // NaN also ends here, since it fails every comparison.
  return BreakCount();
}

// --- LabelRenderer

void LabelRenderer::SetSymbolCount(int n) { mSymbols.resize(size_t(std::max(n, 1))); }

TextSymbol& LabelRenderer::Symbol(int i) {
  if (i >= 0 && i < SymbolCount()) return mSymbols[size_t(i)];
  mScratch = TextSymbol();
  return mScratch;
}

const TextSymbol& LabelRenderer::Symbol(int i) const {
  if (i >= 0 && i < SymbolCount()) return mSymbols[size_t(i)];
  return mScratch;
}

// --- GroupRenderer

RendererPtr GroupRenderer::Item(int i) const {
  return i >= 0 && i < Count() ? mItems[size_t(i)] : nullptr;
}

void GroupRenderer::Remove(int i) {
  // Later items move down by one index.
  if (i >= 0 && i < Count()) mItems.erase(mItems.begin() + i);
}

// --- ChartRenderer

void ChartRenderer::SetFieldCount(int n) {
  n = std::max(n, 0);
  while (mFields.size() > n) mFields.removeLast();
  while (mFields.size() < n) mFields.append(QString());
  const size_t old = mColors.size();
  mColors.resize(size_t(n));
  constexpr size_t kCount = sizeof(kChartColors) / sizeof(kChartColors[0]);
  // Colours repeat after the tenth field, and fields already there keep theirs.
  for (size_t i = old; i < mColors.size(); ++i) mColors[i] = kChartColors[i % kCount];
}

QString ChartRenderer::Field(int i) const { return mFields.value(i); }

void ChartRenderer::SetField(int i, const QString& f) {
  if (i >= 0 && i < mFields.size()) mFields[i] = f;
}

int ChartRenderer::Color(int i) const {
  // Out of range reads as 0, the same as a field set to black.
  return i >= 0 && i < int(mColors.size()) ? mColors[size_t(i)] : 0;
}

void ChartRenderer::SetColor(int i, int bgr) {
  if (i >= 0 && i < int(mColors.size())) mColors[size_t(i)] = bgr;
}

}  // namespace mo
