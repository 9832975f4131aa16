/*
 * Turns the distinct values of a field into a value-map renderer and gives its symbols their type
 * and outline. A change of field or of either check box goes through RebuildValueMap, which builds
 * first and styles second, since the styling works on the symbols the build made. The result stays
 * in myRenderer, which the swatch list, the legend and 应用 share; the layer itself changes only on
 * 应用.
 */
#include "maptools/thematic/frmSpecialSymbol.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLayout>
#include <QPushButton>
#include <QSet>

#include "map/core/WaitCursor.h"
#include "platform/vb/Conversion.h"

frmSpecialSymbol::frmSpecialSymbol()
    : ThematicWindow(Look{"分类专题图", 6225, 5340, 3360, 3675, 30, 10, "Check2", "Check5"}) {
  setObjectName(QStringLiteral("frmSpecialSymbol"));
  // Check2 and Check5 are second names for boxes the base window made, not new controls.
  Check2 = LegendBox;
  Check5 = Frame2->BoardBox;
  chkUV = new QCheckBox(QStringLiteral("是否画边线"), Frame1);
  chkUV->setObjectName(QStringLiteral("chkUV"));
  chkUV->setChecked(true);
  Check1 = new QCheckBox(QStringLiteral("是否虚填充"), Frame1);
  Check1->setObjectName(QStringLiteral("Check1"));
  Choices->addWidget(chkUV);
  Choices->addWidget(Check1);
  Choices->addStretch();

  // activated and clicked fire for the user's actions only, so setting these controls from code
  // does not rebuild the map.
  connect(comFieldName, &QComboBox::activated, this, &frmSpecialSymbol::RebuildValueMap);
  connect(chkUV, &QCheckBox::clicked, this, &frmSpecialSymbol::RebuildValueMap);
  connect(Check1, &QCheckBox::clicked, this, &frmSpecialSymbol::RebuildValueMap);
  connect(Command1, &QPushButton::clicked, this, &frmSpecialSymbol::Command1_Click);
}

frmSpecialSymbol::~frmSpecialSymbol() = default;

void frmSpecialSymbol::RebuildValueMap() {
  if (!Chosen()) return;
  BuildValueRenderer();
  SetValueSymbols();
}

void frmSpecialSymbol::BuildValueRenderer() {
  const QString field = comFieldName->currentText();
  if (!myRecords) return;
  const mo::Field values = myRecords->Fields(field);
  // Leaving here keeps the previous renderer, value count and swatches as they were.
  if (values.IsNothing()) return;
  QStringList texts;
  {
    WaitCursor hourglass;
    // The set makes the test for repeats quick, while texts keeps the order of first appearance,
    // which numbers the renderer's values and the swatch rows alike.
    QSet<QString> seen;
    for (myRecords->MoveFirst(); !myRecords->Eof(); myRecords->MoveNext()) {
      const QVariant v = values.Value();
      if (vb::IsNull(v)) continue;  // Null has no text: the record is passed over
      const QString text = vb::CStr(v);
      if (seen.contains(text)) continue;
      seen.insert(text);
      texts << text;
    }
  }
  myValueCount = int(texts.size());
  Picture2->BuildSwatchList(myValueCount);
  // The colours are the renderer's own for its new symbols.
  auto renderer = std::make_shared<mo::ValueMapRenderer>();
  myRenderer = renderer;
  renderer->SetField(field);
  renderer->SetValueCount(myValueCount);
  for (int i = 0; i < myValueCount; ++i) renderer->SetValue(i, texts[i]);
  for (int i = 0; i < renderer->ValueCount(); ++i)
    Picture2->SetRow(i, renderer->Symbol(i).Color(), renderer->Value(i));
}

void frmSpecialSymbol::SetValueSymbols() {
  if (!myRenderer) return;
  mo::Layer layer = ChosenLayer();
  const mo::MapLayer* features = layer.AsMapLayer();
  myRenderer->SetSymbolType(theme_legend::SymbolTypeOf(features ? features->ShapeType() : 0));
  if (myRenderer->SymbolType() != mo::moFillSymbol) return;  // points and lines keep the defaults
  const bool outline = chkUV->isChecked();
  for (int i = 0; i < myRenderer->ValueCount(); ++i) {
    mo::Symbol& s = myRenderer->Symbol(i);
    s.SetOutline(outline);
    // Without outlines the edge takes the symbol's own fill colour; with them it is black.
    s.SetOutlineColor(outline ? 0 : s.Color());
    // The light pattern only with outlines; without, the style stays.
    if (outline) s.SetStyle(Check1->isChecked() ? mo::moLightGrayFill : mo::moSolidFill);
  }
}

void frmSpecialSymbol::Command1_Click() {
  if (!Chosen()) return;
  ApplyRenderer(myRenderer);
}

std::vector<ThemeLegendEntry> frmSpecialSymbol::LegendEntries() const {
  std::vector<ThemeLegendEntry> entries;
  if (!myRenderer) return entries;
  for (int i = 0; i < myRenderer->ValueCount(); ++i) {
    const mo::Symbol& s = std::as_const(*myRenderer).Symbol(i);
    entries.push_back({s.Color(), s.SymbolType(), myRenderer->Value(i)});
  }
  return entries;
}

// Rounds the division up: 7 values in 3 rows give (7 - 1) / 3 + 1 = 3 columns. No values still
// give one column, and zero rows with values give no answer, which also avoids dividing by zero.
std::optional<int> frmSpecialSymbol::LegendColumns(int rows) const {
  const int e = myRenderer ? myRenderer->ValueCount() : 0;
  if (e == 0) return 1;
  if (rows == 0) return std::nullopt;
  return (e - 1) / rows + 1;
}

// Points into the current renderer, so a change made through it shows in the legend too. The next
// build replaces the renderer, so the pointer should not be kept.
mo::Symbol* frmSpecialSymbol::RendererSymbol(int k) {
  if (!myRenderer || k < 0 || k >= myRenderer->ValueCount()) return nullptr;
  return &myRenderer->Symbol(k);
}
