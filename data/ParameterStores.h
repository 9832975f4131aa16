#pragma once
// Parameter stores: named text values that outlive a run, each store with a
// read (a missing key is written with the reader's default, which is then
// returned) and a write.
//   system store   table 系统参数 (参数名称, 参数值) of myDbSystem
//   project store  table 系统参数 of a given VBDbOper
//   central store  qovantrel.Forest_UnitParameter (ID, Name, Value, UnitID) of
//                  myDbWeb, one set of keys per unit code (myUnitCode())
//   registry store values under HKEY_LOCAL_MACHINE\software\qovantrel\Tarvokin\系统参数
//   file store     lines key=value of config.ini in the program folder
// Also the central database's connection (SetWebDBLink), the comparison of
// version texts and the system version.
//
// A write of the system or project store replaces the key's rows in one
// transaction (delete, then insert; rolled back when either fails). The
// central store keeps one row per unit and key under a unique key on
// (UnitID, Name), added where it is missing and the login may (a table that
// keeps it out is read, but not written, with a message why): a write is
// one upsert, and a read that finds several rows uses one and removes the
// rest. The Set… functions return `Value` as callers expect (the central
// one "" on failure); `ok`, when given, tells whether the value was really
// written.

#include <QString>

class VBDbOper;

QString GetParameterDB(const QString& Key, const QString& dValue = QString());
QString SetParameterDB(const QString& Key, const QString& Value, bool* ok = nullptr);

QString GetParameterDB2(VBDbOper& VBDbOper1, const QString& Key, const QString& dValue = QString());
QString SetParameterDB2(VBDbOper& VBDbOper1, const QString& Key, const QString& Value,
                        bool* ok = nullptr);

// "" when the central database cannot be reached or the statement fails.
QString GetParameterDB_Web(const QString& Key, const QString& dValue = QString());
QString SetParameterDB_Web(const QString& Key, const QString& Value, bool* ok = nullptr);
// Reads the unit's value of `Key` without creating it: `Found` whether a row
// is there. False when the central database cannot be read.
bool ReadParameterDB_Web(const QString& Key, QString* Value, bool* Found);

QString GetParameter(const QString& Key, const QString& dValue = QString());
QString SetParameter(const QString& Key, const QString& Value, bool* ok = nullptr);

// An empty `Path` is config.ini in the program folder, an empty `MidStr` "=".
// A line answers `Key` when it holds `MidStr` exactly once and its text
// before it equals `Key` exactly.
QString GetParameterFile(const QString& Key, const QString& dValue = QString(),
                         const QString& Path = QString(), const QString& MidStr = QString());
QString SetParameterFile(const QString& Key, const QString& Value, const QString& Path = QString(),
                         const QString& MidStr = QString(), bool* ok = nullptr);

// 0: either text is not a version of three numeric parts; 1: Version1 is
// newer; 2: equal; 3: Version1 is older. Parts compare as numbers.
int CompareVersion(const QString& Version1, const QString& Version2);

// The system version: the stored "系统版本" when it is the program's version
// (vb::App::Version, 5.1.0) or newer, else the program's version (stored then).
QString GetSystemVersion();

// Opens myDbSystem on Model/Database.mdb of the program folder with the
// installation's database password.
bool OpenSystemDataBase(bool Prompt = true);

// Gives myDbWeb the central connection string from the installation's
// settings and registers the server it names; with no server configured the
// embedded central database (Central.db in the program folder, copied from
// Model/Central.db when missing) stands in. Opens nothing.
void SetWebDBLink();
