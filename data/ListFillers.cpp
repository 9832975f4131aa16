/*
 * Loads combo boxes, combo tools and grids with lists or query results. For the combo fillers, a
 * caller-supplied query function opens a recordset, its first column or its field names become a
 * string list, and the Fill overload for the control puts that list in. Both overloads share one
 * template that fixes the order of clearing, adding and setting the text. Grids take the recordset
 * directly and fall back to a hand-built header when there are no rows.
 */
#include "data/ListFillers.h"

#include "platform/ado/Field.h"
#include "platform/ado/Types.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Strings.h"

namespace listfill {
namespace {

// The control's own operations come in as callables. Only items equal to `myText` are skipped,
// case-sensitively; other duplicates stay. Items A, B, A with `myText` B give B, A, A. Entries
// kept from before, when `clear` is false, are not compared.
template <typename Clear, typename Add, typename SetText>
void FillWith(const QStringList& items, bool clear, const QString& myText, Clear clearFn, Add add,
              SetText setText) {
  if (clear) clearFn();
  if (!myText.isEmpty()) add(myText);
  for (const QString& item : items)
    if (myText.isEmpty() || item != myText) add(item);
  if (!myText.isEmpty()) setText(myText);
}

// Accepts just the two list types; a single string is not treated as a one-item list. On false,
// `out` is left untouched.
bool ToList(const QVariant& v, QStringList* out) {
  if (v.typeId() == QMetaType::QStringList) {
    *out = v.toStringList();
    return true;
  }
  if (v.typeId() == QMetaType::QVariantList) {
    out->clear();
    for (const QVariant& e : v.toList()) out->push_back(vb::CStr(e));
    return true;
  }
  return false;
}

}  // namespace

void Fill(QComboBox* combo, const QStringList& items, bool clear, const QString& myText) {
  if (!combo) return;
  // A combo left without a current item keeps none: the first item added
  // to an empty box is not the user's choice.
  const bool hadCurrent = !clear && combo->currentIndex() >= 0;
  FillWith(
      items, clear, myText, [&] { combo->clear(); }, [&](const QString& s) { combo->addItem(s); },
      [&](const QString& s) {
        // Finds the first exact match, which may be an older entry when the box was not cleared.
        const int i = combo->findText(s);
        if (i >= 0) combo->setCurrentIndex(i);
        if (combo->isEditable()) combo->setEditText(s);
      });
  // Qt makes the first item added to an empty box current; this undoes it.
  if (myText.isEmpty() && !hadCurrent) combo->setCurrentIndex(-1);
}

void Fill(ctl::ComboTool* tool, const QStringList& items, bool clear, const QString& myText) {
  if (!tool) return;
  FillWith(
      items, clear, myText, [&] { tool->CBClear(); }, [&](const QString& s) { tool->CBAddItem(s); },
      [&](const QString& s) { tool->SetText(s); });
}

void ComboAddArr(QComboBox* combo, const QVariant& myArr, bool clear, const QString& myText) {
  if (!combo) return;
  QStringList items;
  if (!ToList(myArr, &items) || items.isEmpty()) {
    // No list, or an empty one: only cleared.
    if (clear) combo->clear();
    // Returning here also skips `myText`, whereas ABComboAddArr still applies it for an empty
    // list.
    return;
  }
  Fill(combo, items, clear, myText);
}

bool ABComboAddArr(ctl::ComboTool* tool, const QVariant& myArr, bool clear, const QString& myText) {
  QStringList items;
  // Fails before the tool is touched, so it is not even cleared.
  if (!ToList(myArr, &items)) return false;
  Fill(tool, items, clear, myText);
  return true;
}

QString DistinctSql(const QString& TableName, const QString& Filed, const QString& whereStr) {
  QString sql = QStringLiteral("select distinct ") + Filed + QStringLiteral(" from ") + TableName;
  // Trimming is only for the test, so a condition of spaces adds no where clause. The condition is
  // given without the keyword: "x=1" becomes " where x=1".
  if (!vb::Trim(whereStr).isEmpty()) sql += QStringLiteral(" where ") + whereStr;
  return sql;
}

bool FirstColumn(const ado::Recordset& source, bool keepNull, QStringList* out) {
  out->clear();
  ado::Recordset rs = source;
  // The test for nothing comes first so that the state is asked only of a real recordset. `out` is
  // already empty on this failure.
  if (rs.IsNothing() || rs.State() != ado::adStateOpen || rs.FieldCount() < 1) return false;
  // Rewinds only when rows are counted; otherwise reading starts at the current position.
  if (rs.RecordCount() > 0) rs.MoveFirst();
  for (; !rs.Eof(); rs.MoveNext()) {
    const QVariant v = rs.Fields(0).Value();
    if (vb::IsNull(v)) {
      // A kept NULL becomes an empty entry in the list.
      if (keepNull) out->push_back(QString());
      continue;
    }
    out->push_back(vb::CStr(v));
  }
  return true;
}

QStringList FieldNames(const ado::Recordset& rs) {
  QStringList names;
  for (int i = 0; i < rs.FieldCount(); ++i) names << rs.Fields(i).Name();
  return names;
}

namespace {

template <typename Control>
bool FillValuesInto(Control* control, const QueryFn& query, const QString& sql, bool keepNull,
                    bool clear, const QString& myText) {
  ado::Recordset rs;
  QStringList items;
  // The recordset is read only after the query succeeds, and an unreadable one counts as a failure
  // too.
  const bool ran = query(sql, rs) && FirstColumn(rs, keepNull, &items);
  Fill(control, ran ? items : QStringList(), clear, myText);
  return ran;
}

template <typename Control>
bool FillFieldsInto(Control* control, const QueryFn& query, const QString& sql, bool clear,
                    const QString& myText) {
  ado::Recordset rs;
  const bool ran = query(sql, rs);
  Fill(control, ran ? FieldNames(rs) : QStringList(), clear, myText);
  return ran;
}

}  // namespace

bool FillValues(QComboBox* combo, const QueryFn& query, const QString& sql, bool keepNull,
                bool clear, const QString& myText) {
  return FillValuesInto(combo, query, sql, keepNull, clear, myText);
}

bool FillValues(ctl::ComboTool* tool, const QueryFn& query, const QString& sql, bool keepNull,
                bool clear, const QString& myText) {
  return FillValuesInto(tool, query, sql, keepNull, clear, myText);
}

bool FillFields(QComboBox* combo, const QueryFn& query, const QString& sql, bool clear,
                const QString& myText) {
  return FillFieldsInto(combo, query, sql, clear, myText);
}

bool FillFields(ctl::ComboTool* tool, const QueryFn& query, const QString& sql, bool clear,
                const QString& myText) {
  return FillFieldsInto(tool, query, sql, clear, myText);
}

void ShowInGrid(ctl::FlexGrid* grid, const ado::Recordset& rs, const Rules& rules) {
  if (!grid) return;
  if (rs.RecordCount() > 0) {
    // Saved before the new data goes in and restored afterwards, so a refresh keeps the scroll
    // position.
    const int top = grid->TopRow();
    grid->SetRecordset(rs);
    grid->SetTopRow(top);
    grid->SetTag(1);
    return;
  }
  QStringList names;
  for (int i = 0; i < rs.FieldCount(); ++i) {
    const ado::Field f = rs.Fields(i);
    // Long-binary fields are dropped from this header unless the rules ask for them; a grid with
    // rows gets the whole recordset either way.
    if (rules.emptyHeaderHasBinary || f.Type() != ado::adLongVarBinary) names << f.Name();
  }
  grid->SetRecordset(ado::Recordset());
  grid->SetRows(2);
  // Column 0 is left free, so three names need four columns and fill columns 1 to 3.
  grid->SetCols(int(names.size()) + 1);
  for (int c = 0; c < names.size(); ++c) {
    grid->SetTextMatrix(0, c + 1, names[c]);
    grid->SetTextMatrix(1, c + 1, QString());
  }
  grid->SetTag(0);
}

}  // namespace listfill
