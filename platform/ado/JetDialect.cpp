// Jet statements rewritten for SQLite, on tokens: nothing inside a text
// literal or a bracketed name is ever touched. Three passes, each on a fresh
// tokenisation of the previous one's text:
//   1. single tokens: #date#, "text", [;DataBase=…], IN '<file>', Left(/Right(,
//      True/False/Yes/No;
//   2. the statement's shape: select … into, delete T from T, joined update,
//      ALTER COLUMN, Jet column types, CREATE PROCEDURE;
//   3. & concatenation, with Jet's precedence.

#include "platform/ado/JetDialect.h"

#include <sqlite3.h>

#include <QStringList>
#include <algorithm>
#include <vector>

#include "platform/vb/Conversion.h"

namespace ado::jet {
namespace {

// Jet text types whose names give a SQLite column numeric affinity, so that a
// text of digits ("00123") would be stored as a number.
bool IsTextTypeWithoutTextAffinity(const QString& type) {
  // Whole names are compared, so callers pass the type without its length: memo, not memo(50). On
  // a match they append Text to the declared type, because SQLite gives text affinity to a type
  // name containing TEXT.
  static const char* const kTypes[] = {"memo", "longtext", "longchar", "note", "string",
                                       "guid", "uniqueidentifier", "hyperlink"};
  for (const char* t : kTypes)
    if (type.compare(QLatin1String(t), Qt::CaseInsensitive) == 0) return true;
  return false;
}


// Space also covers comments, so a pass that skips blanks skips both. Bracket covers names in
// square brackets and in back quotes, and Word covers numbered marks such as ?1 besides names and
// keywords. Op takes what no other kind does, one or two characters long.
enum class K { Space, Word, Number, String, DQuoted, Bracket, Date, Op, LParen, RParen, Comma, Dot };

// A token as a range of the statement's text.
struct Span {
  K k;
  qsizetype b, n;
};

struct Tok {
  K k;
  QString t;
};

using Toks = std::vector<Tok>;

bool IsWordChar(QChar c) {
  return c.unicode() >= 0x80 || c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// Splits a statement into tokens whose texts, joined, give the statement back.
// In `jet` mode "#…#" is a date literal.
bool Scan(const QString& s, bool jet, std::vector<Span>* out, QString* error) {
  // Each turn of the loop takes one token starting at i and moves i to its end, so the spans
  // follow one another without gaps. In jet mode a<=#1/2/2003# gives a word, the operator <= and a
  // date; otherwise each # is an operator. An unclosed delimiter sets the error and returns false,
  // with the spans found so far left in out.
  out->clear();
  const qsizetype n = s.size();
  qsizetype i = 0;
  auto fail = [&](const QString& what) {
    *error = what;
    return false;
  };
  // Delimited token from i, closing char `close`; a doubled closer stays inside
  // when `doubled`.
  auto delimited = [&](QChar close, bool doubled, qsizetype* end) {
    qsizetype j = i + 1;
    while (j < n) {
      if (s[j] == close) {
        if (doubled && j + 1 < n && s[j + 1] == close) {
          j += 2;
          continue;
        }
        *end = j + 1;
        return true;
      }
      ++j;
    }
    return false;
  };
  while (i < n) {
    const QChar c = s[i];
    qsizetype end = i + 1;
    K k = K::Op;
    if (c.isSpace()) {
      while (end < n && s[end].isSpace()) ++end;
      k = K::Space;
    } else if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
      end = s.indexOf(u'\n', i);
      end = end < 0 ? n : end;
      k = K::Space;
    } else if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
      end = s.indexOf(QStringLiteral("*/"), i + 2);
      if (end < 0) return fail(QStringLiteral("unterminated comment"));
      end += 2;
      k = K::Space;
    } else if (c == u'\'') {
      if (!delimited(u'\'', true, &end)) return fail(QStringLiteral("unterminated text literal"));
      k = K::String;
    } else if (c == u'"') {
      if (!delimited(u'"', true, &end)) return fail(QStringLiteral("unterminated quoted text"));
      k = K::DQuoted;
    } else if (c == u'[') {
      // Square brackets have no doubled form: the first ] ends the name.
      if (!delimited(u']', false, &end)) return fail(QStringLiteral("unterminated bracketed name"));
      k = K::Bracket;
    } else if (c == u'`') {
      if (!delimited(u'`', true, &end)) return fail(QStringLiteral("unterminated quoted name"));
      k = K::Bracket;
    } else if (c == u'#' && jet) {
      if (!delimited(u'#', false, &end)) return fail(QStringLiteral("unterminated date literal"));
      k = K::Date;
    } else if (c.isDigit() || (c == u'.' && i + 1 < n && s[i + 1].isDigit())) {
      while (end < n && (s[end].isDigit() || s[end] == u'.')) ++end;
      if (end < n && (s[end] == u'e' || s[end] == u'E')) {
        // The exponent is taken only when a digit follows the e and its optional sign: 2e+5 is one
        // number, while 2em is the number 2 and the word em.
        qsizetype j = end + 1;
        if (j < n && (s[j] == u'+' || s[j] == u'-')) ++j;
        if (j < n && s[j].isDigit()) {
          end = j;
          while (end < n && s[end].isDigit()) ++end;
        }
      }
      k = K::Number;
    } else if (IsWordChar(c)) {
      while (end < n && IsWordChar(s[end])) ++end;
      k = K::Word;
    } else if (c == u'?' && i + 1 < n && s[i + 1].isDigit()) {
      // A numbered parameter mark is one operand, as a name is.
      while (end < n && s[end].isDigit()) ++end;
      k = K::Word;
    } else if (c == u'(') {
      k = K::LParen;
    } else if (c == u')') {
      k = K::RParen;
    } else if (c == u',') {
      k = K::Comma;
    } else if (c == u'.') {
      k = K::Dot;
    } else if (i + 1 < n) {
      // A pair is taken whole, because Bounds compares complete token texts: split in two, <=
      // would no longer match its entry there.
      static const char* const two[] = {"<=", ">=", "<>", "!=", "==", "||"};
      const QStringView pair = QStringView(s).mid(i, 2);
      for (const char* op : two) {
        if (pair == QLatin1String(op, 2)) end = i + 2;
      }
    }
    out->push_back({k, i, end - i});
    i = end;
  }
  return true;
}

bool Tokenize(const QString& s, bool jet, Toks* out, QString* error) {
  std::vector<Span> spans;
  out->clear();
  if (!Scan(s, jet, &spans, error)) return false;
  out->reserve(spans.size());
  for (const Span& p : spans) out->push_back({p.k, s.mid(p.b, p.n)});
  return true;
}

// Only a bare word can match, so a column written [select] or "from" is never taken for a keyword.
bool Is(const Tok& t, const char* word) {
  return t.k == K::Word && t.t.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool IsAny(const Tok& t, std::initializer_list<const char*> words) {
  for (const char* w : words) {
    if (Is(t, w)) return true;
  }
  return false;
}

bool IsOp(const Tok& t, const char* op) { return t.k == K::Op && t.t == QLatin1String(op); }

// The name a word, [bracketed] or "quoted" token stands for.
QString NameOf(const Tok& t) {
  if (t.k == K::Bracket || t.k == K::DQuoted) return t.t.mid(1, t.t.size() - 2);
  return t.t;
}

bool IsName(const Tok& t) { return t.k == K::Word || t.k == K::Bracket || t.k == K::DQuoted; }

QString QuoteText(const QString& s) {
  QString q = s;
  q.replace(u'\'', QStringLiteral("''"));
  return u'\'' + q + u'\'';
}

QString QuoteName(const QString& s) {
  QString q = s;
  q.replace(u'"', QStringLiteral("\"\""));
  return u'"' + q + u'"';
}

// Index helpers over one tokenisation.
class Stmt {
 public:
  // Pairs the parentheses with a stack: in f(a, g(b)) the inner pair closes first, and match holds
  // the partner's index on both sides. A parenthesis without a partner keeps -1, which is tested
  // before a jump is made.
  explicit Stmt(Toks toks) : v(std::move(toks)), match(v.size(), -1) {
    std::vector<int> open;
    for (int i = 0; i < int(v.size()); ++i) {
      if (v[i].k == K::LParen) {
        open.push_back(i);
      } else if (v[i].k == K::RParen && !open.empty()) {
        match[open.back()] = i;
        match[i] = open.back();
        open.pop_back();
      }
    }
  }
  int size() const { return int(v.size()); }
  // The first significant token at or after i (before e).
  int Sig(int i, int e = -1) const {
    // When the range holds no significant token the result is e itself, so callers compare it with
    // the end before using it as an index.
    if (e < 0) e = size();
    while (i < e && v[i].k == K::Space) ++i;
    return i;
  }
  int Next(int i, int e = -1) const { return Sig(i + 1, e); }
  // The previous significant token before i, or -1.
  int Prev(int i) const {
    --i;
    while (i >= 0 && v[i].k == K::Space) --i;
    return i;
  }
  // The token after a group opened at i (or i + 1 when i opens nothing).
  int Skip(int i) const { return v[i].k == K::LParen && match[i] >= 0 ? match[i] + 1 : i + 1; }
  // First token in [b, e) at the outer level that is the word, or e.
  int Find(int b, int e, const char* word) const {
    // Skip jumps over whole groups, so the words of a subquery are not seen: in select a, (select
    // b from c) from d the search for from returns the last one. Giving e for no match lets a
    // caller use the result directly as the end of a range.
    for (int i = b; i < e; i = Skip(i)) {
      if (Is(v[i], word)) return i;
    }
    return e;
  }
  QString Text(int b, int e) const {
    QString s;
    for (int i = b; i < e && i < size(); ++i) s += v[i].t;
    return s;
  }
  QString Trimmed(int b, int e) const { return Text(b, e).trimmed(); }

  // Must stay declared before match: members are initialised in this order, and the constructor
  // sizes match from v.
  Toks v;
  std::vector<int> match;
};

// Replacements of token ranges, applied in one rendering.
struct Edits {
  struct E {
    int b, e;
    QString text;
  };
  std::vector<E> list;
  // With b equal to e the text is inserted before token b and nothing is removed. The indices
  // belong to the Stmt later given to Render, and the new text is not tokenised again within the
  // same pass.
  void Replace(int b, int e, const QString& text) { list.push_back({b, e, text}); }
  QString Render(const Stmt& s) const {
    std::vector<E> sorted = list;
    std::sort(sorted.begin(), sorted.end(), [](const E& a, const E& b) { return a.b < b.b; });
    QString out;
    int i = 0;
    // Text between the edits is copied unchanged. An edit that starts exactly where the last one
    // ended is kept; only one that starts inside it is dropped.
    for (const E& e : sorted) {
      if (e.b < i) continue;  // overlapping edit: the first one wins
      out += s.Text(i, e.b) + e.text;
      i = e.e;
    }
    return out + s.Text(i, s.size());
  }
};

// ---------------------------------------------------------------------------
// Pass 1: single tokens.

class Translator {
 public:
  Translation result;

  QString AliasFor(const QString& path, const QString& password) {
    // One file gets one alias, however often the statement names it: the first path becomes
    // jetdb1, the next different one jetdb2. Paths are compared exactly as written, letter case
    // included. The caller finds the files to attach in result.attachments.
    for (const Attachment& a : result.attachments) {
      if (a.path == path) return a.alias;
    }
    Attachment a{QStringLiteral("jetdb%1").arg(result.attachments.size() + 1), path, password};
    result.attachments.push_back(a);
    return a.alias;
  }

  // "[;DataBase=<path>;Pwd=<pw>]" (also "[MS Access;…]"): the alias, or ""
  // when the bracket names no other database.
  QString ExternalDatabase(const QString& bracketText) {
    const QString inner = bracketText.mid(1, bracketText.size() - 2);
    const QStringList parts = inner.split(u';');
    // A plain [Order Date] has no semicolon, so it gives one part and no alias.
    // [;DataBase=C:\a.mdb;Pwd=x=y] gives an empty head and two settings. Each is cut at its first
    // =, so the path is C:\a.mdb and the password x=y. The path loses its outer blanks, the
    // password keeps them.
    if (parts.size() < 2) return QString();
    const QString head = parts.first().trimmed();
    if (!head.isEmpty() && head.compare(QLatin1String("MS Access"), Qt::CaseInsensitive) != 0) {
      return QString();  // [Excel 8.0;…] and other sources are not databases here
    }
    QString path, password;
    bool hasPath = false;
    for (const QString& p : parts.mid(1)) {
      const qsizetype eq = p.indexOf(u'=');
      if (eq < 0) continue;
      const QString key = p.left(eq).trimmed();
      if (key.compare(QLatin1String("database"), Qt::CaseInsensitive) == 0) {
        path = p.mid(eq + 1).trimmed();
        hasPath = true;
      } else if (key.compare(QLatin1String("pwd"), Qt::CaseInsensitive) == 0) {
        password = p.mid(eq + 1);
      }
    }
    return hasPath ? AliasFor(path, password) : QString();
  }

  bool PassTokens(const QString& sql, QString* out) {
    Toks toks;
    if (!Tokenize(sql, true, &toks, &result.error)) return false;
    Stmt s(std::move(toks));
    const int first = s.Sig(0);
    // In CREATE and ALTER statements the words true, false, yes and no stay as written; the other
    // replacements below apply there too.
    const bool ddl = first < s.size() && (Is(s.v[first], "create") || Is(s.v[first], "alter"));
    Edits ed;
    for (int i = 0; i < s.size(); ++i) {
      const Tok& t = s.v[i];
      if (t.k == K::Date) {
        bool ok = false;
        // A date read as 4 May 2003 without a time becomes '2003-05-04 00:00:00', a text whose
        // alphabetical order is also its order in time. One unreadable date fails the whole
        // statement.
        const QDateTime d = vb::CDate(t.t.mid(1, t.t.size() - 2).trimmed(), &ok);
        if (!ok) {
          result.error = QStringLiteral("not a date: %1").arg(t.t);
          return false;
        }
        ed.Replace(i, i + 1, QuoteText(d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
      } else if (t.k == K::DQuoted) {
        // Jet reads "…" as text, SQLite as a name.
        QString text = t.t.mid(1, t.t.size() - 2);
        // The source form doubles the quotation mark, the SQLite form the apostrophe, so the text
        // is first undone and then quoted anew: "a""b's" becomes 'a"b''s'.
        text.replace(QStringLiteral("\"\""), QStringLiteral("\""));
        ed.Replace(i, i + 1, QuoteText(text));
      } else if (t.k == K::Bracket && t.t.startsWith(u'[')) {
        const QString alias = ExternalDatabase(t.t);
        if (!alias.isEmpty()) ed.Replace(i, i + 1, alias);
      } else if (Is(t, "in") && s.Next(i) < s.size() && s.v[s.Next(i)].k == K::String) {
        // into T IN '<file>' [;DataBase=<file>]: T in that database.
        const int str = s.Next(i);
        int end = str + 1;
        QString path = s.v[str].t.mid(1, s.v[str].t.size() - 2).replace(QStringLiteral("''"),
                                                                         QStringLiteral("'"));
        QString alias;
        const int br = s.Next(str);
        if (br < s.size() && s.v[br].k == K::Bracket && s.v[br].t.startsWith(u'[')) {
          alias = ExternalDatabase(s.v[br].t);
          end = br + 1;
        }
        // Walks back over a qualified name to its first part and then requires INTO before it.
        // Another IN followed by a text is left as it stands.
        int nameStart = s.Prev(i);
        while (nameStart >= 0 && s.Prev(nameStart) >= 0 && s.v[s.Prev(nameStart)].k == K::Dot) {
          nameStart = s.Prev(s.Prev(nameStart));
        }
        if (nameStart < 0 || !IsName(s.v[nameStart]) || s.Prev(nameStart) < 0 ||
            !Is(s.v[s.Prev(nameStart)], "into")) {
          continue;
        }
        if (alias.isEmpty()) {
          if (path.isEmpty()) continue;
          alias = AliasFor(path, QString());
        }
        ed.Replace(nameStart, nameStart, alias + u'.');
        ed.Replace(s.Prev(i) + 1, end, QString());
        // Resumes after the clause, so a bracket already used for the alias is not replaced a
        // second time.
        i = end - 1;
      } else if (t.k == K::Word && IsAny(t, {"left", "right", "isnull", "asc"}) && s.Next(i) < s.size() &&
                 s.v[s.Next(i)].k == K::LParen) {
        // Keywords to SQLite (LEFT JOIN, x ISNULL, ORDER BY x ASC): call the
        // functions by quoted name.
        ed.Replace(i, i + 1, QuoteName(t.t));
      } else if (!ddl && t.k == K::Word && IsAny(t, {"true", "false", "yes", "no"})) {
        // A name such as T.Yes or an alias after AS is kept, and a bracketed [Yes] is not a word
        // token at all. Otherwise true and yes become -1, the value Jet stores for true, and false
        // and no become 0.
        const int p = s.Prev(i), nx = s.Next(i);
        const bool qualified = (p >= 0 && s.v[p].k == K::Dot) || (nx < s.size() && s.v[nx].k == K::Dot);
        const bool alias = p >= 0 && Is(s.v[p], "as");
        if (!qualified && !alias) {
          ed.Replace(i, i + 1, IsAny(t, {"true", "yes"}) ? QStringLiteral("-1") : QStringLiteral("0"));
        }
      }
    }
    *out = ed.Render(s);
    return true;
  }

  // -------------------------------------------------------------------------
  // Pass 2: the statement's shape.

  struct Ref {
    int b = 0, e = 0;       // tokens of the reference, alias included
    int nameEnd = 0;        // end of the (qualified) name
    QString name, alias;    // last part of the name; alias or ""
    bool derived = false;
    QString Key() const { return alias.isEmpty() ? name : alias; }
  };

  // What ParseJoin gathers from one clause, nested parentheses included: the references in order
  // of appearance, the ON conditions as token ranges, and whether LEFT, RIGHT or FULL occurred.
  // Once ok is false the rest is incomplete, and the callers build no join rewrite on it.
  struct Join {
    std::vector<Ref> refs;
    std::vector<std::pair<int, int>> conds;
    bool outer = false;
    bool ok = true;
  };

  static bool IsJoinWord(const Tok& t) {
    return IsAny(t, {"inner", "left", "right", "full", "cross", "join", "outer"});
  }

  static int ParsePrimary(const Stmt& s, int i, int e, Join* j) {
    i = s.Sig(i, e);
    if (i >= e) {
      j->ok = false;
      return e;
    }
    Ref r;
    r.b = i;
    // A parenthesis holds either a subquery, kept as one derived reference without a name of its
    // own, or a nested join, whose references go straight into the same Join. The latter returns
    // at once, since no alias is read for it.
    if (s.v[i].k == K::LParen) {
      const int m = s.match[i];
      if (m < 0 || m >= e) {
        j->ok = false;
        return e;
      }
      const int in = s.Next(i, m);
      if (in < m && Is(s.v[in], "select")) {
        r.derived = true;
        i = m + 1;
      } else {
        ParseJoin(s, i + 1, m, j);
        return m + 1;
      }
    } else if (IsName(s.v[i])) {
      r.name = NameOf(s.v[i]);
      ++i;
      // Only the last part is kept for matching: jetdb1.T is remembered as T, while the tokens
      // from b to nameEnd still give the full text.
      while (i + 1 < e && s.v[i].k == K::Dot && IsName(s.v[i + 1])) {
        r.name = NameOf(s.v[i + 1]);
        i += 2;
      }
    } else {
      j->ok = false;
      return e;
    }
    r.nameEnd = i;
    int a = s.Sig(i, e);
    // AS is optional. A join word or ON after the name belongs to the join, so in A inner join B
    // the table A gets no alias.
    if (a < e && Is(s.v[a], "as")) a = s.Next(a, e);
    if (a < e && IsName(s.v[a]) && !IsJoinWord(s.v[a]) && !Is(s.v[a], "on")) {
      r.alias = NameOf(s.v[a]);
      i = a + 1;
    }
    r.e = i;
    j->refs.push_back(r);
    return i;
  }

  static void ParseJoin(const Stmt& s, int b, int e, Join* j) {
    int i = ParsePrimary(s, b, e, j);
    while (j->ok) {
      i = s.Sig(i, e);
      if (i >= e) return;
      if (s.v[i].k == K::Comma) {
        i = ParsePrimary(s, i + 1, e, j);
        continue;
      }
      if (!IsJoinWord(s.v[i])) {
        j->ok = false;
        return;
      }
      // The flag speaks for the whole clause: one outer join anywhere in it, nested or not, makes
      // RewriteUpdate keep the join's shape.
      if (IsAny(s.v[i], {"left", "right", "full"})) j->outer = true;
      while (i < e && IsJoinWord(s.v[i]) && !Is(s.v[i], "join")) i = s.Next(i, e);
      if (i >= e || !Is(s.v[i], "join")) {
        j->ok = false;
        return;
      }
      i = ParsePrimary(s, i + 1, e, j);
      i = s.Sig(i, e);
      if (i < e && Is(s.v[i], "on")) {
        // The condition runs to the next comma or join word outside parentheses. A call of left(
        // does not cut it short, because the first pass has already turned that word into a quoted
        // name.
        const int c = i + 1;
        int k = c;
        while (k < e && s.v[k].k != K::Comma && !IsJoinWord(s.v[k])) k = s.Skip(k);
        j->conds.push_back({c, k});
        i = k;
      }
    }
  }

  // A condition, parenthesised when an OR at its outer level would otherwise
  // bind across the AND it is joined with.
  static QString Condition(const Stmt& s, int b, int e) {
    // Joined with c=3, the condition a=1 or b=2 has to become (a=1 or b=2) and c=3, since AND
    // binds tighter. An OR inside parentheses is already grouped and is passed over.
    for (int i = b; i < e; i = s.Skip(i)) {
      if (Is(s.v[i], "or")) return u'(' + s.Trimmed(b, e) + u')';
    }
    return s.Trimmed(b, e);
  }

  // update A, B set B.x = A.y where … / update A inner join B on … set …
  bool RewriteUpdate(const Stmt& s, int upd, QString* out) {
    const int set = s.Find(upd + 1, s.size(), "set");
    if (set >= s.size()) return false;
    const int where = s.Find(set + 1, s.size(), "where");
    Join j;
    ParseJoin(s, upd + 1, set, &j);
    if (!j.ok || j.refs.empty()) return false;

    // The assignments: qualifiers of the columns set name the target.
    struct Assign {
      int b, e, qualifier;  // qualifier: index of the name token before the dot, or -1
    };
    std::vector<Assign> assigns;
    // Assignments are split at commas outside parentheses, so f(a, b) stays whole. In B.x = A.y
    // only the first name can be the qualifier: q points at B, and A.y remains part of the
    // expression.
    for (int i = set + 1; i < where;) {
      int k = i;
      while (k < where && s.v[k].k != K::Comma) k = s.Skip(k);
      const int a = s.Sig(i, k);
      int q = -1;
      if (a < k && IsName(s.v[a]) && a + 2 < k && s.v[a + 1].k == K::Dot && IsName(s.v[a + 2])) q = a;
      assigns.push_back({i, k, q});
      i = k + 1;
    }
    // The qualified assignments must agree on one table, compared without regard to case, because
    // an UPDATE in SQLite writes to a single table. Unqualified ones take no part in the choice.
    QString targetKey;
    for (const Assign& a : assigns) {
      if (a.qualifier < 0) continue;
      const QString q = NameOf(s.v[a.qualifier]);
      if (targetKey.isEmpty()) {
        targetKey = q;
      } else if (targetKey.compare(q, Qt::CaseInsensitive) != 0) {
        result.error = QStringLiteral("an update may set the columns of one table only");
        return true;
      }
    }
    // Without a qualifier the first reference that is not a subquery becomes the target. With one,
    // it is compared with the reference's alias, or with the table's name where there is no alias.
    int target = -1;
    for (int r = 0; r < int(j.refs.size()); ++r) {
      if (j.refs[r].derived) continue;
      if (targetKey.isEmpty() || j.refs[r].Key().compare(targetKey, Qt::CaseInsensitive) == 0 ||
          (j.refs[r].alias.isEmpty() && j.refs[r].name.compare(targetKey, Qt::CaseInsensitive) == 0)) {
        target = r;
        break;
      }
    }
    if (target < 0) {
      if (j.refs.size() == 1) return false;
      result.error = QStringLiteral("the table of the columns set is not in the update: %1").arg(targetKey);
      return true;
    }
    if (j.refs.size() == 1 && targetKey.isEmpty()) return false;  // a plain update

    QString setText;
    // SQLite accepts no qualifier before the column being set, so the name and its dot are cut:
    // A.x = B.y becomes x = B.y. The right side keeps its qualifiers.
    for (size_t n = 0; n < assigns.size(); ++n) {
      const Assign& a = assigns[n];
      if (n > 0) setText += u',';
      setText += a.qualifier < 0 ? s.Text(a.b, a.e) : s.Text(a.b, a.qualifier) + s.Text(a.qualifier + 2, a.e);
    }
    const Ref& t = j.refs[target];
    const QString targetName = s.Trimmed(t.b, t.nameEnd);
    QString targetText = targetName;
    if (!t.alias.isEmpty()) targetText += QStringLiteral(" AS ") + t.alias;
    const QString whereText = where < s.size() ? s.Trimmed(where + 1, s.size()) : QString();

    QString sql = s.Text(0, upd) + s.v[upd].t + u' ';
    // A single table needs no FROM, so only the qualifiers in SET go: update A set A.x = 1 where
    // A.y = 2 keeps its WHERE unchanged.
    if (j.refs.size() == 1) {
      *out = sql + s.Trimmed(upd + 1, set) + u' ' + s.v[set].t + u' ' + setText.trimmed() +
             (where < s.size() ? u' ' + s.Text(where, s.size()).trimmed() : QString());
      return true;
    }
    if (j.outer) {
      // An outer join keeps its shape: the whole join in FROM, tied to the
      // target row by rowid.
      // SQLite reads a joined FROM as a subquery, without rowids: the
      // target's rows come with theirs.
      const QString key = t.alias.isEmpty() ? t.name : t.alias;
      // update A left join B on A.id = B.id set A.x = B.y becomes update A AS jet_target set x =
      // B.y from (select rowid as jet_rowid, * from A) AS "A" left join B on A.id = B.id where
      // jet_target.rowid = "A".jet_rowid. The updated table is renamed so that A in the
      // expressions means the joined copy.
      const QString from = s.Text(upd + 1, t.b) + QStringLiteral("(select rowid as jet_rowid, * from ") + targetName +
                           QStringLiteral(") AS ") + QuoteName(key) + s.Text(t.e, set);
      *out = sql + targetName + QStringLiteral(" AS jet_target ") + s.v[set].t + u' ' + setText.trimmed() +
             QStringLiteral(" from ") + from.trimmed() + QStringLiteral(" where jet_target.rowid = ") +
             QuoteName(key) + QStringLiteral(".jet_rowid") +
             (whereText.isEmpty() ? QString() : QStringLiteral(" and (") + whereText + u')');
      return true;
    }
    // The ON of an inner join equals a filter, so the conditions move to WHERE and only the other
    // tables go into FROM. update A inner join B on A.id = B.id set A.x = B.y where B.z > 0
    // becomes update A set x = B.y from B where A.id = B.id and (B.z > 0). The target must not be
    // repeated in FROM, where SQLite would join it as a second copy.
    QStringList others, conds;
    for (int r = 0; r < int(j.refs.size()); ++r) {
      if (r != target) others << s.Trimmed(j.refs[r].b, j.refs[r].e);
    }
    for (const auto& c : j.conds) conds << Condition(s, c.first, c.second);
    sql += targetText + u' ' + s.v[set].t + u' ' + setText.trimmed() + QStringLiteral(" from ") +
           others.join(QStringLiteral(", "));
    if (!conds.isEmpty()) {
      sql += QStringLiteral(" where ") + conds.join(QStringLiteral(" and "));
      if (!whereText.isEmpty()) sql += QStringLiteral(" and (") + whereText + u')';
    } else if (!whereText.isEmpty()) {
      sql += u' ' + s.v[where].t + u' ' + whereText;
    }
    *out = sql;
    return true;
  }

  // delete T from T where … / delete T.* from T inner join U on … where …
  bool RewriteDelete(const Stmt& s, int del, QString* out) {
    const int first = s.Next(del);
    // DELETE directly followed by FROM is left as written.
    if (first >= s.size() || Is(s.v[first], "from")) return false;
    const int from = s.Find(first, s.size(), "from");
    if (from >= s.size()) return false;
    const int where = s.Find(from + 1, s.size(), "where");
    Join j;
    ParseJoin(s, from + 1, where, &j);
    const QString lead = s.Text(0, del) + s.v[del].t + u' ';
    // With one table the words between DELETE and FROM are dropped: delete T.* from T where a=1
    // becomes delete from T where a=1. A FROM clause that ParseJoin gives up on is treated the
    // same way.
    if (!j.ok || j.refs.size() <= 1) {
      *out = lead + s.Text(from, s.size());
      return true;
    }
    // Rows of the target that the joined rows name.
    QString key = IsName(s.v[first]) ? NameOf(s.v[first]) : QString();
    int target = -1;
    for (int r = 0; r < int(j.refs.size()); ++r) {
      if (!j.refs[r].derived && (key.isEmpty() || j.refs[r].Key().compare(key, Qt::CaseInsensitive) == 0)) {
        target = r;
        break;
      }
    }
    if (target < 0) {
      result.error = QStringLiteral("the table to delete from is not in the statement: %1").arg(key);
      return true;
    }
    // delete T.* from T inner join U on T.id = U.id becomes delete from T where rowid in (select
    // T.rowid from T inner join U on T.id = U.id). Inside the subquery an aliased table can only
    // be addressed by its alias, while the outer DELETE takes the table's own name.
    const Ref& t = j.refs[target];
    const QString name = s.Trimmed(t.b, t.nameEnd);
    *out = lead + s.v[from].t + u' ' + name + QStringLiteral(" where rowid in (select ") +
           (t.alias.isEmpty() ? name : t.alias) + QStringLiteral(".rowid ") + s.Text(from, s.size()).trimmed() +
           u')';
    return true;
  }

  // select <cols> into T from … → create table T as select <cols> from …
  bool RewriteSelectInto(const Stmt& s, int sel, QString* out) {
    // INTO counts only before the outer FROM. select a, b into T from S becomes create table T as
    // select a, b from S, and a name qualified by the first pass, such as jetdb1.T, is carried
    // over whole.
    const int from = s.Find(sel + 1, s.size(), "from");
    const int into = s.Find(sel + 1, from, "into");
    if (into >= from) return false;
    int end = s.Next(into);
    if (end >= s.size() || !IsName(s.v[end])) return false;
    ++end;
    while (end + 1 < s.size() && s.v[end].k == K::Dot && IsName(s.v[end + 1])) end += 2;
    *out = s.Text(0, sel) + QStringLiteral("create table ") + s.Trimmed(s.Next(into), end) +
           QStringLiteral(" as ") + s.Text(sel, into).trimmed() + u' ' + s.Text(end, s.size()).trimmed();
    return true;
  }

  // A column definition's Jet type made SQLite's: auto-numbers become
  // INTEGER PRIMARY KEY AUTOINCREMENT, and text types whose names would give
  // the column numeric affinity keep their name with " Text" after it.
  static void MapColumnDef(const Stmt& s, int b, int e, Edits* ed) {
    // Expects the tokens of one definition, starting with the column's name. With too few tokens
    // for a name and a type, or with a type it does not know, it adds no edit and the column stays
    // as written.
    const int name = s.Sig(b, e);
    if (name >= e || !IsName(s.v[name])) return;
    const int type = s.Next(name, e);
    if (type >= e) return;
    int typeEnd = type + 1;
    const int args = s.Sig(typeEnd, e);
    // A parenthesised length belongs to the type, so memo(50) becomes memo(50) Text, and arguments
    // of a counter are replaced along with the word.
    if (args < e && s.v[args].k == K::LParen) typeEnd = s.Skip(args);
    if (IsTextTypeWithoutTextAffinity(s.v[type].t)) {
      ed->Replace(type, typeEnd, s.Text(type, typeEnd) + QStringLiteral(" Text"));
      return;
    }
    if (!IsAny(s.v[type], {"counter", "autoincrement"})) return;
    ed->Replace(type, typeEnd, QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT"));
    // The replacement already declares the primary key and SQLite refuses a second one, so the
    // column's own is removed. In id counter constraint pk primary key the cut begins at
    // constraint and takes the name pk along; the result is id INTEGER PRIMARY KEY AUTOINCREMENT.
    for (int i = s.Sig(typeEnd, e); i < e; i = s.Next(i, e)) {
      if (Is(s.v[i], "primary") && s.Next(i, e) < e && Is(s.v[s.Next(i, e)], "key")) {
        int from = i;
        const int p = s.Prev(i);
        const int pp = p >= 0 ? s.Prev(p) : -1;
        if (pp >= typeEnd && Is(s.v[pp], "constraint")) from = pp;
        ed->Replace(s.Prev(from) + 1, s.Next(i, e) + 1, QString());
        break;
      }
    }
  }

  bool RewriteShape(const QString& sql, QString* out) {
    Toks toks;
    // The date marks were turned into texts by the first pass, so # has no special meaning from
    // here on.
    if (!Tokenize(sql, false, &toks, &result.error)) return false;
    // A closing ";" stays outside the rewritten clauses.
    QString tail;
    int last = int(toks.size()) - 1;
    while (last >= 0 && toks[last].k == K::Space) --last;
    if (last >= 0 && toks[last].k == K::Op && toks[last].t == QLatin1String(";")) {
      while (last > 0 && toks[last - 1].k == K::Space) --last;
      // The tail begins with the blanks before the semicolon. RewriteDelete ends a joined delete
      // with the parenthesis that closes its subquery, and a semicolon left inside would end the
      // statement before it.
      for (size_t i = last; i < toks.size(); ++i) tail += toks[i].t;
      toks.resize(last);
    }
    Stmt s(std::move(toks));
    const bool ok = RewriteShapeOf(s, out);
    *out += tail;
    return ok;
  }

  bool RewriteShapeOf(const Stmt& s, QString* out) {
    *out = s.Text(0, s.size());
    // out already holds the statement unchanged, so each branch below only has to act on the forms
    // it recognises.
    const int f = s.Sig(0);
    if (f >= s.size()) return true;
    const Tok& w = s.v[f];
    if (Is(w, "select")) {
      RewriteSelectInto(s, f, out);
    } else if (Is(w, "delete")) {
      RewriteDelete(s, f, out);
    } else if (Is(w, "update")) {
      RewriteUpdate(s, f, out);
    } else if (Is(w, "alter")) {
      const int tbl = s.Next(f);
      const int name = s.Next(tbl);
      const int verb = name < s.size() ? s.Next(name) : s.size();
      if (verb >= s.size() || !Is(s.v[tbl], "table") || !IsName(s.v[name])) return true;
      int col = s.Next(verb);
      if (col < s.size() && Is(s.v[col], "column")) col = s.Next(col);
      if (Is(s.v[verb], "alter") && col < s.size() && IsName(s.v[col])) {
        int end = s.size();
        while (end > col && (s.v[end - 1].k == K::Space || IsOp(s.v[end - 1], ";"))) --end;
        // SQLite has no ALTER COLUMN, so the parts are handed back in the form AlterColumn takes.
        // For alter table T alter column c text(50) they are T, c and text(50).
        result.alterColumn = true;
        result.table = NameOf(s.v[name]);
        result.column = NameOf(s.v[col]);
        result.columnType = s.Trimmed(col + 1, end);
      } else if (Is(s.v[verb], "add") && col < s.size()) {
        Edits ed;
        // col has been moved past an optional COLUMN, so the range begins with the name that
        // MapColumnDef looks for first.
        MapColumnDef(s, col, s.size(), &ed);
        *out = ed.Render(s);
      }
    } else if (Is(w, "create")) {
      const int k = s.Next(f);
      if (k >= s.size()) return true;
      if (IsAny(s.v[k], {"procedure", "proc"})) {
        Edits ed;
        // A procedure is stored as a view; the DROP branch makes the same replacement, or it would
        // not find what was created here.
        ed.Replace(k, k + 1, QStringLiteral("VIEW"));
        *out = ed.Render(s);
      } else if (Is(s.v[k], "table")) {
        int open = k;
        while (open < s.size() && s.v[open].k != K::LParen) ++open;
        if (open >= s.size() || s.match[open] < 0) return true;
        Edits ed;
        for (int i = open + 1; i < s.match[open];) {
          // Definitions are separated by commas at the list's own level. The comma in decimal(10,
          // 2) lies inside a group that Skip passes over.
          int c = i;
          while (c < s.match[open] && s.v[c].k != K::Comma) c = s.Skip(c);
          MapColumnDef(s, i, c, &ed);
          i = c + 1;
        }
        *out = ed.Render(s);
      }
    } else if (Is(w, "drop")) {
      const int k = s.Next(f);
      if (k < s.size() && IsAny(s.v[k], {"procedure", "proc"})) {
        Edits ed;
        ed.Replace(k, k + 1, QStringLiteral("VIEW"));
        *out = ed.Render(s);
      }
    }
    return result.error.isEmpty();
  }

  // -------------------------------------------------------------------------
  // Pass 3: a & b & c → jet_concat(a, b, c). & binds looser than arithmetic
  // and tighter than comparisons, so an operand runs to the nearest
  // comparison, logical word, keyword or comma at its level.

  static bool Bounds(const Tok& t) {
    if (t.k == K::Comma) return true;
    if (t.k == K::Op) {
      return t.t == QLatin1String("=") || t.t == QLatin1String("<") || t.t == QLatin1String(">") ||
             t.t == QLatin1String("<=") || t.t == QLatin1String(">=") || t.t == QLatin1String("<>") ||
             t.t == QLatin1String("!=") || t.t == QLatin1String("==") || t.t == QLatin1String(";");
    }
    return IsAny(t, {"and",   "or",    "not",   "xor",   "eqv",    "imp",    "like",  "in",
                     "is",    "between", "select", "from", "where", "as",    "on",    "set",
                     "then",  "when",  "else",  "end",   "case",   "order",  "group", "by",
                     "having", "into", "values", "union", "all",   "distinct", "join", "inner",
                     "left",  "right", "outer", "full",  "cross",  "asc",    "desc",  "top",
                     "limit", "exists", "escape"});
  }

  QString Concat(const Stmt& s, int b, int e, bool* bad) {
    struct El {
      QString text;
      int kind;  // 0 blank, 1 operand part, 2 &, 3 boundary
    };
    // First the tokens become elements, then the runs between boundaries are joined. A
    // parenthesised group is translated by a recursive call and counts as one operand part, so an
    // & inside it is settled before the outer level is looked at.
    std::vector<El> els;
    for (int i = b; i < e;) {
      const Tok& t = s.v[i];
      if (t.k == K::LParen && s.match[i] > i && s.match[i] < e) {
        const int m = s.match[i];
        els.push_back({t.t + Concat(s, i + 1, m, bad) + s.v[m].t, 1});
        i = m + 1;
        continue;
      }
      els.push_back({t.t, t.k == K::Space ? 0 : IsOp(t, "&") ? 2 : Bounds(t) ? 3 : 1});
      ++i;
    }
    QString out;
    for (size_t i = 0; i < els.size();) {
      if (els[i].kind == 3) {
        out += els[i++].text;
        continue;
      }
      // select a & ' ' & b as n becomes select jet_concat(a, ' ', b) as n: the run between select
      // and as contains &, so it is split there. Arithmetic stays within its operand, a + 1 & b
      // giving jet_concat(a + 1, b). A run without & is copied unchanged.
      size_t k = i;
      bool amp = false;
      while (k < els.size() && els[k].kind != 3) amp |= els[k++].kind == 2;
      QString seg;
      for (size_t n = i; n < k; ++n) seg += els[n].text;
      if (!amp) {
        out += seg;
      } else {
        QStringList ops;
        QString cur;
        for (size_t n = i; n < k; ++n) {
          if (els[n].kind == 2) {
            ops << cur.trimmed();
            cur.clear();
          } else {
            cur += els[n].text;
          }
        }
        ops << cur.trimmed();
        // Two & in a row, or one at the edge of a run, leave an empty operand; the statement then
        // fails instead of passing an empty argument.
        for (const QString& o : ops) *bad |= o.isEmpty();
        // The blanks around the run are put back outside the call, since without them it would
        // merge with the keyword before or after it.
        qsizetype lead = 0, trail = 0;
        while (lead < seg.size() && seg[lead].isSpace()) ++lead;
        while (trail < seg.size() - lead && seg[seg.size() - 1 - trail].isSpace()) ++trail;
        out += seg.left(lead) + QStringLiteral("jet_concat(") + ops.join(QStringLiteral(", ")) + u')' +
               seg.right(trail);
      }
      i = k;
    }
    return out;
  }

  bool PassConcat(const QString& sql, QString* out) {
    Toks toks;
    if (!Tokenize(sql, false, &toks, &result.error)) return false;
    Stmt s(std::move(toks));
    bool any = false;
    for (const Tok& t : s.v) any |= IsOp(t, "&");
    if (!any) {
      *out = sql;
      return true;
    }
    bool bad = false;
    *out = Concat(s, 0, s.size(), &bad);
    if (bad) result.error = QStringLiteral("& without an operand");
    return !bad;
  }
};

}  // namespace

Translation Translate(const QString& jetSql) {
  Translator tr;
  QString a, b, c;
  // Each pass reads the previous one's output, and the chain stops at the first failure. ALTER
  // COLUMN returns the first pass's text, since its work is described by table, column and
  // columnType rather than by SQL. An error empties sql, so a caller never gets both.
  if (tr.PassTokens(jetSql, &a) && tr.RewriteShape(a, &b) && tr.PassConcat(b, &c)) {
    tr.result.sql = tr.result.alterColumn ? a : c;
  }
  if (!tr.result.error.isEmpty()) tr.result.sql.clear();
  return tr.result;
}

bool NumberParameterMarks(const QString& jetSql, QString* out, int* count, QString* error) {
  std::vector<Span> spans;
  if (!Scan(jetSql, true, &spans, error)) return false;
  QString text;
  text.reserve(jetSql.size() + 8);
  // where a = ? and b = ? becomes where a = ?1 and b = ?2, with a count of 2. The numbers tie each
  // mark to its value even when a rewrite moves clauses, as RewriteUpdate does with ON conditions
  // and SET. A ? inside a text, a quoted name or a date is part of a larger token and is not
  // counted.
  int marks = 0;
  for (const Span& t : spans) {
    const QStringView v = QStringView(jetSql).mid(t.b, t.n);
    if (t.k == K::Op && v == u'?') {
      // Marks that already carry a number could clash with the ones given out here, so they are
      // refused below; out and count are then not written.
      text += QLatin1Char('?') + QString::number(++marks);
    } else if (t.k == K::Word && v.startsWith(u'?')) {
      *error = QStringLiteral("numbered parameter marks are not accepted");
      return false;
    } else {
      text += v;
    }
  }
  *out = text;
  *count = marks;
  return true;
}

// ---------------------------------------------------------------------------
// Inserts of one row, split into the statement's head and its values.

namespace {

bool IsPlainName(QStringView t, K k) {
  // A bracket holding ";" names another database ([;DataBase=…]).
  return k == K::Word || (k == K::Bracket && t.indexOf(QChar(u';')) < 0);
}

QString NameText(QStringView t, K k) {
  if (k == K::Bracket) {
    QString s = t.mid(1, t.size() - 2).toString();
    // A back quote is doubled inside such a name and is undone here; square brackets have no
    // doubled form.
    if (t.startsWith(u'`')) s.replace(QStringLiteral("``"), QStringLiteral("`"));
    return s;
  }
  return t.toString();
}

// SQLite's form of a numeric literal: digits with an optional fraction, or a
// fraction alone, then an optional exponent.
bool IsNumberLiteral(QStringView t, bool* whole) {
  // whole stays true for digits alone: 12 is whole, .5 and 1e3 are not. A digit is needed on at
  // least one side of the point, so 1. passes. Scan takes 1.2.3 as one token, and it is refused
  // here because text is left over at the end.
  qsizetype i = 0;
  const qsizetype n = t.size();
  qsizetype digits = 0;
  while (i < n && t[i].isDigit()) ++i, ++digits;
  *whole = true;
  if (i < n && t[i] == u'.') {
    *whole = false;
    ++i;
    while (i < n && t[i].isDigit()) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < n && (t[i] == u'e' || t[i] == u'E')) {
    *whole = false;
    ++i;
    if (i < n && (t[i] == u'+' || t[i] == u'-')) ++i;
    qsizetype exp = 0;
    while (i < n && t[i].isDigit()) ++i, ++exp;
    if (exp == 0) return false;
  }
  return i == n;
}

// The whole number `t` (decimal digits) with its sign, when it fits 64 bits
// as SQLite reads it.
bool WholeNumber(QStringView t, bool negative, qint64* out) {
  quint64 v = 0;
  for (QChar c : t) {
    const unsigned d = c.unicode() - u'0';
    // Tested before the multiplication, so v cannot overflow. The limit is 9223372036854775808, 2
    // to the power 63: once the digits so far equal its first 18, the next may be at most 8.
    if (v > (quint64(1) << 63) / 10 || (v == (quint64(1) << 63) / 10 && d > 8)) return false;
    v = v * 10 + d;
  }
  // The negative range reaches one further, so 9223372036854775808 is accepted with a minus and
  // refused without. ReadItem then keeps the refused number as Real.
  if (v > (quint64(1) << 63) || (!negative && v == (quint64(1) << 63))) return false;
  *out = negative ? qint64(0 - v) : qint64(v);
  return true;
}

// Reads the value of one item (tokens [b, e) of `spans`, significant ones
// only) into `item`; false when the statement must not be split.
bool ReadItem(const QString& s, const std::vector<Span>& spans, const std::vector<int>& sig, int b,
              int e, InsertRow::Item* item) {
  // None together with a true result means an expression, which is used as the source text from b
  // to e. The range must hold at least one significant token, which SplitInsert checks before the
  // call.
  item->kind = InsertRow::Literal::None;
  item->b = spans[sig[b]].b;
  item->e = spans[sig[e - 1]].b + spans[sig[e - 1]].n;
  const auto view = [&](int k) { return QStringView(s).mid(spans[sig[k]].b, spans[sig[k]].n); };
  bool negative = false;
  int at = b;
  // The minus is a token of its own, so -5 arrives as two tokens and is still read as one literal.
  // Other items of several tokens, such as 1 + 2 or f(x), stay expressions.
  if (e - b == 2 && spans[sig[b]].k == K::Op && view(b) == u'-' && spans[sig[b + 1]].k == K::Number) {
    negative = true;
    at = b + 1;
  } else if (e - b != 1) {
    return true;
  }
  const Span& t = spans[sig[at]];
  const QStringView text = view(at);
  switch (t.k) {
    case K::String:
    case K::DQuoted: {
      const QChar quote = text[0];
      QStringView inner = text.mid(1, text.size() - 2);
      // The stored value has the doubled quote undone: 'O''Neil' gives O'Neil. A text without one
      // skips the replacement.
      if (inner.indexOf(quote) >= 0) {
        const QString doubled(2, quote);
        item->text = inner.toString().replace(doubled, QString(quote)).toUtf8();
      } else {
        item->text = inner.toUtf8();
      }
      item->kind = InsertRow::Literal::Text;
      return true;
    }
    case K::Date: {
      bool ok = false;
      const QDateTime d = vb::CDate(text.mid(1, text.size() - 2).toString().trimmed(), &ok);
      if (!ok) return false;  // the whole statement reports it
      item->text = d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
      item->kind = InsertRow::Literal::Text;
      return true;
    }
    case K::Number: {
      bool whole = false;
      if (!IsNumberLiteral(text, &whole)) return true;
      if (whole && WholeNumber(text, negative, &item->integer)) {
        item->kind = InsertRow::Literal::Integer;
      } else {
        // The digits are kept in their written form, and a whole number too large for 64 bits also
        // ends up here. The sign is joined directly to them, even when blanks stood between the
        // two tokens.
        item->text = negative ? QByteArray("-") + text.toLatin1() : text.toLatin1();
        item->kind = InsertRow::Literal::Real;
      }
      return true;
    }
    default:
      return true;
  }
}

}  // namespace

bool SplitInsert(const QString& s, InsertRow* out) {
  // Kept per thread so that repeated calls reuse their memory. Both are cleared before they are
  // filled, so nothing carries over from the previous statement.
  thread_local std::vector<Span> spans;
  thread_local std::vector<int> sig;
  QString ignored;
  if (!Scan(s, true, &spans, &ignored)) return false;
  sig.clear();
  for (int i = 0; i < int(spans.size()); ++i) {
    const Span& t = spans[i];
    if (t.k == K::Space) continue;
    const QStringView text = QStringView(s).mid(t.b, t.n);
    // Parameter marks would be numbered together with the bound values.
    if (t.k == K::Op && (text == u'?' || text == u':' || text == u'@')) return false;
    if (t.k == K::Word && (text.startsWith(u'$') || text.startsWith(u'?'))) return false;
    sig.push_back(i);
  }
  const int n = int(sig.size());
  // Past the end kind answers Space, which no entry of sig can have, so looking ahead needs no
  // bounds check. view has no such guard and must be called only after kind or n has been tested.
  const auto kind = [&](int k) { return k < n ? spans[sig[k]].k : K::Space; };
  const auto view = [&](int k) { return QStringView(s).mid(spans[sig[k]].b, spans[sig[k]].n); };
  const auto word = [&](int k, const char* w) {
    return kind(k) == K::Word && view(k).compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
  };
  const auto name = [&](int k) { return k < n && IsPlainName(view(k), kind(k)); };
  int k = 0;
  if (!word(k, "insert") || !word(k + 1, "into") || !name(k + 2)) return false;
  k += 3;
  if (kind(k) == K::Dot) {
    if (!name(k + 1)) return false;
    k += 2;
  }
  if (kind(k) == K::LParen) {
    ++k;
    // A name is required on every turn, so an empty list, a doubled comma and a trailing comma are
    // refused.
    while (true) {
      if (!name(k)) return false;
      ++k;
      if (kind(k) == K::Comma) { ++k; continue; }
      if (kind(k) == K::RParen) { ++k; break; }
      return false;
    }
  }
  if (!word(k, "values") || kind(k + 1) != K::LParen) return false;
  ++k;
  // head is the offset of the parenthesis that opens the values, so the text before it is the
  // statement without them. out is filled from here on, and after a later false its contents are
  // incomplete.
  out->head = spans[sig[k]].b;
  out->items.resize(0);
  out->target.clear();
  out->given.clear();
  ++k;
  // Commas separate items only at depth 0: (1, f(2, 3), 'x') gives three. The closing parenthesis
  // met at depth 0 is the one that ends the list.
  int depth = 0, start = k;
  for (; k < n; ++k) {
    const K t = kind(k);
    if (t == K::LParen) { ++depth; continue; }
    if (t == K::RParen && depth > 0) { --depth; continue; }
    if (depth > 0 || (t != K::Comma && t != K::RParen)) continue;
    if (k == start) return false;  // an empty value
    out->items.push_back({});
    if (!ReadItem(s, spans, sig, start, k, &out->items.back())) return false;
    start = k + 1;
    if (t == K::RParen) break;
  }
  // The tokens ran out before the list was closed.
  if (k >= n) return false;
  // Only a closing ";" may follow.
  ++k;
  if (k < n && kind(k) == K::Op && view(k) == u';') ++k;
  // A second row of values leaves tokens over and so gives false.
  return k == n;
}

void AppendTextLiteral(QString& out, QStringView value) {
  out += u'\'';
  // O'Neil is appended as 'O''Neil'; a value without an apostrophe is copied in one go.
  if (value.contains(u'\'')) {
    for (const QChar c : value) {
      out += c;
      if (c == u'\'') out += c;
    }
  } else {
    out += value;
  }
  out += u'\'';
}

QString InsertText(const InsertRow& row) {
  // The estimate allows each value two quotes and a comma. Doubled apostrophes may exceed it, and
  // the string then grows by itself. target has to be filled beforehand, as SplitInsert leaves it
  // empty; for the number 1 and the text O'Neil the result is target followed by (1,'O''Neil').
  qsizetype length = row.target.size() + 2;
  for (qsizetype i = 0; i < row.items.size(); ++i) length += Written(row, i).size() + 3;
  QString out;
  out.reserve(length);
  out += row.target;
  out += u'(';
  for (qsizetype i = 0; i < row.items.size(); ++i) {
    if (i > 0) out += u',';
    const QString& w = Written(row, i);
    if (row.items[i].kind == InsertRow::Literal::Text)
      AppendTextLiteral(out, w);
    else
      out += w;
  }
  out += u')';
  return out;
}

bool InsertTarget(const QString& head, QString* schema, QString* table, QStringList* columns) {
  std::vector<Span> spans;
  QString ignored;
  if (!Scan(head, true, &spans, &ignored)) return false;
  std::vector<int> sig;
  for (int i = 0; i < int(spans.size()); ++i)
    if (spans[i].k != K::Space) sig.push_back(i);
  const int n = int(sig.size());
  const auto kind = [&](int k) { return k < n ? spans[sig[k]].k : K::Space; };
  const auto view = [&](int k) { return QStringView(head).mid(spans[sig[k]].b, spans[sig[k]].n); };
  // Expects a head that SplitInsert has accepted: the first two tokens are taken for INSERT INTO
  // without a look, and the shortest form, insert into T values, has four. insert into jetdb1.T
  // (a, b) values gives the schema jetdb1, the table T and the columns a and b. Without a list,
  // columns stays empty.
  if (n < 4 || kind(2) == K::Space || !IsPlainName(view(2), kind(2))) return false;
  int k = 3;
  schema->clear();
  *table = NameText(view(2), kind(2));
  if (kind(k) == K::Dot) {
    *schema = *table;
    *table = NameText(view(k + 1), kind(k + 1));
    k += 2;
  }
  columns->clear();
  if (kind(k) == K::LParen) {
    for (++k; k < n && kind(k) != K::RParen; ++k)
      if (kind(k) != K::Comma) *columns << NameText(view(k), kind(k));
  }
  return true;
}

// ---------------------------------------------------------------------------
// ALTER COLUMN by rebuilding the table.

namespace {

struct StmtHandle {
  sqlite3_stmt* p = nullptr;
  // Finalising a null statement does nothing, so this also holds after a failed prepare.
  ~StmtHandle() { sqlite3_finalize(p); }
};

QString ColumnText(sqlite3_stmt* st, int col) {
  // The text is fetched before its length, so that sqlite3_column_bytes counts the UTF-8 form just
  // produced. NULL gives a null string.
  const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
  return t ? QString::fromUtf8(t, sqlite3_column_bytes(st, col)) : QString();
}

bool Exec(sqlite3* db, const QString& sql, QString* error) {
  char* msg = nullptr;
  if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &msg) == SQLITE_OK) return true;
  *error = QString::fromUtf8(msg ? msg : sqlite3_errmsg(db));
  // msg is allocated by sqlite3_exec and has to be given back this way; null is accepted.
  sqlite3_free(msg);
  return false;
}

// Rows of a query whose parameters are texts.
bool Rows(sqlite3* db, const QString& sql, const QStringList& params, int cols,
          QVector<QStringList>* rows, QString* error) {
  // The handle ends the statement on every return. AlterColumn depends on that, since SQLite
  // refuses to drop a table while another statement of the connection is still reading.
  StmtHandle st;
  if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st.p, nullptr) != SQLITE_OK) {
    *error = QString::fromUtf8(sqlite3_errmsg(db));
    return false;
  }
  for (int i = 0; i < params.size(); ++i) {
    const QByteArray u = params[i].toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, because u is gone after this turn of the loop
    // while the statement runs later. Parameters are numbered from 1.
    sqlite3_bind_text(st.p, i + 1, u.constData(), int(u.size()), SQLITE_TRANSIENT);
  }
  int rc;
  while ((rc = sqlite3_step(st.p)) == SQLITE_ROW) {
    QStringList row;
    for (int c = 0; c < cols; ++c) row << ColumnText(st.p, c);
    rows->push_back(row);
  }
  if (rc != SQLITE_DONE) {
    *error = QString::fromUtf8(sqlite3_errmsg(db));
    return false;
  }
  return true;
}

QString Unquoted(const QString& name) {
  const QString n = name.trimmed();
  if (n.size() >= 2 && ((n.startsWith(u'[') && n.endsWith(u']')) || (n.startsWith(u'"') && n.endsWith(u'"')) ||
                        (n.startsWith(u'`') && n.endsWith(u'`')))) {
    return n.mid(1, n.size() - 2);
  }
  return n;
}

}  // namespace

