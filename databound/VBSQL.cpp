/*
 * Moves values between tagged input controls and database fields, and keeps one record of field
 * and value pairs for duplicate tests, updates and inserts. A save starts with NewRecords, which
 * sets the database, table and conditions; the AddRecord methods then append pairs, and
 * EqualRecord, QueryUpdate or QueryInsert hand them to VBDbOper. Filling and emptying controls
 * leaves that record alone. The methods that take a control set go through Walk and apply their
 * single-control counterpart to each member.
 */
#include "databound/VBSQL.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVariant>

#include "data/VBDbOper.h"
#include "foundation/VBNormal.h"
#include "platform/ctl/DTPicker.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Interaction.h"

namespace {

constexpr char kTag[] = "Tag";

// The text of a text box; nullptr's answer is "not a text box".
bool TextOf(const QWidget* w, QString* text) {
  // `text` is written only when the result is true. A null widget fails every cast and so gives
  // false.
  if (auto* e = qobject_cast<const QLineEdit*>(w)) {
    *text = e->text();
  } else if (auto* p = qobject_cast<const QPlainTextEdit*>(w)) {
    *text = p->toPlainText();
  } else if (auto* t = qobject_cast<const QTextEdit*>(w)) {
    *text = t->toPlainText();
  } else {
    return false;
  }
  return true;
}

// False means "not a text box" and lets the caller try the other kinds.
bool SetTextOf(QWidget* w, const QString& text) {
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    e->setText(text);
  } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
    p->setPlainText(text);
  } else if (auto* t = qobject_cast<QTextEdit*>(w)) {
    t->setPlainText(text);
  } else {
    return false;
  }
  return true;
}

// Visits the controls in the order of the set, which becomes the order of the pairs in a record.
// Null members are skipped and the result of `op` is dropped, so one refusing control does not
// stop the rest.
template <class Op>
void Walk(const VBSQL::Controls& controls, Op op) {
  for (const VBSQL::Element& e : controls)
    for (QWidget* w : e.members)
      if (w) op(w);
}

}  // namespace

QString VBSQL::Tag(const QObject* control) {
  return control ? control->property(kTag).toString() : QString();
}

void VBSQL::SetTag(QObject* control, const QString& field) {
  if (control) control->setProperty(kTag, field);
}

// ---- controls ------------------------------------------------------------------

void VBSQL::ClearControlsValue(const Controls& controls) const {
  Walk(controls, [this](QWidget* w) { ClearControlValue(w); });
}

bool VBSQL::ClearControlValue(QWidget* control) const {
  if (SetTextOf(control, QString())) return true;
  if (auto* c = qobject_cast<QComboBox*>(control)) {
    myVBNormal().ComboSetText(c, QString());
    return true;
  }
  // The picker may refuse the empty value, so its own answer is passed on. A null control fails
  // all casts and ends in false.
  if (auto* d = qobject_cast<ctl::DTPicker*>(control)) return d->SetValue(QVariant(QString()));
  return false;
}

void VBSQL::SetControlsValue(const ado::Recordset& rs, const Controls& controls) const {
  Walk(controls, [this, &rs](QWidget* w) { SetControlValue(rs, w); });
}

bool VBSQL::SetControlValue(const ado::Recordset& rs, QWidget* control) const {
  if (!control) return false;
  const bool text = qobject_cast<QLineEdit*>(control) || qobject_cast<QPlainTextEdit*>(control) ||
                    qobject_cast<QTextEdit*>(control);
  auto* combo = qobject_cast<QComboBox*>(control);
  auto* picker = qobject_cast<ctl::DTPicker*>(control);
  // This comes before the test for a current row, so an unbound control gives true even with an
  // empty recordset.
  if (!text && !combo && !picker) return true;  // not bound: nothing to do
  // Without a current row there is nothing to read, and the control keeps its content.
  if (rs.IsNothing() || rs.Eof() || rs.Bof()) return false;
  const ado::Field field = rs.Fields(Tag(control));
  if (field.IsNothing()) return false;
  const QString value = myVBNormal().FieldValue(field);
  if (text) return SetTextOf(control, value);
  if (combo) {
    myVBNormal().ComboSetText(combo, value);
    return true;
  }
  return picker->SetValue(QVariant(value));
}

