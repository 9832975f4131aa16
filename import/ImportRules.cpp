/*
 * Holds the length test for identity numbers and the computation of a contract's end date, where
 * values from the import take precedence and the stored contract fills the gaps.
 */
#include "import/ImportRules.h"

#include "data/VBDbOper.h"
#include "platform/ado/Recordset.h"
#include "platform/vb/Conversion.h"

namespace ImportRules {

bool IdentityNumberLength(const QString& idNumber) {
  return idNumber.size() == 15 || idNumber.size() == 18;
}

bool ContractEnd(const QString& contractId, const QDate& start, const QString& years, QDate* end,
                 QString* error) {
  *end = QDate();
  if (!start.isValid() && years.isEmpty()) return true;
  QDate from = start;
  QString period = years;
  // The contract is read only when the import lacks one of the two values.
  if (!from.isValid() || period.isEmpty()) {
    ado::Recordset rs;
    if (!myDbProject().Query(QStringLiteral("select 使用起期,使用期 from 合同 where 编号=?"),
                             {contractId}, rs, false)) {
      *error = myDbProject().Connection.LastError().Description;
      return false;
    }
    // An unknown contract is no error: the end stays invalid.
    if (rs.Eof()) return true;
    if (!from.isValid()) {
      bool ok = false;
      const QDateTime stored = vb::CDate(rs.Fields(0).Value(), &ok);
      if (ok) from = stored.date();
    }
    if (period.isEmpty() && vb::IsNumeric(rs.Fields(1).Value()))
      period = vb::CStr(rs.Fields(1).Value()).trimmed();
  }
  // A start of 2010-05-01 and a period of "30" give 2040-05-01; 29 February moves to the 28th when
  // the target year has none.
  if (from.isValid() && vb::IsNumeric(period)) *end = from.addYears(vb::CLng(period));
  return true;
}

}  // namespace ImportRules
