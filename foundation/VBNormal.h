#pragma once
// General helpers of the system: the value of a record field as text or as a
// number, substitutes for NULL, padded texts for exported documents, and the
// SQL literals that callers put into statements built as text. Holds no
// state; the program shares one instance, myVBNormal().

#include <QString>
#include <QVariant>

#include "platform/ado/Field.h"
#include "platform/ado/Recordset.h"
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
  QString SqlNumValueADO(const ado::Field& Field1) const;
  QString SqlNumValueMO(const mo::Field& Field1) const;
  QString SqlDateValue(const QVariant& value) const;
  QString SqlDateValueADO(const ado::Field& Field1) const;
  QString SqlDateValueMO(const mo::Field& Field1) const;
};

VBNormal& myVBNormal();
