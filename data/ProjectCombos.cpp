/*
 * Fills combo boxes with the values of one table field, queried through the shared myDbProject()
 * connection. ComboAddList hands its rows to myVBNormal() for appending, while ComboAddList2
 * appends them itself and can run a second query for values the first did not give.
 */
#include "data/ProjectCombos.h"

#include "data/VBDbOper.h"
#include "foundation/VBNormal.h"
#include "platform/vb/Conversion.h"

void ComboAddList(QComboBox* mCombo, const QString& TableName, const QString& FieldName,
                  bool KeepOriginal, const QString& WhereString) {
  QString sql = QStringLiteral("select distinct ") + FieldName + QStringLiteral(" from ") + TableName;
  if (!WhereString.isEmpty()) sql += QStringLiteral(" where ") + WhereString;
  ado::Recordset rs;
  // A failed query leaves the items already in the list untouched.
  if (!myDbProject().Query(sql, rs, true)) return;
  myVBNormal().ComboAddList3(mCombo, rs, FieldName, KeepOriginal);
}

void ComboAddList2(QComboBox* mCombo, const QString& TableName, const QString& FieldName,
                   bool ExpandValue) {
  if (!mCombo) return;
  mCombo->clear();
  const QString dictionary = QStringLiteral("select 值 from 字段值 where 表格='") + TableName +
                             QStringLiteral("' and 字段='") + FieldName + QStringLiteral("'");
  auto append = [mCombo](ado::Recordset& rs) {
    const ado::Field field = rs.Fields(0);
    for (; !rs.Eof(); rs.MoveNext()) {
      const QVariant v = field.Value();
      // Null is passed over before the conversion to text, and empty text adds no blank item.
      if (vb::IsNull(v)) continue;
      const QString text = vb::CStr(v);
      if (!text.isEmpty()) mCombo->addItem(text);
    }
  };
  ado::Recordset rs;
  if (myDbProject().Query(dictionary, rs, true)) append(rs);
  if (!ExpandValue) return;
  // The dictionary query serves again as the subselect, so a value it lists is not added a second
  // time.
  const QString others = QStringLiteral("select distinct ") + FieldName + QStringLiteral(" from ") +
                         TableName + QStringLiteral(" where ") + FieldName +
                         QStringLiteral(" not in(") + dictionary + QStringLiteral(")");
  ado::Recordset more;
  if (myDbProject().Query(others, more, true)) append(more);
}
