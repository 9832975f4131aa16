// The search expression: which records an expression finds on a small table
// of patches, syntax errors, binding to field names, the plain-equality form
// a layer answers from an index, and mutated texts that must never crash.

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <random>
#include <set>

#include "platform/mo/Expression.h"

using namespace mo;

namespace {

// The order is the contract here: Bind turns a name into its index in this list, and Found hands
// that index straight to a row of kRows. A column moved here must move in each row too, and the
// indexes written out in the equality cases (林班 is 2) must follow.
const QStringList kFields = {"图斑编号", "面积", "林班", "树种", "开始日期"};

// Record numbers are the row index + 1. Row 3 has no 树种, row 2 no date.
const std::vector<QVariantList> kRows = {
    {"150101001", 12.5, "05", "落叶松", QDate(2020, 5, 1)},
    {"150101002", 3.0, "12", "樟子松", QVariant()},
    {"150101010", 10, "x1", QVariant(), QDate(2019, 1, 1)},
    {"O'Neil", 0.0, "5", "白桦", QDate(2021, 12, 31)},
};

// Scans the table the slow way, asking the expression about one record after another, so its
// result is the yardstick for the faster equality form below. The callback looks the cell up by
// bound field index; QVariantList::value gives an invalid QVariant for an index outside the row,
// which reads as NULL.
std::set<qint64> Found(const Expression& e) {
  std::set<qint64> ids;
  for (size_t r = 0; r < kRows.size(); ++r) {
    const auto value = [&](int f) { return kRows[r].value(f); };
    // The record number travels beside the callback, because featureid is no column of kRows; it
    // starts at 1 here.
    if (e.Matches(value, qint64(r) + 1)) ids.insert(qint64(r) + 1);
  }
  return ids;
}

// EXPECT is used because ASSERT needs a function that returns void. After a failure the expression
// is still returned, so the caller's own comparison fails as well and shows the text.
Expression Bound(const QString& text) {
  QString error;
  Expression e = Expression::Parse(text, &error);
  EXPECT_TRUE(e.IsValid()) << text.toStdString() << ": " << error.toStdString();
  EXPECT_TRUE(e.Bind(kFields, &error)) << text.toStdString() << ": " << error.toStdString();
  return e;
}

}  // namespace

// Each text is parsed, bound and run over kRows, and the whole set of record numbers is compared,
// so a record too many fails just as one too few does. An empty or blank text is a valid
// expression that selects all four rows.
TEST(ExpressionSearch, FindsTheRecordsThatTheRulesOfTheLanguageSelect) {
  struct Case {
    const char* text;
    std::set<qint64> ids;
  };
  // How a literal is written decides the comparison. 林班 = 5 compares numbers, so "05" and "5" both
  // match (1 and 4) and "x1" does not; 林班 = '5' compares text and finds only 4. For '%0_' the last
  // character but one must be 0: 150101001 and 150101002 fit, 150101010 ends in 10 and does not,
  // so not like gives 3 and 4.
  const Case cases[] = {
      {"", {1, 2, 3, 4}},
      {"   ", {1, 2, 3, 4}},
      // The forms the system writes.
      {"featureid=2", {2}},
      {"featureid<>2", {1, 3, 4}},
      {"featureid=1 or featureid=3 or featureid=99", {1, 3}},
      {"图斑编号='150101002'", {2}},
      {"图斑编号='150101001' or 图斑编号='150101010'", {1, 3}},
      {"图斑编号 Like '%15%' or 面积>=10", {1, 2, 3}},
      {"图斑编号 not like '%0_'", {3, 4}},
      // Like: % any run, _ one character, case kept.
      {"[图斑编号] like '1501010%'", {1, 2, 3}},
      {"图斑编号 like '15010100_'", {1, 2}},
      {"图斑编号 like 'o%'", {}},
      {"面积 like '12.%'", {1}},
      // Numbers, and text that is a number compared with a number.
      {"面积 < 3.5 and 面积 > 0", {2}},
      {"面积 <> 0", {1, 2, 3}},
      {"面积 = '3'", {2}},
      {"林班 = 5", {1, 4}},
      {"林班 > 4", {1, 2, 4}},
      {"林班 = '5'", {4}},
      {"面积 >= -1e1", {1, 2, 3, 4}},
      // Text compares exactly and in code order.
      {"图斑编号 > '150101002'", {3, 4}},
      {"图斑编号 = 'O''Neil'", {4}},
      // NULL: every comparison with it is false, not reverses that.
      {"树种 = '落叶松' or 树种 <> '落叶松'", {1, 2, 4}},
      {"not 树种 = '落叶松'", {2, 3, 4}},
      {"树种 like '%'", {1, 2, 4}},
      {"树种 is null", {3}},
      {"树种 IS NOT NULL", {1, 2, 4}},
      {"树种 = null", {}},
      // not binds tightest, then and, then or.
      {"featureid=1 or featureid=2 and 面积>100", {1}},
      {"(featureid=1 or featureid=2) and 面积>100", {}},
      {"not featureid=1 and not featureid=2", {3, 4}},
      {"not (featureid=1 or featureid=2)", {3, 4}},
      // Names and keywords without regard to case; a literal on the left.
      {"FEATUREID=3 OR FeatureId=4", {3, 4}},
      {"[面积]>=10 AND NOT featureid=1", {3}},
      {"10 <= 面积", {1, 3}},
      // Dates against text that reads as a date, or a #date#.
      {"开始日期 >= '2020-1-1'", {1, 4}},
      {"开始日期 < #2020/01/01#", {3}},
      {"开始日期 = 'soon'", {}},
  };
  for (const Case& c : cases) {
    const Expression e = Bound(QString::fromUtf8(c.text));
    EXPECT_EQ(Found(e), c.ids) << c.text;
  }
}

