/*
 * Turns table names, field names and text values into insert, update and select statements, each
 * value written as a literal that suits its field. The field's ADO type code is looked up as a
 * type word, and that word picks the literal. A builder answers with a Statement that carries
 * either the result or an error text, and Ready turns that into go or stop. InsertPlan keeps what
 * it learned from one row for later rows of the same shape and falls back on InsertStatement when
 * it cannot. Both insert paths can also hand over the row as separate values, but only when every
 * name and value allows it; otherwise the insert goes as text.
 */
#include "data/RecordBuilders.h"

#include <QDateTime>
#include <QVector>

#include "foundation/VBNormal.h"
#include "platform/ado/JetDialect.h"
#include "platform/ado/Field.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Interaction.h"
#include "platform/vb/Strings.h"

namespace records {

namespace {

QString TooFewValues() { return QStringLiteral("字段值的个数少于字段的个数"); }

// One row of either type table. What `second` holds depends on the table: a number in
// DataTypeRows, an English type name in MoTypeInfo.
struct TypeRow {
  qint32 code;
  QString word;
  QVariant second;
};

// Built on the first call and never changed afterwards. DataTypeWord hands out references into
// these rows, so they must stay in place for the life of the program.
const QVector<TypeRow>& DataTypeRows() {
  static const QVector<TypeRow> rows = [] {
    const QString num = QStringLiteral("数字"), date = QStringLiteral("日期"),
                  text = QStringLiteral("文本"), bin = QStringLiteral("adBinary");
    return QVector<TypeRow>{
        {16, num, 3},   {2, num, 3},    {3, num, 3},    {20, num, 4},   {17, num, 4},
        {18, num, 4},   {19, num, 4},   {21, num, 4},   {4, num, 6},    {5, num, 7},
        {6, num, 5},    {14, num, 5},   {131, num, 5},  {11, QStringLiteral("Bool"), 11},
        {10, QStringLiteral("adError"), 10},            {72, QStringLiteral("adGUID"), 15},
        {7, date, 8},   {133, date, 8}, {134, date, 8}, {135, date, 8}, {8, text, 10},
        {130, text, 10}, {129, text, 10}, {200, text, 10}, {201, text, 10}, {202, text, 10},
        {203, text, 10}, {128, bin, 9}, {204, bin, 17}, {205, bin, 11},
    };
  }();
  return rows;
}

// The type word of an ADO type code ("" when it has none): DataTypeInfo(…, 2)
// without a QVariant, since the builders ask it for every field of every row.
const QString& DataTypeWord(qint32 TypeID) {
  // Static, because the function returns a reference even for a code that is not in the table.
  static const QString none;
  for (const TypeRow& r : DataTypeRows())
    if (r.code == TypeID) return r.word;
  return none;
}

// A name that goes between brackets as one plain name.
bool BracketsAsOne(const QString& name) {
  // A "]" would close the bracket early. A name with either sign keeps the insert from being
  // split, so it goes as statement text.
  return !name.contains(QLatin1Char(']')) && !name.contains(QLatin1Char(';'));
}

// `t` in UTF-8 into *out, whose memory is kept from row to row. A text with
// a lone surrogate goes to QString::toUtf8, for its replacement character.
void Utf8Into(QStringView t, QByteArray* out) {
  const char16_t* s = t.utf16();
  const qsizetype size = t.size();
  qsizetype ascii = 0;
  while (ascii < size && s[ascii] < 0x80) ++ascii;
  // One UTF-16 unit needs at most three bytes, so this is room for the worst case and the loops
  // below need no bounds check. The last resize cuts it to the bytes used. Pure ASCII gets its
  // exact size at once.
  out->resize(ascii == size ? size : size * 3);
  char* d = out->data();
  for (qsizetype i = 0; i < ascii; ++i) d[i] = char(s[i]);
  if (ascii == size) return;
  qsizetype n = ascii;
  for (qsizetype i = ascii; i < size; ++i) {
    const char16_t c = s[i];
    if (c < 0x80) {
      d[n++] = char(c);
    } else if (c < 0x800) {
      d[n++] = char(0xC0 | (c >> 6));
      d[n++] = char(0x80 | (c & 0x3F));
    } else if (c < 0xD800 || c > 0xDFFF) {
      // Three bytes, the usual case for Chinese text: 林 is U+6797 and becomes E6 9E 97.
      d[n++] = char(0xE0 | (c >> 12));
      d[n++] = char(0x80 | ((c >> 6) & 0x3F));
      d[n++] = char(0x80 | (c & 0x3F));
    } else if (c < 0xDC00 && i + 1 < size && QChar::isLowSurrogate(s[i + 1])) {
      // Four bytes in the room of the pair's six.
      const char32_t u = QChar::surrogateToUcs4(c, s[++i]);
      // The low half was already consumed by the ++i above, so the loop goes on after the pair.
      // U+20000 becomes F0 A0 80 80.
      d[n++] = char(0xF0 | (u >> 18));
      d[n++] = char(0x80 | ((u >> 12) & 0x3F));
      d[n++] = char(0x80 | ((u >> 6) & 0x3F));
      d[n++] = char(0x80 | (u & 0x3F));
    } else {
      *out = t.toUtf8();
      return;
    }
  }
  out->resize(n);
}

// The item of a number as SqlNumValue writes it: an optional "-" and a
// numeric literal. False for any other text (left to the statement's text).
bool NumberItem(QStringView t, ado::jet::InsertRow::Item* item) {
  const bool negative = t.startsWith(u'-');
  const QStringView digits = negative ? t.mid(1) : t;
  if (digits.isEmpty()) return false;
  qsizetype i = 0, before = 0, after = 0;
  // Stays true while only digits are seen; a point or an exponent makes the number a Real, even
  // "5.0".
  bool whole = true;
  while (i < digits.size() && digits[i].isDigit() && digits[i].unicode() < 128) ++i, ++before;
  if (i < digits.size() && digits[i] == u'.') {
    whole = false;
    ++i;
    while (i < digits.size() && digits[i].isDigit() && digits[i].unicode() < 128) ++i, ++after;
  }
  // A digit on one side of the point is enough: "5." and ".5" pass, "." and a bare exponent do
  // not.
  if (before + after == 0) return false;
  if (i < digits.size() && (digits[i] == u'e' || digits[i] == u'E')) {
    whole = false;
    ++i;
    if (i < digits.size() && (digits[i] == u'+' || digits[i] == u'-')) ++i;
    qsizetype exponent = 0;
    while (i < digits.size() && digits[i].isDigit() && digits[i].unicode() < 128) ++i, ++exponent;
    // An exponent sign must be followed by digits, so "1e" and "1e+" are refused.
    if (exponent == 0) return false;
  }
  // Anything left over, as in "1 2" or "3x", means the text is not one number.
  if (i != digits.size()) return false;
  // One number token, read by SQLite as a whole number when it fits 64 bits
  // with its sign.
  if (whole) {
    // 2^63, that is 9223372036854775808: one more than the largest qint64, but exactly the size of
    // the smallest.
    constexpr quint64 kLimit = quint64(1) << 63;
    quint64 v = 0;
    bool fits = true;
    for (QChar c : digits) {
      const unsigned d = c.unicode() - u'0';
      // Tested before the multiplication, so v never passes 2^63 and cannot wrap. At
      // 922337203685477580 a last digit of 8 still fits, a 9 does not.
      if (v > kLimit / 10 || (v == kLimit / 10 && d > 8)) {
        fits = false;
        break;
      }
      v = v * 10 + d;
    }
    // 2^63 itself is an integer only with the minus sign; without it the number falls through to
    // Real.
    if (fits && (v < kLimit || (negative && v == kLimit))) {
      item->kind = ado::jet::InsertRow::Literal::Integer;
      // Negated while still unsigned, because 2^63 has no positive qint64 to negate.
      item->integer = negative ? qint64(0 - v) : qint64(v);
      return true;
    }
  }
  // A Real travels as its text, sign included, so no digit is rounded here.
  item->kind = ado::jet::InsertRow::Literal::Real;
  Utf8Into(t, &item->text);
  return true;
}

// A ReturnType other than 2 or 3 gives the same invalid QVariant as an unknown code, so a caller
// cannot tell the two apart.
QVariant Lookup(const QVector<TypeRow>& rows, qint32 TypeID, int ReturnType) {
  for (const TypeRow& r : rows) {
    if (r.code != TypeID) continue;
    if (ReturnType == 2) return r.word;
    if (ReturnType == 3) return r.second;
    return QVariant();
  }
  return QVariant();
}

}  // namespace

// A statement that is not ok but has no error stops quietly. The result is false in both cases,
// with or without a message.
bool Ready(const Statement& st, bool Prompt) {
  if (st.ok()) return true;
  if (!st.error.isEmpty()) ShowError(Prompt, st.error);
  return false;
}

namespace {

// The value of one field of an insert, appended to `sql` as its literal; with
// `split`, also as the item of a split row (false when it cannot be one).
bool AppendInsertValue(QString& sql, InsertValueKind kind, const QString& v, const BuildRules& rules,
                       bool split, ado::jet::InsertRow::Item* item) {
  // None is also the finished kind of a Null value, so the Null branches below leave it as it is.
  item->kind = ado::jet::InsertRow::Literal::None;
  // b and e mark the literal within the statement text, e being one past its end. For table t with
  // the single field a, the text before the first value has 28 characters, so a value written as 5
  // has b = 28 and e = 29.
  item->b = sql.size();
  if (kind == InsertValueKind::Number) {
    const QString number = myVBNormal().SqlNumValue(v);
    sql += number;
    // "Null" needs no item text and keeps the split alive. A number that NumberItem refuses ends
    // the split, but its text is already in `sql`, so the statement stays complete.
    if (split && number != QLatin1String("Null")) split = NumberItem(number, item);
  } else if (v.isEmpty() && (rules.emptyTextIsNull || kind == InsertValueKind::Date)) {
    // An empty date becomes Null whatever the rules say. Other empty values do so only under
    // emptyTextIsNull; without it they are written as an empty text literal.
    sql += QLatin1String("Null");
  } else {
    ado::jet::AppendTextLiteral(sql, v);
    if (split) {
      item->kind = ado::jet::InsertRow::Literal::Text;
      Utf8Into(v, &item->text);
    }
  }
  item->e = sql.size();
  return split;
}

// Every word except the two for number and date, the empty word of an unknown type included, gives
// Other and is written as a text literal.
InsertValueKind KindOfWord(const QString& word) {
  return word == QStringLiteral("数字")   ? InsertValueKind::Number
         : word == QStringLiteral("日期") ? InsertValueKind::Date
                                          : InsertValueKind::Other;
}

}  // namespace

// `row` may be null. When it is given, a head of 0 afterwards means the row was not split and only
// the returned text counts.
Statement InsertStatement(const QString& TableName, const QStringList& Field,
                          const QStringList& Value, const FieldTypeLookup& types,
                          const BuildRules& rules, ado::jet::InsertRow* row) {
  // Cleared before the first return, so that no way out leaves values of an earlier row behind.
  if (row) {
    row->head = 0;
    row->items.resize(0);
    row->target = QString();
    row->given.clear();
  }
  // Nothing to insert is not an error: the statement comes back empty and without a message.
  if (Field.isEmpty() || Value.isEmpty()) return {};
  bool split = row && BracketsAsOne(TableName);
  // The names go straight into the statement, the values after them.
  qsizetype length = TableName.size() + 24;
  // Three more per name for a comma and two brackets, and likewise per value for a comma and two
  // quotes. This is only a reservation; a longer literal just makes the string grow.
  for (qsizetype i = 0; i < Field.size(); ++i) length += Field[i].size() + 3;
  for (qsizetype i = 0; i < Value.size(); ++i) length += Value[i].size() + 3;
  QString sql;
  sql.reserve(length);
  sql += QLatin1String("insert into [");
  sql += TableName;
  sql += QLatin1String("] (");
  for (qsizetype i = 0; i < Field.size(); ++i) {
    sql += QLatin1String(i > 0 ? ",[" : "[");
    sql += Field[i];
    sql += QLatin1Char(']');
    split = split && BracketsAsOne(Field[i]);
  }
  sql += QLatin1String(")values(");
  // The position of the "(" that opens the values: 27 for table t with the single field a.
  const qsizetype head = sql.size() - 1;
  QString word;
  for (qsizetype i = 0; i < Field.size(); ++i) {
    // The field is checked before its value, so an unknown field is reported even when the values
    // have also run out. Surplus values are ignored.
    if (!types(Field[i], &word)) return {QString(), MissingField(TableName, Field[i])};
    if (i >= Value.size()) return {QString(), TooFewValues()};
    if (i > 0) sql += QLatin1Char(',');
    ado::jet::InsertRow::Item item;
    split = AppendInsertValue(sql, KindOfWord(word), Value[i], rules, split, &item);
    // After the first refusal `split` stays false and no more items are added; those already
    // collected are dropped at the end.
    if (split) row->items.push_back(std::move(item));
  }
  sql += QLatin1Char(')');
  // `split` can only be true when `row` was given, so the pointer needs no test here.
  if (split) row->head = head;
  else if (row) row->items.resize(0);
  return {sql, QString()};
}

// Tells whether the learned plan still holds for this table, field list and recordset. The cheap
// comparisons come first, as this runs for every row.
bool InsertPlan::Fits(const QString& TableName, const QStringList& Field,
                      const ado::Recordset& rs) const {
  // A text still shared with the one learned is that text.
  const auto same = [](const QString& a, const QString& b) {
    return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
  };
  if (!mValid || rs.FieldCount() != mFieldCount || !same(TableName, mTable) || Field != mFields)
    return false;
  // An index alone proves nothing, since another column may now stand there; its type and name
  // must match as well.
  for (qsizetype i = 0; i < mIndex.size(); ++i)
    if (rs.FieldType(mIndex[i]) != mType[i] || !same(rs.FieldName(mIndex[i]), mNames[i])) return false;
  return true;
}

// Resolves each field once and keeps its index, type and kind together with the opening text of
// the insert. False leaves no plan, and Build then uses InsertStatement, which also words the
// error.
bool InsertPlan::Learn(const QString& TableName, const QStringList& Field,
                       const ado::Recordset& rs) {
  // Invalid until the last step, so a plan abandoned halfway is never accepted by Fits.
  mValid = false;
  mIndex.clear();
  mType.clear();
  mNames.clear();
  mKinds.clear();
  if (rs.IsNothing()) return false;
  for (const QString& name : Field) {
    if (name.isEmpty() || name.contains(QLatin1Char(']'))) return false;
    const int i = rs.FieldIndex(name);
    if (i < 0) return false;
    const int type = rs.FieldType(i);
    mIndex << i;
    mType << type;
    // The recordset's own spelling is kept, not the caller's, because Fits compares it with
    // FieldName again.
    mNames << rs.FieldName(i);
    mKinds << KindOfWord(DataTypeWord(type));
  }
  mTable = TableName;
  mFields = Field;
  mFieldCount = rs.FieldCount();
  // Covers the names only. Whether the values can be split is decided anew for each row.
  mSplit = BracketsAsOne(TableName);
  mHead = QLatin1String("insert into [") + TableName + QLatin1String("] (");
  for (qsizetype i = 0; i < Field.size(); ++i) {
    mHead += QLatin1String(i > 0 ? ",[" : "[") + Field[i] + QLatin1Char(']');
    mSplit = mSplit && BracketsAsOne(Field[i]);
  }
  // The target stops before the "(", while the head includes it: "insert into [t] ([a])values"
  // against the same text with "(" added. The target's length is therefore the same position that
  // InsertStatement reports as head.
  mTarget = mHead + QLatin1String(")values");
  mHead = mTarget + QLatin1Char('(');
  mValid = true;
  return true;
}

namespace {

// The values of a row of the plan into `row`'s items as AppendInsertValue
// takes them apart, each with its text as written where that is not the
// value given; false when one cannot be an item (the statement then goes as
// text).
bool SplitValues(const QVector<InsertValueKind>& kinds, const QStringList& Value,
                 const BuildRules& rules, ado::jet::InsertRow* row) {
  static const QString null = QStringLiteral("Null");
  // Items of the previous row are reused so that their text buffers keep their memory. That is why
  // kind and written must be set again for each one.
  row->items.resize(kinds.size());
  ado::jet::InsertRow::Item* items = row->items.data();
  for (qsizetype i = 0; i < kinds.size(); ++i) {
    ado::jet::InsertRow::Item& item = items[i];
    const QString& v = Value[i];
    item.kind = ado::jet::InsertRow::Literal::None;
    if (kinds[i] == InsertValueKind::Number) {
      if (VBNormal::PlainDecimal(v)) {  // written as given
        if (!NumberItem(v, &item)) return false;
        // An empty `written` says that the given value is itself the text as written; it also
        // clears what the last row left here.
        item.written = QString();
        continue;
      }
      item.written = myVBNormal().SqlNumValue(v);
      // "Null" passes with kind None; any other text must be a number literal.
      if (item.written != null && !NumberItem(item.written, &item)) return false;
    } else if (v.isEmpty() && (rules.emptyTextIsNull || kinds[i] == InsertValueKind::Date)) {
      item.written = null;
    } else {
      item.kind = ado::jet::InsertRow::Literal::Text;
      item.written = QString();
      Utf8Into(v, &item.text);
    }
  }
  return true;
}

}  // namespace

// Takes the quickest way that works: split values without statement text, then text from the
// learned head, then InsertStatement.
Statement InsertPlan::Build(const QString& TableName, const QStringList& Field,
                            const QStringList& Value, const ado::Recordset& rs,
                            const BuildRules& rules, ado::jet::InsertRow* row) {
  // Learn runs only when the present plan does not fit, so rows of one shape pay for the field
  // lookup once.
  if (Field.isEmpty() || Value.isEmpty() || (!Fits(TableName, Field, rs) && !Learn(TableName, Field, rs)))
    return InsertStatement(TableName, Field, Value, TypesOf(rs), rules, row);
  if (row) row->head = 0;
  // Must come before the values are read, since both paths below index `Value` by field without a
  // further check.
  if (Value.size() < Field.size()) {
    if (row) row->target = QString();
    return {QString(), TooFewValues()};
  }
  if (row && mSplit && SplitValues(mKinds, Value, rules, row)) {
    // Assigned only when it is not the same shared text already, which spares the assignment on
    // each further row of the plan.
    if (row->target.constData() != mTarget.constData()) row->target = mTarget;
    // Items with an empty `written` rely on these values for their text.
    row->given = Value;
    row->head = mTarget.size();
    // The statement text stays empty on purpose: the third member says that the insert is in
    // `row`, and the caller must take it from there.
    return {QString(), QString(), true};
  }
  // SplitValues may have stopped midway, so its partial items must not stay beside the text
  // statement. The head is already 0.
  if (row) {
    row->target = QString();
    row->given.clear();
    row->items.resize(0);
  }
  qsizetype length = mHead.size() + 1;
  for (qsizetype i = 0; i < Field.size(); ++i) length += Value[i].size() + 3;
  QString sql;
  sql.reserve(length);
  sql += mHead;
  // AppendInsertValue needs an item to write positions into, but nothing reads this one.
  ado::jet::InsertRow::Item scratch;
  for (qsizetype i = 0; i < Field.size(); ++i) {
    if (i > 0) sql += QLatin1Char(',');
    AppendInsertValue(sql, mKinds[i], Value[i], rules, false, &scratch);
  }
  sql += QLatin1Char(')');
  return {sql, QString()};
}

// Sets each listed field in one statement. Unlike the inserts, it tests numbers and dates first
// and writes null for what does not parse: the value "abc" for a number field a gives [a]=null.
Statement UpdateStatement(const QString& TableName, const QStringList& Field,
                          const QStringList& Value, const QString& debarMeCondition,
                          const FieldTypeLookup& types, const BuildRules& rules) {
  if (Field.isEmpty() || Value.isEmpty()) return {};
  QString sets;
  for (qsizetype i = 0; i < Field.size(); ++i) {
    QString word;
    if (!types(Field[i], &word)) return {QString(), MissingField(TableName, Field[i])};
    if (i >= Value.size()) return {QString(), TooFewValues()};
    const QString& v = Value[i];
    QString literal;
    if (word == QStringLiteral("数字")) {
      literal = vb::IsNumeric(v) ? myVBNormal().SqlNumValue(v) : QStringLiteral("null");
    } else if (word == QStringLiteral("文本")) {
      literal = v.isEmpty() && rules.emptyTextIsNull ? QStringLiteral("null") : TextLiteral(v);
    } else if (word == QStringLiteral("日期")) {
      literal = vb::IsDate(v) ? TextLiteral(v) : QStringLiteral("null");
    } else if (rules.setEveryType) {
      // Types other than number, text and date are set only under setEveryType; otherwise the
      // field is left out and keeps its stored value.
      literal = TextLiteral(v);
    } else {
      continue;
    }
    sets += QLatin1Char('[') + Field[i] + QStringLiteral("]=") + literal + QLatin1Char(',');
  }
  // Reached when every field was left out; without this the statement would have an empty set
  // list.
  if (sets.isEmpty()) return {QString(), QStringLiteral("没有可以更新的字段")};
  // Each assignment ends in a comma, so the last one is cut off.
  sets.chop(1);
  // A blank condition updates every row of the table.
  const QString condition = Blank(debarMeCondition) ? QStringLiteral("1 = 1") : debarMeCondition;
  return {QStringLiteral("update [") + TableName + QStringLiteral("] set ") + sets +
          QStringLiteral(" where ") + condition, QString()};
}

// Builds a select for records that agree with the new values in the fields of CantnEqualFeilds,
// joined by "and".
Statement EqualRecordStatement(const QString& TableName, const QStringList& Field,
                               const QStringList& Value, const QStringList& CantnEqualFeilds,
                               const QString& debarMeCondition, const FieldTypeLookup& types) {
  if (CantnEqualFeilds.isEmpty()) return {};
  QString condition;
  for (const QString& name : CantnEqualFeilds) {
    const qsizetype j = Field.indexOf(name);
    // A compared field that is not among the given ones has no value here and is passed over.
    if (j < 0) continue;
    QString word;
    if (!types(Field[j], &word)) return {QString(), MissingField(TableName, Field[j])};
    if (j >= Value.size()) return {QString(), TooFewValues()};
    const QString& v = Value[j];
    QString cmp;
    if (word == QStringLiteral("数字"))
      cmp = vb::IsNumeric(v) ? QLatin1Char('=') + myVBNormal().SqlNumValue(v) : QStringLiteral("=null");
    else if (word == QStringLiteral("文本"))
      cmp = QLatin1Char('=') + TextLiteral(v);
    else if (word == QStringLiteral("日期"))
      cmp = vb::IsDate(v) ? QStringLiteral("=#") + v + QLatin1Char('#') : QStringLiteral("=null");
    else
      continue;
    condition += QStringLiteral(" and ") + Field[j] + cmp;
  }
  if (condition.isEmpty()) return {QString(), QStringLiteral("没有可以比较的字段")};
  // Each part starts with " and ", and mid(4) drops the word with its leading space: " and a=1"
  // leaves " a=1".
  QString sql = QStringLiteral("select * from ") + TableName + QStringLiteral(" where ") +
                condition.mid(4);
  if (!Blank(debarMeCondition)) sql += QStringLiteral(" and ") + debarMeCondition;
  return {sql, QString()};
}

// Refuses a value that does not parse instead of turning it into null as UpdateStatement does. On
// false *literal is untouched.
bool KeyLiteral(const QString& word, const QString& value, QString* literal) {
  if (word == QStringLiteral("数字")) {
    if (!vb::IsNumeric(value)) return false;
    *literal = myVBNormal().SqlNumValue(value);
  } else if (word == QStringLiteral("文本")) {
    *literal = TextLiteral(value);
  } else if (word == QStringLiteral("日期")) {
    if (!vb::IsDate(value)) return false;
    *literal = QLatin1Char('#') + value + QLatin1Char('#');
  } else {
    return false;
  }
  return true;
}

// Converts a value for a field of the given type. An invalid QVariant in *out with a true result
// means null; only a date that cannot be read gives false.
bool CopiedValue(const QString& word, const QVariant& value, QVariant* out) {
  // Null is tested first, so CStr is not called for it. A value of nothing but spaces counts as
  // empty too.
  const bool empty = vb::IsNull(value) || Blank(vb::CStr(value));
  if (word == QStringLiteral("数字")) {
    *out = QVariant();
    if (empty) return true;
    switch (value.typeId()) {
      case QMetaType::Bool: case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong:
      case QMetaType::ULongLong: case QMetaType::Double: case QMetaType::Float:
      case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong:
        *out = value;  // already a number: kept at its full precision
        return true;
      default:
        break;
    }
    const QString number = myVBNormal().SqlNumValue(vb::CStr(value));
    // Text that SqlNumValue writes as Null is stored as null, not reported as a failure.
    if (number == QStringLiteral("Null")) return true;
    bool whole = false;
    // Whole numbers stay integers, the rest become doubles: "12" gives 12, "12.5" gives 12.5.
    const qlonglong n = number.toLongLong(&whole);
    *out = whole ? QVariant(n) : QVariant(number.toDouble());
    return true;
  }
  if (word == QStringLiteral("日期")) {
    *out = QVariant();
    if (empty) return true;
    bool ok = false;
    const QDateTime d = vb::CDate(value, &ok);
    if (!ok || !d.isValid()) return false;
    *out = d;
    return true;
  }
  *out = value;
  return true;
}

bool FieldTypeWord(const ado::Recordset& rs, const QString& name, QString* word) {
  // The same names that Learn refuses are refused here, so both insert paths report them as
  // missing fields.
  if (rs.IsNothing() || name.isEmpty() || name.contains(QLatin1Char(']'))) return false;
  const ado::Field f = rs.Fields(name);
  if (f.IsNothing()) return false;
  *word = DataTypeWord(f.Type());
  return true;
}

FieldTypeLookup TypesOf(const ado::Recordset& rs) {
  // Holds the recordset by reference, so the lookup must not outlive it.
  return [&rs](const QString& name, QString* word) { return FieldTypeWord(rs, name, word); };
}

ado::Recordset TableTypes::Of(const ado::Connection& connection, const QString& table,
                              const std::function<ado::Recordset()>& probe) {
  const ado::Connection::SchemaStamp stamp = connection.Schema();
  // All kept tables belong to one schema stamp; when it moves, every one is dropped, as any of
  // them may have changed.
  if (stamp != mStamp) {
    mTables.clear();
    mStamp = stamp;
  }
  // Without a known stamp a change could not be noticed, so each call probes and nothing is kept.
  if (stamp.known) {
    const auto it = mTables.constFind(table);
    if (it != mTables.constEnd()) return *it;
  }
  const ado::Recordset rs = probe();
  // A failed probe is not remembered, so the next call tries again. The caller gets a new
  // recordset in place of Nothing.
  if (rs.IsNothing()) return ado::Recordset::New();
  // A stamp that moved meanwhile keeps nothing.
  if (stamp.known && connection.Schema() == stamp) mTables.insert(table, rs);
  return rs;
}

// For example, code 202 gives 文本 with ReturnType 2 and 10 with ReturnType 3.
QVariant DataTypeInfo(qint32 TypeID, int ReturnType) {
  return Lookup(DataTypeRows(), TypeID, ReturnType);
}

// Has its own set of codes, not to be mixed with those of DataTypeInfo: 21 is a point here but a
// number there.
QVariant MoTypeInfo(qint32 TypeID, int ReturnType) {
  static const QVector<TypeRow> rows = {
      {0, QStringLiteral("未定"), QStringLiteral("None")},
      {3, QStringLiteral("长整数"), QStringLiteral("Long")},
      {5, QStringLiteral("双精度"), QStringLiteral("Double")},
      {7, QStringLiteral("日期"), QStringLiteral("Date")},
      {8, QStringLiteral("文本"), QStringLiteral("String")},
      {11, QStringLiteral("Bool"), QStringLiteral("Boolean")},
      {21, QStringLiteral("点"), QStringLiteral("Point")},
      {22, QStringLiteral("线"), QStringLiteral("Line")},
      {23, QStringLiteral("面"), QStringLiteral("Polygon")},
      {24, QStringLiteral("点集合"), QStringLiteral("Points collection")},
  };
  return Lookup(rows, TypeID, ReturnType);
}

QString TextLiteral(const QString& value) {
  QString out;
  out.reserve(value.size() + 2);
  ado::jet::AppendTextLiteral(out, value);
  return out;
}

// An empty string is blank too, while a tab or a line break is not.
bool Blank(const QString& s) {
  for (const QChar c : s)
    if (c != u' ') return false;  // vb::Trim takes spaces only
  return true;
}

QString MissingField(const QString& table, const QString& field) {
  return QStringLiteral("表[") + table + QStringLiteral("]中没有字段[") + field + QStringLiteral("]");
}

// Without Prompt the text is dropped here, and the caller has only the Statement's error to go by.
void ShowError(bool Prompt, const QString& text) {
  if (Prompt) vb::MsgBox(text, vb::vbCritical, QStringLiteral("错误信息"));
}

}  // namespace records
