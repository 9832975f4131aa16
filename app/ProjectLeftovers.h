#pragma once
// What stopped runs left in and beside a project folder, dealt with before
// the project opens: an export cut short beside it, units of work cut short
// in it, the scratch folders of a coordinate conversion, a journal that can
// no longer be replayed. What is not provably the program's own for this
// project is left as it is and told, in one message.

#include <QString>
#include <QStringList>

namespace ProjectLeftovers {

// The exports into the folder of the project database `databasePath`
// (ExportPlacing::Sweep); run first, as a placing cut short may have set the
// database aside.
void SweepExports(const QString& databasePath, QStringList* told);

// The units of work, conversion scratch folders and stale journal of the
// project; only by the installation that may write the project. False when
// a unit could not be finished or undone (ProjectUnit::Recover);
// `unfinished` gets the account of each committed unit left unfinished.
bool Recover(const QString& databasePath, QStringList* told, QStringList* unfinished = nullptr);

// The one message for what was left: a heading and one line each, the first
// 20 of them and the count of the rest.
QString Text(const QStringList& told);

}  // namespace ProjectLeftovers
