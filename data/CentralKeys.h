#pragma once
// The unique keys that keep rows of the central tables single: the numbers
// of Forest_Card on (UnitID, Code), the parameters of Forest_UnitParameter
// on (UnitID, Name). Tables made before a key, or by hand, lack it; it is
// looked for on the open central connection and added where the login may
// (the unit's scripts add it too). What a table without its key may still
// do is the caller's rule.

#include <QString>

class VBDbOper;
namespace ado {
class Connection;
}

namespace central {

// The engine behind myDbWeb, from the installation's settings.
enum class Kind { Embedded, PostgreSql, SqlServer };
Kind KindOfCentral();

// A unique key of two columns of qovantrel.<table>.
struct UniqueKey {
  QString table;
  QString first, second;
  // SQL Server's index is filtered by this condition ("" for none), and its
  // catalogue keeps the condition as `filterDefinition`.
  QString sqlServerWhere, filterDefinition;
};

enum class KeyState {
  InPlace,  // the key is there (or was added now)
  Missing,  // still missing: the login may not add it, or rows collide
  Failed    // the catalogue could not be read (the provider's error shown)
};

// Looks for `key` on web's connection (opened again once when it was lost)
// and adds it when missing; `beforeAdding`, when given, runs first (to mend
// rows that would keep the key out).
KeyState EnsureUniqueKey(VBDbOper& web, const UniqueKey& key, void (*beforeAdding)() = nullptr);

// The first value of the one row of `sql` as a whole number; False when the
// statement failed.
bool ReadCount(ado::Connection& c, const QString& sql, qint64* n);

}  // namespace central
