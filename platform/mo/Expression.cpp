/*
 * Turns the text of a condition into a flat list of nodes that refer to each other by index, then
 * tests records against it or writes it as SQL with parameters. Parse builds the nodes through the
 * recursive Parser; Bind turns field names into column indexes and has to come before Matches and
 * ToSql when the text names a field other than featureid. Matches walks the nodes from mRoot
 * through Eval, and ToSql does the same through SqlOf. Both use two-valued logic, in which a
 * comparison with null is simply false. A blank text has no root and accepts every record.
 */
#include "platform/mo/Expression.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <cmath>

namespace mo {

namespace {

// Deeper nesting of parentheses and not is refused, so a hostile text
// cannot exhaust the stack of the parser or of the evaluation.
constexpr int kMaxDepth = 200;

// Surrogates are let in because a character beyond 16 bits is stored as two QChars, and neither
// half counts as a letter alone; without this such a name would break off in the middle.
bool IsNameChar(QChar c) {
  return c.isLetterOrNumber() || c == u'_' || c.isSurrogate();
}

// The kinds Order chooses its comparison by. All integer and floating types fall together as
// Number, so the width of a column's type does not matter.
enum class Type { Null, Text, Number, Logical, Date, Other };

Type TypeOf(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return Type::Null;
  switch (v.typeId()) {
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QChar:
      return Type::Text;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
      return Type::Number;
    case QMetaType::Bool:
      return Type::Logical;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
      return Type::Date;
    default:
      return Type::Other;
  }
}

// Reads with the C locale, so "12.5" means the same whatever the user's decimal sign. Empty text
// gives nothing, and so do "inf" and "nan", which would upset the ordering.
std::optional<double> NumberOfText(const QString& s) {
  bool ok = false;
  const double d = QLocale::c().toDouble(s.trimmed(), &ok);
  if (!ok || !std::isfinite(d)) return std::nullopt;
  return d;
}

// Brings dates, date-times and text to one scale: a date without a time counts as midnight, so it
// can be compared with a date-time.
std::optional<QDateTime> DateOf(const QVariant& v) {
  if (v.typeId() == QMetaType::QDate) {
    const QDate d = v.toDate();
    if (d.isValid()) return QDateTime(d, QTime(0, 0));
    return std::nullopt;
  }
  if (v.typeId() == QMetaType::QDateTime) {
    const QDateTime d = v.toDateTime();
    if (d.isValid()) return d;
    return std::nullopt;
  }
  const QString s = v.toString().trimmed();
  // A format has to fit the whole text, so "2010-3-5 8:30" fails the first and is read by the
  // second. Single M, d, H and m take one or two digits.
  static const char* const kFormats[] = {"yyyy-M-d H:m:s", "yyyy-M-d H:m", "yyyy-M-d",
                                         "yyyy/M/d H:m:s", "yyyy/M/d H:m", "yyyy/M/d"};
  for (const char* f : kFormats) {
    const QDateTime d = QDateTime::fromString(s, QString::fromLatin1(f));
    if (d.isValid()) return d;
  }
  return std::nullopt;
}

// -1, 0, 1, or nothing when the two values cannot be compared.
std::optional<int> Order(const QVariant& a, const QVariant& b) {
  const Type ta = TypeOf(a), tb = TypeOf(b);
  if (ta == Type::Null || tb == Type::Null) return std::nullopt;
  auto sign = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
  if (ta == Type::Number && tb == Type::Number) return sign(a.toDouble(), b.toDouble());
  // A number beside a text compares as numbers: '10' against 9 gives 1, though as text "10" comes
  // before "9". Text that is no number gives nothing.
  if ((ta == Type::Text && tb == Type::Number) || (ta == Type::Number && tb == Type::Text)) {
    const auto x = ta == Type::Text ? NumberOfText(a.toString()) : a.toDouble();
    const auto y = tb == Type::Text ? NumberOfText(b.toString()) : b.toDouble();
    if (!x || !y) return std::nullopt;
    return sign(*x, *y);
  }
  // Any number but 0 counts as true, so true = 5 holds. Text and dates have no truth value and
  // give nothing.
  if (ta == Type::Logical || tb == Type::Logical) {
    auto truth = [](const QVariant& v, Type t) -> std::optional<bool> {
      if (t == Type::Logical) return v.toBool();
      if (t == Type::Number) return v.toDouble() != 0;
      return std::nullopt;
    };
    const auto x = truth(a, ta), y = truth(b, tb);
    if (!x || !y) return std::nullopt;
    return sign(int(*x), int(*y));
  }
  // Text beside a date must itself read as a date: '2010-3-5' against 8:00 on that day gives -1,
  // being midnight.
  if (ta == Type::Date || tb == Type::Date) {
    if (ta == Type::Number || tb == Type::Number) return std::nullopt;
    const auto x = DateOf(a), y = DateOf(b);
    if (!x || !y) return std::nullopt;
    return sign(*x, *y);
  }
  // Case counts here, unlike in field names and keywords. The result of compare can be any
  // positive or negative number, so it is reduced to its sign.
  const int c = QString::compare(a.toString(), b.toString(), Qt::CaseSensitive);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// % any run of characters, _ exactly one. Backtracks only to the last %, so
// the cost is bounded by the product of the lengths.
bool LikeMatch(const QString& text, const QString& pattern) {
  // starP is the last % met and starT where the text after its run begins. The run starts empty
  // and grows by one at each mismatch: for "abcb" like "%b", the b at index 1 matches, c does not
  // fit the ended pattern, and the scan resumes at index 2 until the last b ends both.
  qsizetype t = 0, p = 0, starP = -1, starT = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == u'%') {
      starP = p++;
      starT = t;
    } else if (p < pattern.size() && (pattern[p] == u'_' || pattern[p] == text[t])) {
      ++p;
      ++t;
    } else if (starP >= 0) {
      p = starP + 1;
      t = ++starT;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'%') ++p;
  // With the text used up, only trailing % can still match; a leftover _ fails, so "ab" does not
  // match "ab_".
  return p == pattern.size();
}

// A double is written with the fewest digits that read back as the same value, so 5.0 is matched
// as "5" and 0.1 as "0.1".
QString TextForLike(const QVariant& v) {
  if (TypeOf(v) == Type::Number && v.typeId() == QMetaType::Double)
    return QLocale::c().toString(v.toDouble(), 'g', QLocale::FloatingPointShortest);
  return v.toString();
}

}  // namespace

// ---------------------------------------------------------------------------

class Expression::Parser {
 public:
  Parser(const QString& text, Expression* e) : mS(text), mE(e) {}

