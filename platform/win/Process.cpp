/*
 * Lists, starts and ends processes, reading their state from /proc. StartCommand splits its line
 * and goes through StartProgram, which records the new process with its start time in g_started.
 * EndStartedProcesses kills from that record alone, so processes started by other means are left
 * alone even under the same name. ReadStat supplies the state and start time that the others judge
 * by.
 */
#include "platform/win/Process.h"

#include <signal.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/vb/App.h"

namespace win {
namespace {

QByteArray ReadProcFile(qint64 pid, const char* name) {
  QFile f(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

// State letter and start time (clock ticks after boot) from /proc/<pid>/stat.
bool ReadStat(qint64 pid, char* state, quint64* startTime) {
  const QByteArray stat = ReadProcFile(pid, "stat");
  // The command name is in parentheses and may itself hold blanks and ")".
  const qsizetype close = stat.lastIndexOf(')');
  if (close < 0) return false;
  // Skips the ")" and the blank after it, so that the state letter becomes the first field.
  const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
  // fields[0] is the state (field 3), fields[19] the start time (field 22).
  if (fields.size() < 20 || fields[0].isEmpty()) return false;
  if (state) *state = fields[0][0];
  if (startTime) *startTime = fields[19].toULongLong();
  return true;
}

QString ExeName(qint64 pid) {
  QString target = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
  if (!target.isEmpty()) {
    const QLatin1String deleted(" (deleted)");
    // Linux adds this ending to the link once the program's file has been removed or replaced, as
    // an update does while the program runs.
    if (target.endsWith(deleted)) target.chop(deleted.size());
    return QFileInfo(target).fileName();
  }
  // The link cannot be read for kernel threads or, without the rights, for other users' processes.
  // The name in comm serves then, though Linux cuts a program's name there to 15 characters.
  return QString::fromLocal8Bit(ReadProcFile(pid, "comm")).trimmed();
}

struct Started {
  qint64 pid;
  quint64 startTime;  // tells the process apart from a later one given the same id
};

// Guards g_started, which Track and EndStartedProcesses both change.
std::mutex g_mutex;
std::vector<Started> g_started;

qint64 Track(qint64 pid) {
  quint64 startTime = 0;
  // A process that is already gone still has its id returned, since it was started, but it is not
  // recorded.
  if (pid <= 0 || !ReadStat(pid, nullptr, &startTime)) return pid > 0 ? pid : 0;
  std::lock_guard<std::mutex> lock(g_mutex);
  g_started.push_back({pid, startTime});
  return pid;
}

}  // namespace

QList<ProcessEntry> ProcessList() {
  QList<ProcessEntry> list;
  const QStringList dirs =
      QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString& d : dirs) {
    bool ok = false;
    const qint64 pid = d.toLongLong(&ok);
    if (!ok || pid <= 0) continue;
    char state = 0;
    // A process may end between the listing and this read; it is left out, as are zombies (Z) and
    // dead ones (X).
    if (!ReadStat(pid, &state, nullptr) || state == 'Z' || state == 'X') continue;
    list.push_back({pid, ExeName(pid)});
  }
  std::sort(list.begin(), list.end(),
            [](const ProcessEntry& a, const ProcessEntry& b) { return a.pid < b.pid; });
  return list;
}

QStringList SplitCommandLine(const QString& commandLine) {
  return QProcess::splitCommand(commandLine);
}

qint64 StartProgram(const QString& program, const QStringList& arguments) {
  if (program.isEmpty()) return 0;
  qint64 pid = 0;
  bool started = false;
  // A child inherits the file mask in force when it starts, so the start itself has to run inside
  // this call.
  vb::App::WithUsersFileMask(
      [&] { started = QProcess::startDetached(program, arguments, QString(), &pid); });
  if (!started) return 0;
  return Track(pid);
}

qint64 StartCommand(const QString& commandLine) {
  QStringList args = SplitCommandLine(commandLine);
  if (args.isEmpty()) return 0;
  const QString program = args.takeFirst();
  return StartProgram(program, args);
}

bool IsRunning(qint64 pid) {
  char state = 0;
  return pid > 0 && ReadStat(pid, &state, nullptr) && state != 'Z' && state != 'X';
}

// Goes through the record, kills what matches the name and rebuilds the list from what remains.
// The count is of signals accepted; the function does not wait for the processes to disappear.
int EndStartedProcesses(const QString& exeName) {
  std::lock_guard<std::mutex> lock(g_mutex);
  int ended = 0;
  std::vector<Started> still;
  for (const Started& s : g_started) {
    char state = 0;
    quint64 startTime = 0;
    if (!ReadStat(s.pid, &state, &startTime) || startTime != s.startTime || state == 'Z' ||
        state == 'X')
      continue;  // gone (or its id now names another process)
    if (ExeName(s.pid).compare(exeName, Qt::CaseInsensitive) == 0 &&
        ::kill(pid_t(s.pid), SIGKILL) == 0) {
      ++ended;
      continue;
    }
    // Kept for a later call: its name differs, or the signal could not be sent.
    still.push_back(s);
  }
  g_started.swap(still);
  return ended;
}

}  // namespace win