// The failure has to show in all the ways a caller may look for it: IsValid, the error handed
// back, Error() on the object, a refused Bind, and a search that finds no record. An invalid
// expression must not behave like the empty one, which finds all of them.
TEST(ExpressionSearch, ASyntaxErrorGivesAnInvalidExpressionThatFindsNothing) {
  const char* const texts[] = {
      "图斑编号=",          "图斑编号='abc",        "(featureid=1",      "featureid=1)",
      "featureid 1",        "and featureid=1",       "featureid=1 or",    "[图斑编号=1",
      "[]=1",               "图斑编号 not = '1'",    "树种 is 1",         "featureid=--1",
      "1..2 = 面积",        "开始日期 = #2020-13-45#", "面积 = -1x",        "featureid=1 or or featureid=2",
      "面积 => 1",          "()",                    "not",               "'a' 'b'",
  };
  for (const char* t : texts) {
    QString error;
    Expression e = Expression::Parse(QString::fromUtf8(t), &error);
    EXPECT_FALSE(e.IsValid()) << t;
    EXPECT_FALSE(error.isEmpty()) << t;
    EXPECT_EQ(e.Error(), error) << t;
    EXPECT_FALSE(e.Bind(kFields)) << t;
    EXPECT_TRUE(Found(e).empty()) << t;
  }
  // Nesting too deep for the stack is refused, not followed.
  for (const QString& deep : {QString(100000, u'(') + "featureid=1",
                              QString("not ").repeated(100000) + "featureid=1"}) {
    EXPECT_FALSE(Expression::Parse(deep).IsValid());
  }
  // The other side of the depth limit: 150 balanced brackets must still parse, so a change to the
  // limit has to keep it above that while still refusing 100000.
  EXPECT_TRUE(Expression::Parse(QString(150, u'(') + "featureid=1" + QString(150, u')')).IsValid());
}

// Follows one expression through its states: parsed but unbound, unbound still after a failed
// Bind, then bound. The callback and record number given to the unbound expression would satisfy
// both halves of the condition, so only the missing binding can make Matches false.
TEST(ExpressionSearch, BindingResolvesNamesWithoutCaseAndRefusesUnknownOnes) {
  Expression e = Expression::Parse("ID = 5 and featureid = 2");
  ASSERT_TRUE(e.IsValid());
  EXPECT_FALSE(e.IsBound());
  EXPECT_FALSE(e.Matches([](int) { return QVariant(5); }, 2));  // unbound finds nothing

  QString error;
  EXPECT_FALSE(e.Bind({"名称", "Area"}, &error));
  EXPECT_TRUE(error.contains("ID"));
  // A failed Bind must not leave the expression half bound: ID was not resolved, so it goes on
  // finding nothing although featureid alone would match.
  EXPECT_FALSE(e.Matches([](int) { return QVariant(5); }, 2));

  ASSERT_TRUE(e.Bind({"名称", "id"}, &error));
  // Starts at a number that is no index of the bound list, so the check for 1 proves that the
  // callback was really asked, and for "id", the second name, found despite the different case.
  int asked = -9;
  EXPECT_TRUE(e.Matches([&](int f) { asked = f; return QVariant(5); }, 2));
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(e.Matches([](int) { return QVariant(5); }, 3));

  // A bare name may begin with digits.
  Expression digits = Expression::Parse("2010年面积 > 1");
  ASSERT_TRUE(digits.Bind({"2010年面积"}));
  EXPECT_TRUE(digits.Matches([](int) { return QVariant(2.5); }, 1));

  // featureid is the record number even unbound, and even beside a real field of that name.
  Expression byId = Expression::Parse("[FeatureID] = 7");
  // With featureid as its only name there is nothing to resolve, so Parse already yields a bound
  // expression. The null callback in the next check shows that no field value is fetched for it.
  EXPECT_TRUE(byId.IsBound());
  EXPECT_TRUE(byId.Matches(nullptr, 7));
  ASSERT_TRUE(byId.Bind({"featureid"}));
  // The callback would answer 7 for the real field, yet the record number 8 decides, so binding
  // must not let a column called featureid take over the name.
  EXPECT_FALSE(byId.Matches([](int) { return QVariant(7); }, 8));
}

