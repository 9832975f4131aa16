#pragma once
// ADO type codes and field attributes, with ADO's values: the system compares
// field types against them.

#include <QString>
#include <QtGlobal>

namespace ado {

enum DataTypeEnum : int {
  adEmpty = 0, adSmallInt = 2, adInteger = 3, adSingle = 4, adDouble = 5, adCurrency = 6,
  adDate = 7, adBSTR = 8, adBoolean = 11, adVariant = 12, adDecimal = 14, adTinyInt = 16,
  adUnsignedTinyInt = 17, adBigInt = 20, adGUID = 72, adBinary = 128, adChar = 129,
  adWChar = 130, adNumeric = 131, adDBDate = 133, adDBTime = 134, adDBTimeStamp = 135,
  adVarChar = 200, adLongVarChar = 201, adVarWChar = 202, adLongVarWChar = 203,
  adVarBinary = 204, adLongVarBinary = 205,
};

enum FieldAttributeEnum : int {
  adFldUpdatable = 0x4, adFldUnknownUpdatable = 0x8, adFldFixed = 0x10,
  adFldIsNullable = 0x20, adFldMayBeNull = 0x40, adFldLong = 0x80, adFldRowID = 0x100,
  adFldKeyColumn = 0x8000,
};

enum ObjectStateEnum : int { adStateClosed = 0, adStateOpen = 1 };

// ADO's generic provider failure; a lost connection is reported with it.
constexpr qint32 E_FAIL = qint32(0x80004005);
// Other provider errors: a statement the provider refused (syntax, unknown
// table or column, …) and a write that breaks a constraint.
constexpr qint32 DB_E_ERRORSINCOMMAND = qint32(0x80040E14);
constexpr qint32 DB_E_INTEGRITYVIOLATION = qint32(0x80040E2F);

struct Error {
  qint32 Number = 0;       // 0: no error
  QString Description;     // the provider's text, never holding a password
  QString Source;
  bool IsError() const { return Number != 0; }
};

}  // namespace ado