// ---- the record under construction ------------------------------------------------

void VBSQL::NewRecords(VBDbOper* pVBDbOper, const QString& pTableName, const QString& pCondition,
                       const QString& pDebarMeCondition) {
  // Both lists are emptied together because they are matched by position: value 2 belongs to field
  // 2. The database pointer is only kept, not owned, so the object must live as long as the record
  // is used.
  mFields.clear();
  mValues.clear();
  mDb = pVBDbOper;
  mTableName = pTableName;
  mCondition = pCondition;
  mDebarMeCondition = pDebarMeCondition;
}

void VBSQL::AddRecord_Controls(const Controls& controls) {
  Walk(controls, [this](QWidget* w) { AddRecord_Control(w); });
}

bool VBSQL::AddRecord_Control(QWidget* control) {
  QString value;
  // The branch is empty because TextOf has already put the text into `value`.
  if (TextOf(control, &value)) {
  } else if (auto* c = qobject_cast<const QComboBox*>(control)) {
    value = c->currentText();
  } else if (auto* d = qobject_cast<const ctl::DTPicker*>(control)) {
    const QVariant v = d->Value();
    // A picker without a date still adds a pair, with an empty text, so an update can blank the
    // field.
    value = vb::IsNull(v) ? QString() : vb::CStr(v);
  } else {
    return false;
  }
  // The tag is not tested: a bound control without one adds a pair with an empty field name, so
  // the set should hold tagged controls only.
  AddRecord(Tag(control), value);
  return true;
}

// The lists grow only here, one entry each, which keeps them equally long. A field added twice
// makes two pairs.
void VBSQL::AddRecord(const QString& pField, const QString& pValue) {
  mFields.append(pField);
  mValues.append(pValue);
}

bool VBSQL::EqualRecord(const QStringList& CantnEqualFeilds) {
  if (!mDb) return false;
  // Only this test uses the exclusion condition; QueryUpdate uses `mCondition`. Without a database
  // the answer is false, the same as for "no duplicate".
  return mDb->EqualRecord(mTableName, mFields, mValues, CantnEqualFeilds, mDebarMeCondition, true);
}

bool VBSQL::QueryUpdate() {
  if (!mDb) return false;
  return mDb->EditUpdate(mTableName, mFields, mValues, mCondition, true);
}

bool VBSQL::QueryInsert() {
  if (!mDb) return false;
  return mDb->EditInsert(mTableName, mFields, mValues, true);
}

// Works from its arguments alone. The table T and the condition 编号='5' give "delete from T where
// 编号='5'".
bool VBSQL::QueryDelete(VBDbOper* pVBDbOper, const QString& pTableName,
                        const QString& pDebarMeCondition, bool Prompt) const {
  if (Prompt) {
    // The wording follows the same emptiness test as the where clause below, so the question says
    // 所有 exactly when all rows would go.
    const QString which =
        pDebarMeCondition.isEmpty() ? QStringLiteral("所有") : QStringLiteral("选择");
    if (vb::MsgBox(QStringLiteral("确定要删除") + which + QStringLiteral("的记录吗？"), vb::vbYesNo | vb::vbChangesStored,
                   QStringLiteral("选择")) != vb::vbYes)
      return false;
  }
  if (!pVBDbOper) return false;
  QString sql = QStringLiteral("delete from ") + pTableName;
  if (!pDebarMeCondition.isEmpty()) sql += QStringLiteral(" where ") + pDebarMeCondition;
  return pVBDbOper->Query(sql, true);
}

VBSQL& myVBSQL() {
  // Built on the first call and shared by all callers, so a NewRecords anywhere discards the
  // record another caller is still building.
  static VBSQL instance;
  return instance;
}