// PlainEquality accepts one = or a chain of them joined by or, all on the same field and against
// literals. The values come in order of first appearance with repeats dropped: three terms naming
// 150101001, O'Neil and 150101001 again give two values. Number literals come back as doubles.
// And, not, another operator, a second field or null gives no result.
TEST(ExpressionEquality, APlainEqualityOnOneFieldNamesTheFieldAndItsValues) {
  struct Case {
    const char* text;
    const char* field;  // nullptr: not a plain equality
    int index;
    QVariantList values;
  };
  const Case cases[] = {
      {"图斑编号='150101001'", "图斑编号", 0, {"150101001"}},
      {"图斑编号='150101001' or 图斑编号='O''Neil' or [图斑编号]='150101001'", "图斑编号", 0,
       {"150101001", "O'Neil"}},
      {"'150101002' = 图斑编号", "图斑编号", 0, {"150101002"}},
      {"featureid=1 or (featureid=3 or FEATUREID=4)", "featureid", Expression::kFeatureId,
       {1.0, 3.0, 4.0}},
      {"林班 = 5", "林班", 2, {5.0}},
      {"图斑编号='1' or 面积=1", nullptr, 0, {}},
      {"图斑编号='1' and featureid=1", nullptr, 0, {}},
      {"图斑编号<>'1'", nullptr, 0, {}},
      {"图斑编号 like '1'", nullptr, 0, {}},
      {"not 图斑编号='1'", nullptr, 0, {}},
      {"图斑编号=面积", nullptr, 0, {}},
      {"图斑编号=null", nullptr, 0, {}},
      {"", nullptr, 0, {}},
  };
  for (const Case& c : cases) {
    const Expression e = Bound(QString::fromUtf8(c.text));
    const auto eq = e.PlainEquality();
    if (!c.field) {
      EXPECT_FALSE(eq.has_value()) << c.text;
      continue;
    }
    ASSERT_TRUE(eq.has_value()) << c.text;
    // The spelling of the name is left open, since one chain may write it both as featureid and as
    // FEATUREID.
    EXPECT_EQ(eq->fieldName.compare(QString::fromUtf8(c.field), Qt::CaseInsensitive), 0) << c.text;
    EXPECT_EQ(eq->field, c.index) << c.text;
    EXPECT_EQ(eq->values, c.values) << c.text;
    // An index lookup with Equal finds what a scan finds.
    std::set<qint64> viaIndex;
    // Rebuilds the result from the field and values alone, as an index lookup would. For 林班 = 5
    // the value is 5.0, and Equal must accept both "05" and "5" to reach the 1 and 4 that the scan
    // finds.
    for (size_t r = 0; r < kRows.size(); ++r) {
      const QVariant v = eq->field == Expression::kFeatureId ? QVariant(qint64(r) + 1)
                                                             : kRows[r].value(eq->field);
      for (const QVariant& want : eq->values)
        if (Expression::Equal(v, want)) viaIndex.insert(qint64(r) + 1);
    }
    EXPECT_EQ(viaIndex, Found(e)) << c.text;
  }
}