  // The Parse functions that yield nodes return an index, or -1 once Fail has set the message, so
  // callers just pass -1 on. Text left after a complete condition, such as a stray ")", is an
  // error too.
  bool Run() {
    Skip();
    if (mPos >= mS.size()) return true;  // blank: the empty expression
    const int root = ParseOr(0);
    if (root < 0) return false;
    Skip();
    if (mPos < mS.size()) return Fail(QStringLiteral("多余的内容"));
    mE->mRoot = root;
    return true;
  }

 private:
  void Skip() {
    while (mPos < mS.size() && mS[mPos].isSpace()) ++mPos;
  }

  // The first message stands. The position counts from 1 and comes from mPos, which the operand
  // readers leave at the start of an unclosed text, date or bracket, so the message points to
  // where it opened.
  bool Fail(const QString& what) {
    if (mE->mError.isEmpty())
      mE->mError = QStringLiteral("表达式错误（第%1个字符）：%2").arg(mPos + 1).arg(what);
    return false;
  }

  // A bare word at the current position, without consuming it.
  QString PeekWord() {
    // Blanks are passed for good even when the word is then refused; only the word itself stays
    // unread.
    Skip();
    qsizetype i = mPos;
    while (i < mS.size() && IsNameChar(mS[i])) ++i;
    return mS.mid(mPos, i - mPos);
  }

  // Compares the whole word, so a field called "order" is not taken for "or". A refused word stays
  // in place for the next keyword to be tried.
  bool AcceptKeyword(const char* kw) {
    const QString w = PeekWord();
    if (w.isEmpty() || w.compare(QLatin1String(kw), Qt::CaseInsensitive) != 0) return false;
    mPos += w.size();
    return true;
  }

