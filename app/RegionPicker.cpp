/*
 * Offers a chain of drop-down lists in which a choice in one queries the project database for the
 * entries of the next. Each list has a parallel code list filled in the same pass, so a box's
 * current index also finds the chosen code. Form_Load has to run before the first list has
 * entries; from then on the user's choices drive the click handlers, which clear the lists below
 * before refilling the next one.
 */
#include "app/RegionPicker.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

#include "data/UserContext.h"
#include "data/VBDbOper.h"
#include "foundation/VBNormal.h"

namespace {

// Fills `box` with the second column of `sql` and `codes` with the first.
void Fill(QComboBox* box, QStringList* codes, const QString& sql, const QString& param) {
  box->clear();
  codes->clear();
  ado::Recordset rs;
  // A failed query leaves both lists empty, as they were cleared above.
  if (!myDbProject().Query(sql, QVariantList{param}, rs, true)) return;
  for (; !rs.Eof(); rs.MoveNext()) {
    *codes << myVBNormal().FieldValue(rs.Fields(0));
    box->addItem(myVBNormal().FieldValue(rs.Fields(1)));
  }
  // Qt selects the first item added to an empty box; going back to -1 keeps a row from counting as
  // chosen before the user picks it.
  box->setCurrentIndex(-1);
}

// Empties `box` (when there is one) and its codes.
void Empty(QComboBox* box, QStringList* codes) {
  if (box) box->clear();
  codes->clear();
}

}  // namespace

RegionPicker::RegionPicker(bool households, QWidget* parent) : QWidget(parent) {
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  auto add = [&](const char* caption, const char* name, bool red) {
    auto* label = new QLabel(QString::fromUtf8(caption), this);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (red) {
      QPalette p = label->palette();
      p.setColor(QPalette::WindowText, Qt::red);
      label->setPalette(p);
    }
    auto* box = new QComboBox(this);
    box->setObjectName(QString::fromLatin1(name));
    box->setMinimumWidth(220);
    // Read once, before the label goes in: adding the label raises the row count, and the box
    // would land one row lower.
    const int row = grid->rowCount();
    grid->addWidget(label, row, 0);
    grid->addWidget(box, row, 1);
    return box;
  };
  Combo1 = add("苏木镇：", "Combo1", true);
  Combo2 = add("嘎查村：", "Combo2", false);
  if (households) Combo3 = add("户主姓名：", "Combo3", false);
  // activated fires on the user's choice only, so clearing or refilling a box in code does not run
  // these handlers.
  connect(Combo1, &QComboBox::activated, this, [this] { Combo1_Click(); });
  if (Combo3) connect(Combo2, &QComboBox::activated, this, [this] { Combo2_Click(); });
}

// Each list follows the one above it: a new township empties the village and
// the household, a new village the household, so the scope of a run is what
// the lists show.
void RegionPicker::Form_Load() {
  Empty(Combo2, &mVillages);
  Empty(Combo3, &mHouseholds);
  Fill(Combo1, &mTownships,
       QStringLiteral("select distinct 苏木镇编号,苏木镇 from 视图_林户 where 苏木镇编号 like ?"),
       myUnitCode() + QLatin1Char('%'));
}

void RegionPicker::Combo1_Click() {
  Empty(Combo2, &mVillages);
  Empty(Combo3, &mHouseholds);
  if (Township().isEmpty()) return;
  Fill(Combo2, &mVillages, QStringLiteral("select distinct 嘎查村编号,嘎查村 from 视图_林户 where 苏木镇编号=?"),
       Township());
}

void RegionPicker::Combo2_Click() {
  Empty(Combo3, &mHouseholds);
  // Fill dereferences its box, so a picker without households has to stop here.
  if (!Combo3 || Village().isEmpty()) return;
  Fill(Combo3, &mHouseholds, QStringLiteral("select 编号,单位或个人 from 视图_林户 where 嘎查村编号=?"), Village());
}

QString RegionPicker::At(const QComboBox* box, const QStringList& codes) {
  const int i = box ? box->currentIndex() : -1;
  // With three codes, index 2 gives the last one, while -1 (nothing chosen) gives an empty string.
  return i >= 0 && i < codes.size() ? codes[i] : QString();
}

QString RegionPicker::Township() const { return At(Combo1, mTownships); }
QString RegionPicker::Village() const { return At(Combo2, mVillages); }
QString RegionPicker::Household() const { return At(Combo3, mHouseholds); }