// Damages well-formed seeds instead of building random text, so that many results still parse and
// reach evaluation. Checked on the way: a text is valid exactly when no error is given, an invalid
// one finds nothing, and the equality form selects the same records as Matches.
TEST(ExpressionFuzz, MutatedTextsNeverCrashAndKeepTheirInvariants) {
  const QStringList seeds = {
      "featureid=12 or featureid=13",
      "图斑编号='150101001' or 图斑编号='O''Neil'",
      "图斑编号 Like '%15%' or 面积>=10 and not (林班 <> 5)",
      "[树种] is not null and 开始日期 < #2020-01-01#",
      "面积 not like '1_.%' or 林班 >= -1.5e2",
  };
  const QString alphabet = QString::fromUtf8("'[]()#%_=<>!-+.e0123456789 aAnNdDoOrRtTlLiIkKsS图斑编号面积");
  const QStringList words = {" and ", " or ", " not ", " like ", " is ", " null ", "''", "featureid"};
  std::mt19937 rng(20240606u);
  // Gives a number from 0 to n - 1. The floor of 1 matters when removals have emptied the text: n
  // is then 0, and the remainder would be a division by zero.
  auto pick = [&](qsizetype n) { return qsizetype(rng() % quint32(std::max<qsizetype>(n, 1))); };

  int valid = 0;
  for (int i = 0; i < 20000; ++i) {
    QString t = seeds[pick(seeds.size())];
    const int edits = 1 + int(pick(4));
    for (int k = 0; k < edits; ++k) {
      // The position may equal the length, which lets an insertion append. Replacing a character
      // has no target there, hence the bounds check in the default branch.
      const qsizetype at = pick(t.size() + 1);
      switch (pick(5)) {
        case 0: t.insert(at, alphabet[pick(alphabet.size())]); break;
        case 1: t.remove(at, 1 + pick(4)); break;
        case 2: t.insert(at, words[pick(words.size())]); break;
        case 3: t.insert(at, t.mid(pick(t.size()), pick(12))); break;
        default:
          if (at < t.size()) t[at] = alphabet[pick(alphabet.size())];
      }
    }
    QString error;
    Expression e = Expression::Parse(t, &error);
    ASSERT_EQ(e.IsValid(), error.isEmpty()) << t.toStdString();
    if (!e.IsValid()) {
      ASSERT_TRUE(Found(e).empty()) << t.toStdString();
      continue;
    }
    ++valid;
    // An edit inside a name makes it unknown to kFields, so a refused Bind is an ordinary outcome
    // here. Such a text already counts as valid, because it parsed.
    if (!e.Bind(kFields)) continue;
    const std::set<qint64> found = Found(e);
    if (const auto eq = e.PlainEquality()) {
      for (qint64 id = 1; id <= qint64(kRows.size()); ++id) {
        const QVariant v = eq->field == Expression::kFeatureId ? QVariant(id)
                                                               : kRows[size_t(id - 1)].value(eq->field);
        bool any = false;
        for (const QVariant& want : eq->values) any = any || Expression::Equal(v, want);
        ASSERT_EQ(any, found.count(id) == 1) << t.toStdString();
      }
    }
  }
  EXPECT_GT(valid, 1000);  // the mutations still reach the evaluator
}

// Literal values must never appear in the SQL text; they leave as ? with their values in params,
// in the order of the marks. That is why the quote and the drop table in one case stay plain data.
TEST(ExpressionSql, LiteralsBecomeParametersAndFieldsTheCallersColumns) {
  // The two lists are parallel: a name bound to index i is written as columns[i], so the caller
  // decides the quoting and both must keep the same order.
  const QStringList names = {"林户.户号", "小班.户号", "面积"};
  const QStringList columns = {"[林户].[户号]", "[小班].[户号]", "[面积]"};
  // coalesce(..., 0) turns a comparison with NULL into false before not can act on it, which keeps
  // SQL in step with Matches; is null needs no wrapping, as it never yields NULL. Params are
  // typed: 5 arrives as qint64, 2.5 as a double, a #date# as a QDateTime at midnight.
  struct Case {
    const char* text;
    const char* sql;
    QVariantList params;
  } cases[] = {
      {"林户.户号 = 小班.户号 and 面积 > 2.5", "(coalesce([林户].[户号] = [小班].[户号], 0) and coalesce([面积] > ?, 0))",
       {2.5}},
      {"[林户].[户号] = 'O''Neil; drop table x'", "coalesce([林户].[户号] = ?, 0)", {"O'Neil; drop table x"}},
      {"not (面积 = 5 or 面积 is null)", "not ((coalesce([面积] = ?, 0) or ([面积] is null)))", {qint64(5)}},
      {"林户.户号 like '%1%'", "coalesce([林户].[户号] like ?, 0)", {"%1%"}},
      {"面积 >= #2020-05-01#", "coalesce([面积] >= ?, 0)", {QDateTime(QDate(2020, 5, 1), QTime(0, 0))}},
      {"", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Expression e = Expression::Parse(QString::fromUtf8(c.text));
    ASSERT_TRUE(e.Bind(names));
    QString sql;
    QVariantList params;
    // An empty expression also succeeds, with empty SQL and no parameters, so a true result does
    // not mean there is a condition to put after where.
    ASSERT_TRUE(e.ToSql(columns, &sql, &params));
    EXPECT_EQ(sql, QString::fromUtf8(c.sql));
    EXPECT_EQ(params, c.params);
  }
  // Unbound, invalid or naming featureid: no SQL.
  QString sql;
  QVariantList params;
  EXPECT_FALSE(Expression::Parse("面积 > 1").ToSql(columns, &sql, &params));
  EXPECT_FALSE(Expression::Parse("面积 > ").ToSql(columns, &sql, &params));
  // This one is bound from the start, as it names only featureid, and is refused all the same: the
  // record number has no entry in columns. The last check shows that none of the three refusals
  // wrote to sql.
  Expression id = Expression::Parse("featureid = 1");
  EXPECT_FALSE(id.ToSql(columns, &sql, &params));
  EXPECT_TRUE(sql.isEmpty());
}