  // Returns an index because push_back may move the nodes in memory. Children are added before
  // their parent, so the indexes also hold in the copy Bind makes.
  int Add(Node n) {
    mE->mNodes.push_back(std::move(n));
    return int(mE->mNodes.size()) - 1;
  }

  // Binds loosest, as its operands are whole and-chains. For "a = 1 or b = 2 and c = 3" the
  // comparisons become nodes 0, 1 and 2, the and node 3 (of 1 and 2), and the or node 4 (of 0 and
  // 3), which is the root. A chain of one adds no node.
  int ParseOr(int depth) {
    Node n;
    n.kind = Kind::Or;
    int first = ParseAnd(depth);
    if (first < 0) return -1;
    n.children.push_back(first);
    while (AcceptKeyword("or")) {
      const int c = ParseAnd(depth);
      if (c < 0) return -1;
      n.children.push_back(c);
    }
    return n.children.size() == 1 ? first : Add(std::move(n));
  }

  int ParseAnd(int depth) {
    Node n;
    n.kind = Kind::And;
    int first = ParseUnary(depth);
    if (first < 0) return -1;
    n.children.push_back(first);
    while (AcceptKeyword("and")) {
      const int c = ParseUnary(depth);
      if (c < 0) return -1;
      n.children.push_back(c);
    }
    return n.children.size() == 1 ? first : Add(std::move(n));
  }

  // Only not and parentheses raise the depth; long chains of and/or stay level. With kMaxDepth at
  // 200, 199 nested parentheses pass and the 200th fails. The operand of not is again a unary, so
  // "not a = 1 and b = 2" negates just the first comparison.
  int ParseUnary(int depth) {
    if (depth >= kMaxDepth) return Fail(QStringLiteral("嵌套过深")), -1;
    if (AcceptKeyword("not")) {
      const int c = ParseUnary(depth + 1);
      if (c < 0) return -1;
      Node n;
      n.kind = Kind::Not;
      n.children.push_back(c);
      return Add(std::move(n));
    }
    Skip();
    // Parentheses group conditions, not values: "(a) = 1" fails, because a condition must be
    // complete before the ")".
    if (mPos < mS.size() && mS[mPos] == u'(') {
      ++mPos;
      const int c = ParseOr(depth + 1);
      if (c < 0) return -1;
      Skip();
      if (mPos >= mS.size() || mS[mPos] != u')') return Fail(QStringLiteral("缺少“)”")), -1;
      ++mPos;
      return c;
    }
    return ParsePredicate();
  }

  int ParsePredicate() {
    Node n;
    if (!ParseOperand(&n.left)) return -1;
    Skip();
    if (AcceptKeyword("is")) {
      const bool negate = AcceptKeyword("not");
      if (!AcceptKeyword("null")) return Fail(QStringLiteral("“is”后应为“null”")), -1;
      n.kind = Kind::IsNull;
      return negate ? Wrap(Add(std::move(n))) : Add(std::move(n));
    }
    // A not after the operand can only belong to like. It is taken before like is tried, so a
    // missing like has to be reported below.
    const bool notLike = AcceptKeyword("not");
    if (AcceptKeyword("like")) {
      if (!ParseOperand(&n.right)) return -1;
      n.kind = Kind::Like;
      return notLike ? Wrap(Add(std::move(n))) : Add(std::move(n));
    }
    if (notLike) return Fail(QStringLiteral("“not”后应为“like”")), -1;
    if (!ParseCompareOp(&n.op)) return Fail(QStringLiteral("应为比较运算符")), -1;
    if (!ParseOperand(&n.right)) return -1;
    n.kind = Kind::Compare;
    return Add(std::move(n));
  }

  // Negation is a node of its own, so "a not like 'x%'" holds where a is null: the inner Like is
  // false there and Not turns it round. "a <> 'x'" does not hold for null.
  int Wrap(int child) {
    Node n;
    n.kind = Kind::Not;
    n.children.push_back(child);
    return Add(std::move(n));
  }

