#pragma once
// The attribute expression of a layer's searches (SearchExpression and the
// filter of SearchByDistance / SearchShape): comparisons of fields with
// literals joined by and / or / not. Parse once, bind to the layer's field
// names, then test each record. An empty expression matches every record;
// an expression with a syntax error matches none.
//
// Syntax (keywords and field names without regard to case):
//   a or b, a and b, not a, ( a )           not binds tightest, then and, then or
//   x = y, <>, !=, <, >, <=, >=
//   x like 'pattern', x not like 'pattern'  % any run of characters, _ one
//   x is null, x is not null
//   field names bare (图斑编号, ID) or in brackets ([林 班]); a table's
//   field as 表.字段 or [表].[字段] (the one name "表.字段")
//   'text with ''doubled'' quotes', 12, -3.5, 1e3, #2020-05-01#, true, false
//   featureid                               the record number
//
// Comparisons: text with text exactly (ordinal); numbers numerically; text
// with a number numerically when the text is a number, otherwise false; a
// date with a date or with text that reads as a date; a logical value with
// a logical value or a number (non-zero is true). A comparison or like with
// a NULL (a missing value) is false, so "not (x = 1)" holds for a NULL x.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <optional>
#include <vector>

namespace mo {

class Expression {
 public:
  // Field index of the pseudo-field featureid after Bind.
  static constexpr int kFeatureId = -1;
  // Field index of a name not yet bound.
  static constexpr int kUnbound = -2;

  // The empty expression: valid, bound, matches every record.
  Expression() = default;

  // Never fails hard: a syntax error gives an invalid expression whose
  // Error() (and *error) says what and where.
  static Expression Parse(const QString& text, QString* error = nullptr);

  bool IsValid() const { return mError.isEmpty(); }
  bool IsEmpty() const { return mRoot < 0 && IsValid(); }
  QString Text() const { return mText; }
  QString Error() const { return mError; }

  // Resolves every field name against fieldNames without regard to case;
  // "featureid" is always the record number. False (and the expression
  // stays unbound) when a name is not among them or the expression is
  // invalid.
  bool Bind(const QStringList& fieldNames, QString* error = nullptr);
  bool IsBound() const { return mBound; }

  // Whether the record matches. value(i) gives the record's value of field
  // i of the bound list; featureId is the record number. False when the
  // expression is invalid or, naming fields, is not bound.
  bool Matches(const std::function<QVariant(int field)>& value, qint64 featureId) const;

  // A plain equality on one field: "f = literal", or several of them on the
  // same field joined by or. values holds each literal once, in order
  // (QString for quoted text, double for a number). A record matches when
  // Equal(its value, one of values) holds, so a layer can answer from an
  // index of that field. field is the bound index (kFeatureId for the
  // record number; kUnbound before Bind).
  struct Equality {
    QString fieldName;
    int field = kUnbound;
    QVariantList values;
  };
  std::optional<Equality> PlainEquality() const;

  // The expression as the condition of an SQL statement over a database
  // table: field i of the bound list is written as columns[i] (the caller's
  // checked, quoted identifier), every literal as a parameter mark "?" whose
  // value is appended to *params, so no literal reaches the statement as
  // text. A comparison or like with NULL is false there too. Empty for the
  // empty expression; false when the expression is invalid or unbound, or
  // names featureid or a field without a column.
  bool ToSql(const QStringList& columns, QString* sql, QVariantList* params) const;

  // The "=" of the language on two values, with its rules for types and NULL.
  static bool Equal(const QVariant& a, const QVariant& b);
  // A value the language compares as a number (not NULL).
  static bool IsNumber(const QVariant& v);

 private:
  enum class Kind { Or, And, Not, Compare, Like, IsNull };
  enum class Op { Eq, Ne, Lt, Gt, Le, Ge };
  struct Operand {
    bool isField = false;
    QString name;         // field name as written
    int field = kUnbound;  // bound index
    QVariant literal;     // QString, double, bool, QDate/QDateTime; invalid = NULL
  };
  struct Node {
    Kind kind = Kind::And;
    Op op = Op::Eq;
    std::vector<int> children;  // Or, And, Not
    Operand left, right;        // Compare, Like (right is the pattern), IsNull (left)
  };
  class Parser;

  bool Eval(int node, const std::function<QVariant(int)>& value, qint64 featureId) const;
  QVariant ValueOf(const Operand& o, const std::function<QVariant(int)>& value,
                   qint64 featureId) const;
  bool CollectEquality(int node, Equality* out, bool* first) const;
  bool SqlOf(int node, const QStringList& columns, QString* sql, QVariantList* params) const;

  QString mText;
  QString mError;
  std::vector<Node> mNodes;
  int mRoot = -1;  // -1: the empty expression
  bool mHasFields = false;
  bool mBound = true;
};

}  // namespace mo
