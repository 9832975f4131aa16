#pragma once
// Processes: the list of running processes, and programs started by this
// program. Commands are started directly, never through a shell; a command
// line is split into program and arguments at blanks, double quotes grouping
// (three double quotes stand for one literal quote). Only processes that this program
// started itself can be ended through this layer, and nothing is ever ended by
// name alone.

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace win {

struct ProcessEntry {
  qint64 pid = 0;
  // The executable's file name ("sleep"); for a process whose executable
  // cannot be read, the kernel's short name of it.
  QString exeName;
};

// The running processes (zombies left out), in process id order.
QList<ProcessEntry> ProcessList();

// Splits a command line into program and arguments.
QStringList SplitCommandLine(const QString& commandLine);

// Starts the command line's program (found on PATH) with its arguments,
// detached from this program; returns its process id, 0 when it could not be
// started.
qint64 StartCommand(const QString& commandLine);
// Starts `program` with `arguments` as given (no splitting).
qint64 StartProgram(const QString& program, const QStringList& arguments = {});

// Ends, at once, every process that this program started through
// StartCommand/StartProgram, that still runs, and whose executable name equals
// `exeName` without regard to case. Returns how many were ended.
int EndStartedProcesses(const QString& exeName);

// True while process `pid` runs (a zombie does not).
bool IsRunning(qint64 pid);

}  // namespace win