  bool ParseCompareOp(Op* op) {
    Skip();
    const QStringView rest = QStringView(mS).mid(mPos);
    struct Sym {
      const char16_t* text;
      Op op;
    };
    // The two-character signs must come first; otherwise "<=" would be read as "<" and its "="
    // would be left to spoil the operand.
    static const Sym kSyms[] = {{u"<>", Op::Ne}, {u"!=", Op::Ne}, {u"<=", Op::Le},
                                {u">=", Op::Ge}, {u"=", Op::Eq},  {u"<", Op::Lt},
                                {u">", Op::Gt}};
    for (const Sym& s : kSyms) {
      const QStringView t(s.text);
      if (rest.startsWith(t)) {
        mPos += t.size();
        *op = s.op;
        return true;
      }
    }
    return false;
  }

  bool ParseOperand(Operand* o) {
    Skip();
    if (mPos >= mS.size()) return Fail(QStringLiteral("表达式不完整"));
    const QChar c = mS[mPos];
    if (c == u'\'') {
      QString text;
      for (qsizetype i = mPos + 1; i < mS.size(); ++i) {
        // Two quotes in a row stand for one in the text, and a single one ends it: 'it''s' gives
        // it's.
        if (mS[i] != u'\'') {
          text += mS[i];
        } else if (i + 1 < mS.size() && mS[i + 1] == u'\'') {
          text += u'\'';
          ++i;
        } else {
          mPos = i + 1;
          o->literal = text;
          return true;
        }
      }
      return Fail(QStringLiteral("文本缺少结尾的引号"));
    }
    if (c == u'#') {
      // The literal is checked while parsing, so an impossible date is an error of the text and
      // not a comparison that silently fails later.
      const qsizetype end = mS.indexOf(u'#', mPos + 1);
      if (end < 0) return Fail(QStringLiteral("日期缺少结尾的“#”"));
      const auto d = DateOf(mS.mid(mPos + 1, end - mPos - 1));
      if (!d) return Fail(QStringLiteral("日期无效"));
      o->literal = *d;
      mPos = end + 1;
      return true;
    }
    if (c == u'[') {
      const qsizetype end = mS.indexOf(u']', mPos + 1);
      if (end < 0) return Fail(QStringLiteral("字段名缺少“]”"));
      QString name = mS.mid(mPos + 1, end - mPos - 1).trimmed();
      if (name.isEmpty()) return Fail(QStringLiteral("字段名为空"));
      mPos = end + 1;
      if (!Qualify(&name)) return false;
      SetField(o, name);
      return true;
    }
    // A digit does not settle that this is a number; ParseNumber may still make a field of it.
    if (c == u'-' || c == u'+' || c == u'.' || (c >= u'0' && c <= u'9')) return ParseNumber(o);
    const QString w = PeekWord();
    if (w.isEmpty()) return Fail(QStringLiteral("应为字段名或值"));
    // These words are refused as bare operands so that "a = and b = 1" is reported here. Fields
    // with such names, or named null, true or false, can still be written in brackets.
    static const char* const kReserved[] = {"and", "or", "not", "like", "is"};
    for (const char* r : kReserved)
      if (w.compare(QLatin1String(r), Qt::CaseInsensitive) == 0)
        return Fail(QStringLiteral("应为字段名或值"));
    mPos += w.size();
    if (w.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0) {
      // A null literal never satisfies a comparison, so "a = null" matches nothing; "a is null" is
      // the way to ask.
      o->literal = QVariant();
    } else if (w.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
      o->literal = true;
    } else if (w.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
      o->literal = false;
    } else {
      QString name = w;
      if (!Qualify(&name)) return false;
      SetField(o, name);
    }
    return true;
  }

  // A field of a named table: "表.字段" or "[表].[字段]" is the one name
  // "表.字段" (as the columns of a join are named).
  bool Qualify(QString* name) {
    // Only a dot directly after the name joins a second part. A dot followed by anything but a
    // name or "[" is left unread, and the parser then reports it as an error.
    if (mPos + 1 >= mS.size() || mS[mPos] != u'.') return true;
    const QChar next = mS[mPos + 1];
    if (next == u'[') {
      const qsizetype end = mS.indexOf(u']', mPos + 2);
      if (end < 0) return Fail(QStringLiteral("字段名缺少“]”"));
      const QString part = mS.mid(mPos + 2, end - mPos - 2).trimmed();
      if (part.isEmpty()) return Fail(QStringLiteral("字段名为空"));
      *name += u'.' + part;
      mPos = end + 1;
      return true;
    }
    if (!IsNameChar(next)) return true;
    qsizetype i = mPos + 1;
    while (i < mS.size() && IsNameChar(mS[i])) ++i;
    *name += u'.' + mS.mid(mPos + 1, i - mPos - 1);
    mPos = i;
    return true;
  }

