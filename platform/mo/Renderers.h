#pragma once
// Renderers: how a feature layer draws its records instead of with its own
// symbol alone. A layer holds its renderer by shared pointer, so the object a
// window keeps and the one the layer draws with are the same object: changes
// to it show at the next redraw. Type tests use dynamic_cast (or
// std::dynamic_pointer_cast) on the Renderer base.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

#include "platform/mo/Symbol.h"

namespace mo {

class Renderer {
 public:
  virtual ~Renderer();
};
using RendererPtr = std::shared_ptr<Renderer>;

// One symbol per distinct value of a field; records whose value is not
// listed draw with the default symbol (when UseDefault).
class ValueMapRenderer : public Renderer {
 public:
  QString Field() const { return mField; }
  void SetField(const QString& f) { mField = f; }
  int SymbolType() const { return mSymbolType; }
  void SetSymbolType(int t);  // also sets it on every symbol
  int ValueCount() const { return static_cast<int>(mValues.size()); }
  // New entries: an empty value and a new symbol of SymbolType, each in a
  // colour of its own (the same colour for the same index every time).
  void SetValueCount(int n);
  // Values compare as text (the record's value written as text as vb::CStr
  // writes it, trailing blanks removed).
  QString Value(int i) const;
  void SetValue(int i, const QString& v);
  mo::Symbol& Symbol(int i);  // out of range: a scratch symbol
  const mo::Symbol& Symbol(int i) const;
  bool UseDefault() const { return mUseDefault; }
  void SetUseDefault(bool on) { mUseDefault = on; }
  mo::Symbol& DefaultSymbol() { return mDefault; }
  const mo::Symbol& DefaultSymbol() const { return mDefault; }
  // Index of the value's entry; -1 when none.
  int IndexOf(const QString& value) const;

 private:
  static mo::Symbol FillSymbol();  // a new symbol of the initial SymbolType

  QString mField;
  int mSymbolType = moFillSymbol;
  QStringList mValues;
  std::vector<mo::Symbol> mSymbols;
  bool mUseDefault = true;
  mo::Symbol mDefault = FillSymbol();
  mo::Symbol mScratch;
};

// Classes of a numeric field: BreakCount breaks give BreakCount + 1 classes;
// class 0 holds values <= Break(0), class k values in (Break(k-1), Break(k)],
// the last class values > Break(BreakCount-1).
class ClassBreaksRenderer : public Renderer {
 public:
  QString Field() const { return mField; }
  void SetField(const QString& f) { mField = f; }
  int SymbolType() const { return mSymbolType; }
  void SetSymbolType(int t);
  int BreakCount() const { return static_cast<int>(mBreaks.size()); }
  void SetBreakCount(int n);  // keeps BreakCount() + 1 symbols
  double Break(int i) const;
  void SetBreak(int i, double v);
  mo::Symbol& Symbol(int i);  // 0 .. BreakCount()
  const mo::Symbol& Symbol(int i) const;
  // Colours the symbols along a ramp from `from` (symbol 0) to `to` (the
  // last), in RGB.
  void RampColors(int fromBgr, int toBgr);
  int ClassOf(double value) const;

 private:
  static mo::Symbol FillSymbol();  // a new symbol of the initial SymbolType

  QString mField;
  int mSymbolType = moFillSymbol;
  std::vector<double> mBreaks;
  std::vector<mo::Symbol> mSymbols{FillSymbol()};
  mo::Symbol mScratch;
};

// Writes the value of a field at each feature (a point at its place, a line
// along its middle, a polygon at its centre), with Symbol(0) unless
// SymbolField picks one of several text symbols.
class LabelRenderer : public Renderer {
 public:
  QString Field() const { return mField; }
  void SetField(const QString& f) { mField = f; }
  bool AllowDuplicates() const { return mAllowDuplicates; }
  void SetAllowDuplicates(bool on) { mAllowDuplicates = on; }
  int SymbolCount() const { return static_cast<int>(mSymbols.size()); }
  void SetSymbolCount(int n);  // at least 1
  TextSymbol& Symbol(int i);
  const TextSymbol& Symbol(int i) const;
  // Polygon labels are drawn only when the text fits the polygon's extent.
  bool FittedText() const { return mFitted; }
  void SetFittedText(bool on) { mFitted = on; }

 private:
  QString mField;
  bool mAllowDuplicates = false;
  bool mFitted = false;
  std::vector<TextSymbol> mSymbols{TextSymbol()};
  TextSymbol mScratch;
};

// Labels placed by the map so that they do not overlap one another; a label
// that would overlap one already placed is left out.
class LabelPlacer : public Renderer {
 public:
  QString Field() const { return mField; }
  void SetField(const QString& f) { mField = f; }
  bool AllowDuplicates() const { return mAllowDuplicates; }
  void SetAllowDuplicates(bool on) { mAllowDuplicates = on; }
  TextSymbol& DefaultSymbol() { return mSymbol; }
  const TextSymbol& DefaultSymbol() const { return mSymbol; }

 private:
  QString mField;
  bool mAllowDuplicates = false;
  TextSymbol mSymbol;
};

// Dots scattered inside each polygon, one per DotValue of the field (the
// same dots for a record on every draw), DotSize pixels square.
class DotDensityRenderer : public Renderer {
 public:
  QString Field() const { return mField; }
  void SetField(const QString& f) { mField = f; }
  double DotValue() const { return mDotValue; }
  void SetDotValue(double v) { mDotValue = v; }
  int DotColor() const { return mDotColor; }
  void SetDotColor(int bgr) { mDotColor = bgr; }
  int DotSize() const { return mDotSize; }
  void SetDotSize(int s) { mDotSize = s; }

 private:
  QString mField;
  double mDotValue = 1;
  int mDotColor = 0;
  int mDotSize = 2;
};

// Several renderers drawn one after the other.
class GroupRenderer : public Renderer {
 public:
  int Count() const { return static_cast<int>(mItems.size()); }
  void Add(RendererPtr r) { mItems.push_back(std::move(r)); }
  RendererPtr Item(int i) const;  // null out of range
  void Remove(int i);
  // Drawn with the layer's own symbol first (e.g. fills under labels).
  bool DrawBackground() const { return mBackground; }
  void SetDrawBackground(bool on) { mBackground = on; }

 private:
  std::vector<RendererPtr> mItems;
  bool mBackground = true;
};

enum ChartTypeConstants : int { moPie = 0, moBar = 1 };

// A small pie or bar chart of several fields at each feature.
class ChartRenderer : public Renderer {
 public:
  int ChartType() const { return mType; }
  void SetChartType(int t) { mType = t; }
  int FieldCount() const { return static_cast<int>(mFields.size()); }
  void SetFieldCount(int n);
  QString Field(int i) const;
  void SetField(int i, const QString& f);
  int Color(int i) const;
  void SetColor(int i, int bgr);
  // Size in points of a pie / of a bar at the largest value of the charted
  // fields over the whole layer. Pies run clockwise from the top in field
  // order; bars stand side by side on the feature's centre.
  int Size() const { return mSize; }
  void SetSize(int s) { mSize = s; }
  int BarWidth() const { return mBarWidth; }
  void SetBarWidth(int w) { mBarWidth = w; }

 private:
  int mType = moPie;
  QStringList mFields;
  std::vector<int> mColors;
  int mSize = 24;
  int mBarWidth = 6;
};

}  // namespace mo