// Rebuilds the table: its stored CREATE TABLE is edited and run under a temporary name, the rows
// are copied, the old table is dropped and the new one renamed. The lookups come before the
// savepoint, so a failure there has nothing to undo; a failed step after it is rolled back. error
// may be null.
bool AlterColumn(sqlite3* db, const QString& table, const QString& column, const QString& columnType,
                 QString* error) {
  QString dummy;
  QString& err = error ? *error : dummy;
  const QString tableName = Unquoted(table);
  const QString columnName = Unquoted(column);
  QVector<QStringList> rows;
  if (!Rows(db, QStringLiteral("select name, sql from sqlite_master where type = 'table' and name = ?1 collate nocase"),
            {tableName}, 2, &rows, &err)) {
    return false;
  }
  if (rows.isEmpty()) {
    err = QStringLiteral("no such table: %1").arg(tableName);
    return false;
  }
  // The stored spelling is used from here on: this lookup ignores letter case, but the later
  // comparison with tbl_name does not.
  const QString name = rows[0][0];
  const QString createSql = rows[0][1];

  Toks toks;
  if (!Tokenize(createSql, false, &toks, &err)) return false;
  Stmt s(std::move(toks));
  // The table's name follows TABLE [IF NOT EXISTS].
  int nameTok = s.Find(0, s.size(), "table");
  nameTok = s.Next(nameTok);
  // Steps from IF over NOT and EXISTS to the name.
  if (nameTok < s.size() && Is(s.v[nameTok], "if")) nameTok = s.Next(s.Next(s.Next(nameTok)));
  int open = nameTok;
  while (open < s.size() && s.v[open].k != K::LParen) ++open;
  if (open >= s.size() || s.match[open] < 0) {
    err = QStringLiteral("the table %1 has no column list").arg(name);
    return false;
  }
  int typeB = -1, typeE = -1;
  for (int i = open + 1; i < s.match[open] && typeB < 0;) {
    int c = i;
    while (c < s.match[open] && s.v[c].k != K::Comma) c = s.Skip(c);
    const int n = s.Sig(i, c);
    // The excluded words begin table constraints and count only when unquoted, so a column stored
    // as [check] is still found.
    if (n < c && IsName(s.v[n]) && NameOf(s.v[n]).compare(columnName, Qt::CaseInsensitive) == 0 &&
        !IsAny(s.v[n], {"constraint", "primary", "unique", "check", "foreign"})) {
      typeB = n + 1;
      typeE = typeB;
      // The type is everything up to the first constraint word: in Note text(50) not null it is
      // text(50). For a column without a type the range is empty and the new type is simply
      // inserted. The constraints lie outside the range and are carried over.
      for (int k = s.Sig(typeB, c); k < c; k = s.Sig(s.Skip(k), c)) {
        if (IsAny(s.v[k], {"constraint", "primary", "not", "null", "unique", "check", "default", "collate",
                           "references", "generated", "as"})) {
          break;
        }
        typeE = s.Skip(k);
      }
    }
    i = c + 1;
  }
  if (typeB < 0) {
    err = QStringLiteral("no such column: %1.%2").arg(name, columnName);
    return false;
  }
  QString newType = columnType.trimmed();
  if (IsTextTypeWithoutTextAffinity(newType.section(u'(', 0, 0).trimmed())) newType += QStringLiteral(" Text");
  // An auto-number becomes plain INTEGER here. A key is not added with the type, because the
  // column keeps the constraints it already had.
  if (newType.compare(QLatin1String("counter"), Qt::CaseInsensitive) == 0 ||
      newType.compare(QLatin1String("autoincrement"), Qt::CaseInsensitive) == 0) {
    newType = QStringLiteral("INTEGER");
  }
  const QString temp = QStringLiteral("jet_rebuild_") + name;
  Edits ed;
  ed.Replace(nameTok, nameTok + 1, QuoteName(temp));
  ed.Replace(typeB, typeE, u' ' + newType);
  const QString newSql = ed.Render(s);

  // Read before the drop, which takes the table's indexes and triggers with it. Entries without
  // SQL are the automatic indexes behind UNIQUE and PRIMARY KEY, which the new CREATE TABLE makes
  // again.
  QVector<QStringList> extras, cols;
  if (!Rows(db, QStringLiteral("select sql from sqlite_master where tbl_name = ?1 and type in ('index', 'trigger') "
                               "and sql is not null"),
            {name}, 1, &extras, &err) ||
      !Rows(db, QStringLiteral("select name from pragma_table_info(?1)"), {name}, 1, &cols, &err)) {
    return false;
  }
  // The same list names the columns on both sides of the copy, so each value goes to the column of
  // its own name.
  QStringList colList;
  for (const QStringList& c : cols) colList << QuoteName(c[0]);
  const QString colText = colList.join(QStringLiteral(", "));

  QVector<QStringList> legacy;
  if (!Rows(db, QStringLiteral("pragma legacy_alter_table"), {}, 1, &legacy, &err)) return false;
  const bool wasLegacy = !legacy.isEmpty() && legacy[0][0] == QLatin1String("1");

  // A savepoint can be opened inside a transaction of the caller as well as without one, whereas
  // BEGIN would fail in the first case.
  if (!Exec(db, QStringLiteral("savepoint jet_alter_column"), &err)) return false;
  // Renaming with views on the table checks the views against the schema:
  // the legacy rename leaves them alone, as they name the table by its name.
  bool ok = Exec(db, QStringLiteral("pragma legacy_alter_table = on"), &err) && Exec(db, newSql, &err) &&
            Exec(db, QStringLiteral("insert into %1 (%2) select %2 from %3").arg(QuoteName(temp), colText, QuoteName(name)),
                 &err) &&
            Exec(db, QStringLiteral("drop table %1").arg(QuoteName(name)), &err) &&
            Exec(db, QStringLiteral("alter table %1 rename to %2").arg(QuoteName(temp), QuoteName(name)), &err);
  // Run after the rename, because these stored statements name the table by its real name. One
  // that fails undoes the whole rebuild.
  for (int i = 0; ok && i < extras.size(); ++i) ok = Exec(db, extras[i][0], &err);
  QString ignored;
  if (ok) {
    ok = Exec(db, QStringLiteral("release jet_alter_column"), &err);
  } else {
    // Rolling back to a savepoint undoes the work but leaves the savepoint open, hence the release
    // after it. Their messages go to ignored, so err keeps the failure that led here.
    Exec(db, QStringLiteral("rollback to jet_alter_column"), &ignored);
    Exec(db, QStringLiteral("release jet_alter_column"), &ignored);
  }
  if (!wasLegacy) Exec(db, QStringLiteral("pragma legacy_alter_table = off"), &ignored);
  return ok;
}

}  // namespace ado::jet