  // featureid needs no binding: it is always the record number.
  void SetField(Operand* o, const QString& name) {
    o->isField = true;
    o->name = name;
    if (name.compare(QLatin1String("featureid"), Qt::CaseInsensitive) == 0)
      o->field = kFeatureId;
    else
      mE->mHasFields = true;
  }

  bool ParseNumber(Operand* o) {
    qsizetype i = mPos;
    bool negative = false;
    // The sign is kept apart from the digits, so "- 5" with a blank is also -5.
    if (mS[i] == u'-' || mS[i] == u'+') {
      negative = mS[i] == u'-';
      ++i;
      while (i < mS.size() && mS[i].isSpace()) ++i;
    }
    const qsizetype start = i;
    auto digits = [&] {
      const qsizetype s = i;
      while (i < mS.size() && mS[i] >= u'0' && mS[i] <= u'9') ++i;
      return i - s;
    };
    qsizetype count = digits();
    if (i < mS.size() && mS[i] == u'.') {
      ++i;
      count += digits();
    }
    if (count == 0) return Fail(QStringLiteral("数字无效"));
    // The exponent is taken only when digits follow: "1e5" is 100000, while in "1e" the e is left
    // over and the whole word becomes a field name below.
    if (i < mS.size() && (mS[i] == u'e' || mS[i] == u'E')) {
      qsizetype j = i + 1;
      if (j < mS.size() && (mS[j] == u'+' || mS[j] == u'-')) ++j;
      const qsizetype k = j;
      while (j < mS.size() && mS[j] >= u'0' && mS[j] <= u'9') ++j;
      if (j > k) i = j;
    }
    if (i < mS.size() && IsNameChar(mS[i])) {
      // A bare field name may begin with digits (2010年面积).
      if (start != mPos) return Fail(QStringLiteral("数字无效"));
      while (i < mS.size() && IsNameChar(mS[i])) ++i;
      // The name is cut from mPos, so a dot already read as a decimal point stays in it: 2010.面积
      // gives that one name, in the form Qualify builds for a table's field.
      SetField(o, mS.mid(mPos, i - mPos));
      mPos = i;
      return true;
    }
    bool ok = false;
    double d = QLocale::c().toDouble(QStringView(mS).mid(start, i - start), &ok);
    if (!ok || !std::isfinite(d)) return Fail(QStringLiteral("数字无效"));
    o->literal = negative ? -d : d;
    mPos = i;
    return true;
  }

