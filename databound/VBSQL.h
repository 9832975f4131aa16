#pragma once
// Field-bound controls. A control that edits a database field carries the
// field's name in its "Tag" (a dynamic QObject property, see SetTag). VBSQL
// fills such controls from a recordset row, empties them, collects their
// values into a record under construction (field names and value texts),
// tests the record for duplicates, and has it inserted or updated by the
// record builders of VBDbOper. It also deletes rows after a confirmation.
//
// Bound kinds: text boxes (QLineEdit, QPlainTextEdit, QTextEdit), combo
// boxes (QComboBox) and date pickers (ctl::DTPicker, whose "no date" state
// reads as the empty text). Every other control is passed over.
//
// The record lives from NewRecords to the next NewRecords; QueryInsert and
// QueryUpdate leave it as it is. The shared instance is myVBSQL(); callers
// build and run one record within one event handler.

#include <QList>
#include <QString>
#include <QStringList>
#include <type_traits>

#include "platform/ado/Recordset.h"

class QObject;
class QWidget;
class VBDbOper;

class VBSQL {
 public:
  // One element of a control set: a single control, or a control array (an
  // indexed group of controls) that stands for all of its members.
  struct Element {
    Element(QWidget* control) : members{control} {}  // NOLINT: implicit by design
    Element(const QList<QWidget*>& array) : members(array) {}  // NOLINT
    template <class W>
      requires(std::is_base_of_v<QWidget, W> && !std::is_same_v<QWidget, W>)
    Element(const QList<W*>& array) {  // NOLINT
      for (W* w : array) members.append(w);
    }
    QList<QWidget*> members;
  };
  using Controls = QList<Element>;

  // The field name bound to a control: its "Tag" property ("" when none).
  static QString Tag(const QObject* control);
  static void SetTag(QObject* control, const QString& field);

  // ---- controls ---------------------------------------------------------------
  // Empties every bound control of the set; a control that refuses is skipped.
  void ClearControlsValue(const Controls& controls) const;
  // Text box: ""; combo box: the empty text (a drop-down list then has no
  // selection); date picker: no date, when the picker allows it (otherwise it
  // keeps its date and the result is False).
  bool ClearControlValue(QWidget* control) const;
  // Fills every bound control of the set from the current row of `rs`; a
  // control whose field the recordset lacks keeps its content.
  void SetControlsValue(const ado::Recordset& rs, const Controls& controls) const;
  // The control gets the trimmed text of the field named by its tag (NULL as
  // ""); a combo box through ComboSetText, a date picker converts the text.
  // False when the recordset has no such field or the control refuses the
  // value.
  bool SetControlValue(const ado::Recordset& rs, QWidget* control) const;

  // ---- the record under construction ----------------------------------------
  // Empties the record and stores the database, the table, the update
  // condition (e.g. 编号='…') and the condition that keeps the edited row out
  // of the duplicate test (e.g. 编号<>'…'; empty for a new row).
  void NewRecords(VBDbOper* pVBDbOper, const QString& pTableName,
                  const QString& pCondition = QString(),
                  const QString& pDebarMeCondition = QString());
  // Adds a pair for every bound control of the set.
  void AddRecord_Controls(const Controls& controls);
  // Text box and combo box: (tag, text as shown, blanks kept); date picker:
  // (tag, the date's text, "" for no date); other kinds add nothing. False
  // when nothing was added.
  bool AddRecord_Control(QWidget* control);
  void AddRecord(const QString& pField, const QString& pValue);
  void SetDebarMeCondition(const QString& condition) { mDebarMeCondition = condition; }
  void SetCondition(const QString& condition) { mCondition = condition; }

  // True when another row of the table (one meeting the exclusion
  // condition) has the record's values in `CantnEqualFeilds`.
  bool EqualRecord(const QStringList& CantnEqualFeilds);
  // Updates the rows meeting the update condition (every row when it is
  // empty) with the record; failures show their error box.
  bool QueryUpdate();
  // Inserts the record as a new row; failures show their error box.
  bool QueryInsert();
  // Deletes the rows of `pTableName` meeting `pDebarMeCondition` (all rows
  // when it is empty), after asking when `Prompt` is set; the record is not
  // touched. False when the user says no or the statement fails.
  bool QueryDelete(VBDbOper* pVBDbOper, const QString& pTableName,
                   const QString& pDebarMeCondition, bool Prompt) const;

  VBDbOper* Database() const { return mDb; }
  const QString& TableName() const { return mTableName; }
  const QStringList& FieldNames() const { return mFields; }
  const QStringList& Values() const { return mValues; }
  // Index of the last pair, -1 when the record is empty.
  qsizetype Count() const { return mFields.size() - 1; }
  const QString& Condition() const { return mCondition; }
  const QString& DebarMeCondition() const { return mDebarMeCondition; }

 private:
  VBDbOper* mDb = nullptr;
  QString mTableName;
  QStringList mFields;
  QStringList mValues;
  QString mCondition;
  QString mDebarMeCondition;
};

// The shared instance, created on first use.
VBSQL& myVBSQL();
