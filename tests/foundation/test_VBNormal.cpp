/*
 * Checks how field values become display text, numbers, export columns and SQL literals, and how
 * one recordset row is copied. Field values mostly come from a one-row recordset built in memory,
 * whose second field is passed to the object that myVBNormal() returns. A missing value appears in
 * several forms: a NULL in the row, a default-constructed field, and a recordset standing past its
 * end. The last test uses a VBRecordset instead and takes it through a middle row, the end and an
 * absent recordset.
 */
#include <gtest/gtest.h>

#include <QDate>

#include "foundation/VBNormal.h"
#include "foundation/VBRecordset.h"

namespace {

// One row: a text with blanks, a number, a date, a NULL and a text of letters.
ado::Recordset OneRow(const QVariant& value) {
  // The fields are appended before Open, and the row is filled between AddNew and Update, the
  // order ADO needs for a recordset built in memory.
  ado::Recordset rs = ado::Recordset::New();
  rs.AppendField(QStringLiteral("ID"), ado::adVarWChar, 50);
  // adVariant lets one column hold a text, a number, a date or a NULL, so this helper serves every
  // kind of case.
  rs.AppendField(QStringLiteral("值"), ado::adVariant);
  rs.Open();
  rs.AddNew();
  rs.Fields(0).SetValue(QStringLiteral("k"));
  rs.Fields(1).SetValue(value);
  rs.Update();
  // The new row is still current after Update, so callers read Fields(1) without moving first.
  return rs;
}

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace

TEST(FieldText, DatabaseFieldsAreTrimmedAndNullIsEmpty) {
  // An invalid QVariant stands for NULL. A date at midnight comes out without a time and without
  // leading zeros, so 2 January 2026 reads as 2026/1/2; ExportFieldValueDate writes the padded
  // form with hyphens instead.
  struct Case { QVariant value; QString text; } cases[] = {
      {QStringLiteral("  abc  "), QStringLiteral("abc")},
      {QVariant(), QString()},
      {12.5, QStringLiteral("12.5")},
      {QDateTime(QDate(2026, 1, 2), QTime(0, 0)), QStringLiteral("2026/1/2")},
  };
  for (const Case& c : cases) {
    ado::Recordset rs = OneRow(c.value);
    EXPECT_EQ(myVBNormal().FieldValue(rs.Fields(1)), c.text) << c.value.toString().toStdString();
  }
  // QString() compares equal to any empty string, so these checks do not tell a null string from
  // an empty one.
  EXPECT_EQ(myVBNormal().FieldValue(ado::Field()), QString());
  // A recordset past its end reads as "" rather than failing.
  ado::Recordset rs = OneRow(QStringLiteral("x"));
  rs.MoveNext();
  EXPECT_EQ(myVBNormal().FieldValue(rs.Fields(1)), QString());
}

TEST(FieldText, MapFieldsLoseNulsButKeepBlanks) {
  // One NUL lies inside the text and one at its end. A conversion that stopped at the first NUL
  // would give "ab" and fail.
  const QString withNuls = QStringLiteral("ab") + QChar(0) + QStringLiteral("c") + QChar(0);
  EXPECT_EQ(myVBNormal().FieldValueMO(mo::Field(QStringLiteral("f"), withNuls)),
            QStringLiteral("abc"));
  // FieldValue would trim the same text to "x".
  EXPECT_EQ(myVBNormal().FieldValueMO(mo::Field(QStringLiteral("f"), QStringLiteral(" x "))),
            QStringLiteral(" x "));
  EXPECT_EQ(myVBNormal().FieldValueMO(mo::Field()), QString());
  EXPECT_EQ(myVBNormal().FieldValueMO(mo::Field(QStringLiteral("f"), QVariant())), QString());
}

TEST(FieldNumber, NonNumericValuesAreZero) {
  // The temporary recordset lives until the end of the full expression, so its field is read while
  // the recordset still exists.
  EXPECT_EQ(myVBNormal().FieldNumValue(OneRow(QStringLiteral("abc")).Fields(1)), 0);
  EXPECT_EQ(myVBNormal().FieldNumValue(OneRow(QStringLiteral("12.5")).Fields(1)), 12.5);
  EXPECT_EQ(myVBNormal().FieldNumValue(OneRow(QVariant()).Fields(1)), 0);
  EXPECT_EQ(myVBNormal().FieldNumValue(ado::Field()), 0);
  EXPECT_EQ(myVBNormal().FieldNumValueMO(mo::Field(QStringLiteral("f"), QStringLiteral(" 7 "))), 7);
}

TEST(FieldExist, NamesAreComparedIgnoringCase) {
  ado::Recordset rs = OneRow(1);
  // OneRow names the field "ID", so the lower-case query matches only if case is ignored.
  EXPECT_TRUE(myVBNormal().FieldExist(rs, QStringLiteral("id")));
  EXPECT_FALSE(myVBNormal().FieldExist(rs, QStringLiteral("名称")));
  EXPECT_FALSE(myVBNormal().FieldExist(ado::Recordset(), QStringLiteral("id")));
}

TEST(NullSubstitutes, ReplaceOnlyWhatFailsTheirTest) {
  EXPECT_EQ(myVBNormal().NullNum(QVariant()), QVariant(0));
  EXPECT_EQ(myVBNormal().NullNum(QStringLiteral("3.5")), QVariant(QStringLiteral("3.5")));
  EXPECT_FALSE(myVBNormal().NullDate(QStringLiteral("abc")).isValid());
  EXPECT_EQ(myVBNormal().NullDate(QStringLiteral("2026-01-02")), QVariant(QStringLiteral("2026-01-02")));
  // Zero is a value and not a NULL, so it comes back as 0.
  EXPECT_EQ(myVBNormal().NullString(QVariant(0)), QVariant(0));
  EXPECT_EQ(myVBNormal().NullString(QVariant()), QVariant(QString()));
}

TEST(ExportTexts, MissingValuesBecomeBlanksOfTheGivenWidth) {
  VBNormal& n = myVBNormal();
  // A missing text is as wide as the length plus the side blanks at both ends: 4 + 2 * 1 = 6.
  EXPECT_EQ(n.ExportFieldValueString(OneRow(QVariant()).Fields(1), 4, 1), QString(6, u' '));
  // The length counts for missing values only: "abc" is not padded to 4.
  EXPECT_EQ(n.ExportFieldValueString(OneRow(QStringLiteral("abc")).Fields(1), 4, 0),
            QStringLiteral("abc"));
  EXPECT_EQ(n.ExportFieldValueString(OneRow(S("林户")).Fields(1), 0, 2), S("  林户  "));

  const QVariant date = QDateTime(QDate(2026, 3, 4), QTime(0, 0));
  // The flag decides whether side blanks are written, so with false the 2 has no effect.
  EXPECT_EQ(n.ExportFieldValueDate(OneRow(date).Fields(1), false, 2), QStringLiteral("2026-03-04"));
  EXPECT_EQ(n.ExportFieldValueDate(OneRow(date).Fields(1), true, 1), QStringLiteral(" 2026-03-04 "));
  // A written date has 10 characters, so a missing one takes 10 + 2 * 1 = 12 blanks. Without the
  // flag it takes none.
  EXPECT_EQ(n.ExportFieldValueDate(OneRow(QVariant()).Fields(1), true, 1), QString(12, u' '));
  EXPECT_EQ(n.ExportFieldValueDate(OneRow(QVariant()).Fields(1), false, 1), QString());
}

TEST(ExportTexts, NumbersKeepAtMostTheGivenDecimals) {
  // Values are rounded to the given decimals (12.6 with none gives 13), and unused decimals are
  // dropped together with the point. The zeros of 100 stay, even with 0 decimals. Zero and
  // non-numeric text count as missing: 0 with length 3 and side 1 gives 3 + 2 * 1 = 5 blanks.
  struct Case { QVariant value; int length, side, decimals; QString text; } cases[] = {
      {12.5, 6, 0, 2, QStringLiteral("12.5")},
      {12.05, 6, 0, 2, QStringLiteral("12.05")},
      {100, 6, 0, 2, QStringLiteral("100")},
      {0.75, 6, 0, 2, QStringLiteral("0.75")},
      {12.6, 6, 0, 0, QStringLiteral("13")},
      {100, 6, 0, 0, QStringLiteral("100")},
      {1.234, 6, 1, 2, QStringLiteral(" 1.23 ")},
      {QVariant(), 6, 0, 2, QString(6, u' ')},
      {0, 3, 1, 2, QString(5, u' ')},
      {QStringLiteral("x"), 2, 0, 2, QString(2, u' ')},
      // A small area is a value, not a missing one.
      {0.3, 6, 0, 2, QStringLiteral("0.3")},
  };
  for (const Case& c : cases)
    EXPECT_EQ(myVBNormal().ExportFieldValueNum(OneRow(c.value).Fields(1), c.length, c.side,
                                               c.decimals),
              c.text)
        << c.value.toString().toStdString();
}

TEST(SqlLiterals, NumbersAreWrittenInTheCLocaleAndAnythingElseIsNull) {
  // The whole text must be a number, so one that merely begins with a digit gives Null. The
  // hexadecimal &H10 is rewritten as 1 * 16 + 0 = 16, while 1e3 stays as it is.
  struct Case { QString in, out; } cases[] = {
      {QStringLiteral("-3.5"), QStringLiteral("-3.5")},
      {QStringLiteral(" 12 "), QStringLiteral("12")},
      {QStringLiteral("1e3"), QStringLiteral("1e3")},
      // Forms the number test accepts but SQL would misread.
      {QStringLiteral("1,000"), QStringLiteral("1000")},
      {QStringLiteral("&H10"), QStringLiteral("16")},
      {QString(), QStringLiteral("Null")},
      {QStringLiteral("abc"), QStringLiteral("Null")},
      {QStringLiteral("1;drop table 林户"), QStringLiteral("Null")},
  };
  for (const Case& c : cases) EXPECT_EQ(myVBNormal().SqlNumValue(c.in), c.out) << c.in.toStdString();
  EXPECT_EQ(myVBNormal().SqlNumValueADO(OneRow(QVariant()).Fields(1)), QStringLiteral("Null"));
  EXPECT_EQ(myVBNormal().SqlNumValueMO(mo::Field(QStringLiteral("f"), 2.25)), QStringLiteral("2.25"));
}

TEST(SqlLiterals, DatesGoBetweenSingleQuotesUnchanged) {
  EXPECT_EQ(myVBNormal().SqlDateValue(QStringLiteral("2026-01-02")), QStringLiteral("'2026-01-02'"));
  EXPECT_EQ(myVBNormal().SqlDateValue(QString()), QStringLiteral("Null"));
  // The text starts with a valid date, but what follows makes the whole no date.
  EXPECT_EQ(myVBNormal().SqlDateValue(QStringLiteral("2026-01-02' or '1'='1")), QStringLiteral("Null"));
  const QVariant date = QDateTime(QDate(2026, 1, 2), QTime(0, 0));
  // A date field appears in the form FieldValue gives, while a date passed as text keeps its own
  // form.
  EXPECT_EQ(myVBNormal().SqlDateValueADO(OneRow(date).Fields(1)), QStringLiteral("'2026/1/2'"));
  EXPECT_EQ(myVBNormal().SqlDateValueMO(mo::Field(QStringLiteral("f"), QStringLiteral("x"))),
            QStringLiteral("Null"));
}

TEST(RecordCopy, CopiesTheCurrentRowWithItsFields) {
  ado::Recordset rs = ado::Recordset::New();
  // The size and the attribute are set here so that the copy can be checked for the field
  // definition as well as the value.
  rs.AppendField(QStringLiteral("编号"), ado::adVarWChar, 40, ado::adFldUpdatable);
  rs.AppendField(QStringLiteral("面积"), ado::adDouble);
  rs.Open();
  for (int i = 1; i <= 2; ++i) {
    rs.AddNew();
    rs.Fields(0).SetValue(QString::number(i));
    rs.Fields(1).SetValue(i * 1.5);
    rs.Update();
  }
  rs.MoveFirst();
  // Now on the second row: a copy of the first would show "1" and 1.5 instead of "2" and 3.0.
  rs.MoveNext();

  VBRecordset copier;
  copier.CopyValue(rs);
  const ado::Recordset& copy = copier.Copy();
  // This check and the one on the field count are fatal because the lines below read both fields
  // of the copy.
  ASSERT_FALSE(copy.IsNothing());
  EXPECT_EQ(copy.RecordCount(), 1);
  ASSERT_EQ(copy.FieldCount(), 2);
  EXPECT_EQ(copy.Fields(0).Name(), S("编号"));
  EXPECT_EQ(copy.Fields(0).DefinedSize(), 40);
  EXPECT_EQ(copy.Fields(0).Attributes(), ado::adFldUpdatable);
  EXPECT_EQ(copy.Fields(1).Type(), ado::adDouble);
  EXPECT_EQ(copy.Fields(0).Value().toString(), QStringLiteral("2"));
  EXPECT_EQ(copy.Fields(1).Value().toDouble(), 3.0);

  // At the end of the recordset the old copy is dropped and none is made.
  rs.MoveNext();
  copier.CopyValue(rs);
  EXPECT_TRUE(copier.Copy().IsNothing());
  copier.CopyValue(ado::Recordset());
  EXPECT_TRUE(copier.Copy().IsNothing());
}