  // Held by reference, so the text has to outlive the parser; Parse keeps its argument alive for
  // the whole run.
  const QString& mS;
  Expression* mE;
  qsizetype mPos = 0;
};

// ---------------------------------------------------------------------------

Expression Expression::Parse(const QString& text, QString* error) {
  Expression e;
  e.mText = text;
  Parser p(text, &e);
  // Nodes built before the error are dropped, so nothing can walk half a tree; the text and the
  // message remain.
  if (!p.Run()) {
    e.mNodes.clear();
    e.mRoot = -1;
    e.mHasFields = false;
  }
  // With no field but featureid there is nothing to look up, so a blank text or "featureid < 100"
  // can be matched without Bind.
  e.mBound = e.IsValid() && !e.mHasFields;
  if (error) *error = e.mError;
  return e;
}

// Resolves names on a copy and keeps them in the nodes, so the same expression can be bound again
// to another list of fields. Of fields equal but for case, the first in the list wins.
bool Expression::Bind(const QStringList& fieldNames, QString* error) {
  auto fail = [&](const QString& msg) {
    if (error) *error = msg;
    return false;
  };
  if (!IsValid()) return fail(mError);
  std::vector<Node> nodes = mNodes;
  auto resolve = [&](Operand& o) -> bool {
    if (!o.isField) return true;
    if (o.name.compare(QLatin1String("featureid"), Qt::CaseInsensitive) == 0) {
      o.field = kFeatureId;
      return true;
    }
    for (int i = 0; i < fieldNames.size(); ++i) {
      if (fieldNames[i].compare(o.name, Qt::CaseInsensitive) == 0) {
        o.field = i;
        return true;
      }
    }
    return false;
  };
  for (Node& n : nodes) {
    for (Operand* o : {&n.left, &n.right}) {
      if (!resolve(*o)) {
        // After a failure the nodes still hold the indexes of an earlier Bind, which may not suit
        // the new fields; clearing mBound keeps Matches and ToSql from using them.
        mBound = false;
        return fail(QStringLiteral("字段不存在：%1").arg(o->name));
      }
    }
  }
  mNodes = std::move(nodes);
  mBound = true;
  if (error) error->clear();
  return true;
}

QVariant Expression::ValueOf(const Operand& o, const std::function<QVariant(int)>& value,
                             qint64 featureId) const {
  if (!o.isField) return o.literal;
  if (o.field == kFeatureId) return QVariant(featureId);
  // A field without an index, or a missing reader, counts as null, so comparisons on it are false.
  if (o.field < 0 || !value) return QVariant();
  return value(o.field);
}

// Or and And stop at the first child that decides, so the fields of later children are not read.
// Not turns a false due to null into true: "not (a = 1)" holds for a null a, "a <> 1" does not.
bool Expression::Eval(int node, const std::function<QVariant(int)>& value,
                      qint64 featureId) const {
  const Node& n = mNodes[size_t(node)];
  switch (n.kind) {
    case Kind::Or:
      for (int c : n.children)
        if (Eval(c, value, featureId)) return true;
      return false;
    case Kind::And:
      for (int c : n.children)
        if (!Eval(c, value, featureId)) return false;
      return true;
    case Kind::Not:
      return !Eval(n.children.front(), value, featureId);
    case Kind::IsNull:
      return TypeOf(ValueOf(n.left, value, featureId)) == Type::Null;
    case Kind::Like: {
      const QVariant a = ValueOf(n.left, value, featureId);
      const QVariant p = ValueOf(n.right, value, featureId);
      if (TypeOf(a) == Type::Null || TypeOf(p) == Type::Null) return false;
      return LikeMatch(TextForLike(a), TextForLike(p));
    }
    case Kind::Compare: {
      const auto o = Order(ValueOf(n.left, value, featureId), ValueOf(n.right, value, featureId));
      // Values that cannot be compared fail under every operator, <> included: 'abc' <> 5 is
      // false.
      if (!o) return false;
      switch (n.op) {
        case Op::Eq: return *o == 0;
        case Op::Ne: return *o != 0;
        case Op::Lt: return *o < 0;
        case Op::Gt: return *o > 0;
        case Op::Le: return *o <= 0;
        case Op::Ge: return *o >= 0;
      }
    }
  }
  return false;
}

bool Expression::Matches(const std::function<QVariant(int field)>& value,
                         qint64 featureId) const {
  // Must come before the test of mRoot: a text that failed to parse also has the root -1, and
  // would otherwise match every record like a blank one.
  if (!IsValid() || !mBound) return false;
  if (mRoot < 0) return true;
  return Eval(mRoot, value, featureId);
}

bool Expression::IsNumber(const QVariant& v) { return TypeOf(v) == Type::Number; }

// Follows the rules of Order, so '5' equals 5, while two nulls are not equal.
bool Expression::Equal(const QVariant& a, const QVariant& b) {
  const auto o = Order(a, b);
  return o && *o == 0;
}

// Accepts "field = value" and or-chains of it on one field, with the sides in either order. "a = 1
// or 2 = a or A = 1" gives field a with the values 1 and 2: the name is compared without case and
// the repeated 1 is skipped. Whatever else occurs makes the whole search fail, leaving *out half
// filled.
bool Expression::CollectEquality(int node, Equality* out, bool* first) const {
  const Node& n = mNodes[size_t(node)];
  if (n.kind == Kind::Or) {
    for (int c : n.children)
      if (!CollectEquality(c, out, first)) return false;
    return true;
  }
  if (n.kind != Kind::Compare || n.op != Op::Eq || n.left.isField == n.right.isField) return false;
  const Operand& f = n.left.isField ? n.left : n.right;
  const Operand& v = n.left.isField ? n.right : n.left;
  const Type t = TypeOf(v.literal);
  if (t != Type::Text && t != Type::Number) return false;
  if (*first) {
    out->fieldName = f.name;
    out->field = f.field;
    *first = false;
  } else if (out->fieldName.compare(f.name, Qt::CaseInsensitive) != 0) {
    return false;
  }
  // The types are compared too, so 5 and '5' are kept as two values.
  for (const QVariant& have : out->values)
    if (have.typeId() == v.literal.typeId() && have == v.literal) return true;
  out->values.append(v.literal);
  return true;
}

// Appends to *sql and adds one parameter for each "?", in the same order. With columns a and b, "a
// = 5 and b like 'x%'" becomes "(coalesce(a = ?, 0) and coalesce(b like ?, 0))" with 5 and x%.
// Column names go in as they stand, so one that needs quoting must arrive quoted.
bool Expression::SqlOf(int node, const QStringList& columns, QString* sql,
                       QVariantList* params) const {
  const Node& n = mNodes[size_t(node)];
  auto operand = [&](const Operand& o) -> bool {
    if (o.isField) {
      // columns must run parallel to the list given to Bind, as the same index is used; one out of
      // range gives up the whole conversion.
      if (o.field < 0 || o.field >= columns.size()) return false;
      *sql += columns[o.field];
      return true;
    }
    QVariant v = o.literal;
    if (v.typeId() == QMetaType::Bool) {
      v = v.toBool() ? 1 : 0;
    } else if (v.typeId() == QMetaType::Double) {
      // A whole number goes in as an integer, so a text column holding "5"
      // compares with 5 and not with "5.0".
      const double d = v.toDouble();
      // Below 9e15, just under 2 to the 53rd, a whole double converts to qint64 without loss.
      if (std::abs(d) < 9e15 && d == std::trunc(d)) v = qint64(d);
    }
    *sql += u'?';
    params->append(v);
    return true;
  };
  switch (n.kind) {
    case Kind::Or:
    case Kind::And: {
      *sql += u'(';
      for (size_t i = 0; i < n.children.size(); ++i) {
        if (i) *sql += n.kind == Kind::Or ? QStringLiteral(" or ") : QStringLiteral(" and ");
        if (!SqlOf(n.children[i], columns, sql, params)) return false;
      }
      *sql += u')';
      return true;
    }
    case Kind::Not:
      *sql += QStringLiteral("not (");
      // The comparisons inside yield 0 and not NULL, so the negation gives 1 for a null field,
      // just as Eval does.
      if (!SqlOf(n.children.front(), columns, sql, params)) return false;
      *sql += u')';
      return true;
    case Kind::IsNull:
      *sql += u'(';
      if (!operand(n.left)) return false;
      *sql += QStringLiteral(" is null)");
      return true;
    case Kind::Like:
    case Kind::Compare: {
      // Indexed by the value of Op, so the order here has to follow its enumerators.
      static const char* const kOps[] = {" = ", " <> ", " < ", " > ", " <= ", " >= "};
      // A comparison with NULL is false, never unknown, as in Matches.
      *sql += QStringLiteral("coalesce(");
      if (!operand(n.left)) return false;
      *sql += n.kind == Kind::Like ? QStringLiteral(" like ") : QLatin1String(kOps[int(n.op)]);
      if (!operand(n.right)) return false;
      *sql += QStringLiteral(", 0)");
      return true;
    }
  }
  return false;
}

// True with an empty *sql means that there is no condition, so the caller must not write a bare
// "where". On false both outputs are empty, and no half-written condition is left behind.
bool Expression::ToSql(const QStringList& columns, QString* sql, QVariantList* params) const {
  sql->clear();
  params->clear();
  if (!IsValid() || !mBound) return false;
  if (mRoot < 0) return true;
  if (SqlOf(mRoot, columns, sql, params)) return true;
  sql->clear();
  params->clear();
  return false;
}

std::optional<Expression::Equality> Expression::PlainEquality() const {
  // Binding is not asked for: fieldName can be used straight after Parse, but field holds a column
  // index only after Bind. A blank text gives nothing, as it restricts no field.
  if (!IsValid() || mRoot < 0) return std::nullopt;
  Equality eq;
  bool first = true;
  if (!CollectEquality(mRoot, &eq, &first)) return std::nullopt;
  return eq;
}

}  // namespace mo
