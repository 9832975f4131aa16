#include "foundation/VBNormal.h"

#include <charconv>
#include <cmath>

#include "platform/vb/Conversion.h"
#include "platform/vb/Strings.h"

namespace {

QString Blanks(int n) { return vb::Space(n); }

QString Sides(const QString& text, int sideLength) {
  if (sideLength <= 0) return text;
  return Blanks(sideLength) + text + Blanks(sideLength);
}

// A number as SQL reads it: the plain C-locale form. A text that is already
// in that form is kept as written; any other numeric text ("1,000", "3-",
// "&H10") is written anew from its value.
QString CNumber(const QString& text) {
  const QString t = text.trimmed();
  bool plain = !t.isEmpty();
  bool digit = false, point = false, exponent = false;
  for (qsizetype i = 0; i < t.size() && plain; ++i) {
    const QChar c = t[i];
    if (c.isDigit() && c.unicode() < 128) {
      digit = true;
    } else if ((c == u'+' || c == u'-') &&
               (i == 0 || (exponent && (t[i - 1] == u'e' || t[i - 1] == u'E')))) {
    } else if (c == u'.' && !point && !exponent) {
      point = true;
    } else if ((c == u'e' || c == u'E') && digit && !exponent && i + 1 < t.size()) {
      exponent = true;
    } else {
      plain = false;
    }
  }
  if (plain && digit) return t;
  const double d = vb::CDbl(text);
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, d);
  return QString::fromLatin1(buf, r.ptr - buf);
}

}  // namespace

QString VBNormal::FieldValue(const ado::Field& Field1) const {
  bool ok = false;
  const QVariant v = Field1.Value(&ok);
  if (!ok || vb::IsNull(v)) return QString();
  return vb::Trim(vb::CStr(v));
}

QString VBNormal::FieldValueMO(const mo::Field& Field1) const {
  if (Field1.IsNothing()) return QString();
  const QVariant v = Field1.Value();
  if (vb::IsNull(v)) return QString();
  QString s = vb::CStr(v);
  s.remove(QChar(0));
  return s;
}

double VBNormal::FieldNumValue(const ado::Field& Field1) const {
  bool ok = false;
  const QVariant v = Field1.Value(&ok);
  if (!ok || !vb::IsNumeric(v)) return 0;
  return vb::CDbl(v);
}

double VBNormal::FieldNumValueMO(const mo::Field& Field1) const {
  if (Field1.IsNothing()) return 0;
  const QVariant v = Field1.Value();
  return vb::IsNumeric(v) ? vb::CDbl(v) : 0;
}

bool VBNormal::FieldExist(const ado::Recordset& rs, const QString& name) const {
  return !rs.Fields(name).IsNothing();
}

QVariant VBNormal::NullString(const QVariant& v) const {
  return vb::IsNull(v) ? QVariant(QString()) : v;
}

QVariant VBNormal::NullNum(const QVariant& v) const {
  return vb::IsNumeric(v) ? v : QVariant(0);
}

QVariant VBNormal::NullDate(const QVariant& v) const {
  return vb::IsDate(v) ? v : QVariant();
}

QString VBNormal::ExportFieldValueString(const ado::Field& Field1, int Length,
                                         int SideLength) const {
  QString text = FieldValue(Field1);
  if (text.isEmpty() && Length > 0) text = Blanks(Length);
  return Sides(text, SideLength);
}

QString VBNormal::ExportFieldValueDate(const ado::Field& Field1, bool RetureValue,
                                       int SideLength) const {
  QString text = FieldValue(Field1);
  if (vb::IsDate(text))
    text = vb::Format(text, QStringLiteral("YYYY-MM-DD"));
  else
    text = RetureValue ? Blanks(10) : QString();
  return RetureValue ? Sides(text, SideLength) : text;
}

QString VBNormal::ExportFieldValueNum(const ado::Field& Field1, int Length, int SideLength,
                                      int PALength) const {
  const QString value = FieldValue(Field1);
  QString text;
  // Only a zero prints as blanks: small values (0.3 亩) are real values.
  if (vb::IsNumeric(value) && vb::CDbl(value) != 0) {
    const int decimals = std::max(PALength, 0);
    const QString pattern =
        decimals == 0 ? QStringLiteral("0") : QStringLiteral("0.") + QString(decimals, u'0');
    text = vb::Format(value, pattern);
    int removed = 0;
    while (removed < decimals && text.endsWith(u'0')) {
      text.chop(1);
      ++removed;
    }
    if (text.endsWith(u'.')) text.chop(1);
  } else {
    text = Blanks(Length);
  }
  return Sides(text, SideLength);
}

QString VBNormal::SqlNumValue(const QString& value) const {
  return vb::IsNumeric(value) ? CNumber(value) : QStringLiteral("Null");
}

QString VBNormal::SqlNumValueADO(const ado::Field& Field1) const {
  return SqlNumValue(FieldValue(Field1));
}

QString VBNormal::SqlNumValueMO(const mo::Field& Field1) const {
  return SqlNumValue(FieldValueMO(Field1));
}

QString VBNormal::SqlDateValue(const QVariant& value) const {
  if (!vb::IsDate(value)) return QStringLiteral("Null");
  return QLatin1Char('\'') + vb::CStr(value) + QLatin1Char('\'');
}

QString VBNormal::SqlDateValueADO(const ado::Field& Field1) const {
  return SqlDateValue(FieldValue(Field1));
}

QString VBNormal::SqlDateValueMO(const mo::Field& Field1) const {
  return SqlDateValue(FieldValueMO(Field1));
}

VBNormal& myVBNormal() {
  static VBNormal instance;
  return instance;
}
