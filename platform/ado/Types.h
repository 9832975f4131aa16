#pragma once
// ADO type codes and field attributes, with ADO's values: the system compares
// field types against them.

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

}  // namespace ado
