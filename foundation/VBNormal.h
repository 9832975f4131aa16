#pragma once
// General helpers of the system: the value of a record field as text or as a
// number, substitutes for NULL, padded texts for exported documents, the SQL
// literals that callers put into statements built as text, list-view cells
// addressed by header text, combo-box fillers and check marks spread through
// a tree. Holds no state; the program shares one instance, myVBNormal().

#include <QString>
#include <QVariant>

class QComboBox;

#include "platform/ado/Field.h"
#include "platform/ado/Recordset.h"
#include "platform/ctl/ListView.h"
#include "platform/ctl/TreeView.h"
#include "platform/mo/Field.h"

class VBNormal {
 public:
  // A database field as text, blanks at both ends removed; "" for Nothing,
  // NULL or a field that cannot be read.
  QString FieldValue(const ado::Field& Field1) const;
  // A map field as text with every NUL character removed; blanks are kept.
  QString FieldValueMO(const mo::Field& Field1) const;
  // The value as a number; 0 for Nothing or a value that is not numeric.
  double FieldNumValue(const ado::Field& Field1) const;
  double FieldNumValueMO(const mo::Field& Field1) const;
  // True when the recordset has a field of that name, ignoring case.
  bool FieldExist(const ado::Recordset& rs, const QString& name) const;

  QVariant NullString(const QVariant& v) const;  // "" for NULL
  QVariant NullNum(const QVariant& v) const;     // 0 unless numeric
  QVariant NullDate(const QVariant& v) const;    // NULL unless a date

  // Texts for exported documents: `Length` blanks stand for a missing value,
  // `SideLength` blanks go before and after.
  QString ExportFieldValueString(const ado::Field& Field1, int Length, int SideLength) const;
  QString ExportFieldValueDate(const ado::Field& Field1, bool RetureValue, int SideLength) const;
  // A number with at most `PALength` decimals, trailing zeros dropped; a zero
  // or missing value gives `Length` blanks.
  QString ExportFieldValueNum(const ado::Field& Field1, int Length, int SideLength,
                              int PALength) const;

  // SQL literals: a number written in the C locale, a date between single
  // quotes, or Null.
  QString SqlNumValue(const QString& value) const;
  // True when SqlNumValue writes `value` as it is: a plain decimal ("-12",
  // "0.25") well inside a double's range.
  static bool PlainDecimal(QStringView value);
  QString SqlNumValueADO(const ado::Field& Field1) const;
  QString SqlNumValueMO(const mo::Field& Field1) const;
  QString SqlDateValue(const QVariant& value) const;
  QString SqlDateValueADO(const ado::Field& Field1) const;
  QString SqlDateValueMO(const mo::Field& Field1) const;

  // ---- tree check boxes --------------------------------------------------
  // After the check box of `pNode` changed: its descendants take its state
  // (a partly checked node, clicked on its label, leaves them as they are),
  // its ancestors show the state of their children, and the node becomes
  // selected.
  void SelectedNode(ctl::Node pNode) const;
  // `pNode` and its following siblings take their parent's state, and so do
  // all their descendants.
  void SelectedChildNode(ctl::Node pNode) const;
  // Each ancestor of `pNode` shows its children's state: checked when all
  // are checked, unchecked when none is checked or partly checked, partly
  // checked otherwise. One checked child never ticks its parent fully.
  void SelectedParentNode(ctl::Node pNode) const;

  // ---- list-view cells by header text (exact comparison) -----------------
  // The cell of the last column bearing the header; "" when none does.
  QString GetListViewValue(const ctl::ListView& ListView1, const ctl::ListItem& Item,
                           const QString& HeaderText) const;
  // Writes the value into every column bearing the header.
  void SetListViewValue(ctl::ListView& ListView1, const ctl::ListItem& Item, const QString& HeaderText,
                        const QString& Value) const;
  // The same with FieldValue of the field named as the header.
  void SetListViewValue2(ctl::ListView& ListView1, const ctl::ListItem& Item, const QString& HeaderText,
                         const ado::Recordset& rs) const;
  // One row per record from the current one to the end (the recordset is
  // left at its end): every column whose header names a field gets its
  // FieldValue, the tag that of `TagFieldName` when given. The list is not
  // emptied first.
  void SetListViewValue3(ctl::ListView& ListView1, ado::Recordset& rs,
                         const QString& TagFieldName = QString()) const;

  // ---- combo boxes (a non-editable QComboBox is VB's drop-down list) -----
  // A drop-down list selects nothing; an editable combo gets the empty text.
  void ComboIniText(QComboBox* mCombo) const;
  // Sets the text; a drop-down list selects the item with that text, or
  // nothing when it has none.
  void ComboSetText(QComboBox* mCombo, const QString& Text) const;
  // Appends the values of `FieldName` in `rs` from its current row to its end
  // (blank values passed over; with `KeepOriginal`, values already in the
  // list too).
  void ComboAddList3(QComboBox* mCombo, ado::Recordset& rs, const QString& FieldName,
                     bool KeepOriginal = false) const;

  // ---- scratch folder ------------------------------------------------------
  // Deletes the files of TEMP in the program folder under a progress window
  // (none is shown when there are no files). Subfolders and files that
  // cannot be deleted stay; never fails and never reports.
  void DeleteTempFile() const;
};

VBNormal& myVBNormal();
