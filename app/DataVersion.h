#pragma once
// The data version of project databases and its conversion: the schema steps
// from each older version up to the current one, the saved queries 视图_…
// re-created over the converted tables, and, for the oldest version, the
// column rename in the attribute tables of the two project layers.
//
// A conversion is all or nothing: the database is copied to a backup beside
// it first, and the steps with the layer rename are one unit of work on the
// project (ProjectUnit): a failure anywhere (a step, a saved query, the
// dictionary refill, the layer rename) or a stop at any moment leaves the
// database and the layers both converted or both as they were.

#include <QString>
#include <QStringList>
#include <QVector>

class VBDbOper;

namespace DataVersion {

// "4.1.1": only a project at exactly this version opens.
QString Current();
// The versions a conversion knows, oldest first (the current one last).
const QStringList& KnownVersions();

struct SavedQuery {
  QString name;  // 视图_…
  QString text;  // the select it stands for
};
// The 14 saved queries in the order they are re-created.
const QVector<SavedQuery>& SavedQueries();

enum class Outcome {
  Converted,   // the steps of the version read ran (or it was current): now Current()
  OpenFailed,  // the database did not open; nothing was written
  Refused,     // a version outside KnownVersions(); nothing was written
  Failed,      // a step failed; the database and the layers are as they were
  Held,        // another installation holds the project (error: who); nothing was written
};

struct Result {
  Outcome outcome = Outcome::OpenFailed;
  QString versionRead;  // the data version found ("" when none could be read)
  QString backupPath;   // the copy made before the steps ("" when none was needed)
  QString error;        // what failed (Failed only)
};

// What an open project database holds, as the project opening sees it.
struct DatabaseCheck {
  enum class State {
    Current,     // the current version with every table of the register
    Older,       // an older (or no, or unreadable) data version: a conversion may help
    Newer,       // a version above Current(): written by a newer program
    NotAProject, // none of the register's tables: some other database
    Incomplete,  // tables of the register are missing (`missing`)
  };
  State state = State::NotAProject;
  QString version;      // the data version read ("" when none)
  QStringList missing;  // Incomplete: the missing tables, in the register's order
};
// The tables of a project database at the current version.
const QStringList& ProjectTables();
// Looks at the open project database `db`: its tables and its data version
// (a missing version row is created empty, as the opening has always done;
// nothing is written into a database that is not a project).
DatabaseCheck CheckDatabase(VBDbOper& db);

// The backup a conversion of `path` makes: "<path>.<version>.bak".
QString BackupPath(const QString& path, const QString& version);

// Converts the project database `path` (opened with `password`) to the
// current version; the dictionary 字段值 is refilled from the template
// `templatePath` (opened with the same password).
Result Convert(const QString& path, const QString& password, const QString& templatePath);

}  // namespace DataVersion
