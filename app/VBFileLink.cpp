/*
 * Registers a file extension with the desktop by writing two files under the user's data folder, a
 * MIME package and a desktop entry, and handles the program's command line. Link writes both
 * files, State checks them and DisLink removes them; the two are tied together by the string from
 * MimeType, which has to be the same in both. None of these refreshes the desktop's caches, so
 * RunAgainExploer2 has to follow a change for it to show at once. The command line is a separate
 * matter: SetCommandLine stores the arguments in one static list, and GetFilePath searches them
 * through CommandArguments.
 */
#include "app/VBFileLink.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

#include "map/display/SettingsXml.h"
#include "platform/vb/App.h"
#include "platform/vb/FileModes.h"

namespace {

QStringList& CommandLineArguments() {
  static QStringList args;
  return args;
}

// The folder is created first, as a new user may not have it yet. QSaveFile writes to a temporary
// file and replaces the target only on commit, so a failed write leaves the earlier file whole.
// The callers here ignore the result.
bool WriteWhole(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QSaveFile f(path);
  if (!vb::FileModes::Open(f)) return false;
  f.write(bytes);
  return f.commit();
}

// A value of a desktop entry: blanks, quotes and backslashes escaped as the
// Exec key wants them inside double quotes.
QString QuotedExec(const QString& path) {
  QString q = path;
  // Backslashes have to be doubled before the other replacements: a quote becomes \" below, and
  // doubling afterwards would turn that into \\" and end the quoted text early.
  q.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
  q.replace(QLatin1Char('"'), QStringLiteral("\\\""));
  q.replace(QLatin1Char('`'), QStringLiteral("\\`"));
  q.replace(QLatin1Char('$'), QStringLiteral("\\$"));
  return QLatin1Char('"') + q + QLatin1Char('"');
}

// The command that opens a file with the program: on the program folder in
// use when TARVOKIN_HOME chose it, so that a project opened from the desktop
// finds the same configuration and databases.
QString OpenCommand(const QString& programPath) {
  // %f stands outside the quotes so that the desktop recognises it as the placeholder for the
  // opened file, as in "/opt/my app/prog" %f.
  QString command = QuotedExec(programPath) + QStringLiteral(" %f");
  // The whole assignment is quoted, not just the path, so that env receives it as one argument
  // even when the folder has blanks.
  if (!qEnvironmentVariableIsEmpty("TARVOKIN_HOME"))
    command = QStringLiteral("env ") + QuotedExec(QStringLiteral("TARVOKIN_HOME=") + vb::App::Path()) +
              QLatin1Char(' ') + command;
  return command;
}

// Blocks the caller for up to 2 seconds for the start and 10 for the run. A tool still running
// then is killed when the QProcess goes out of scope; its exit code is not looked at.
void RunIfInstalled(const QString& program, const QStringList& args) {
  const QString exe = QStandardPaths::findExecutable(program);
  if (exe.isEmpty()) return;
  QProcess p;
  p.start(exe, args);
  if (p.waitForStarted(2000)) p.waitForFinished(10000);
}

}  // namespace

QString VBFileLink::TypeName(const QString& extension) {
  return QStringLiteral("QOVANTREL.") + extension;
}

// Lower case here, while TypeName keeps the case given: "FPD" gives files named QOVANTREL.FPD but
// the type application/x-qovantrel-fpd.
QString VBFileLink::MimeType(const QString& extension) {
  return QStringLiteral("application/x-qovantrel-") + extension.toLower();
}

QString VBFileLink::DataHome() {
  const QString env = qEnvironmentVariable("XDG_DATA_HOME");
  // A variable that is set but empty counts as not set.
  if (!env.isEmpty()) return env;
  return QDir::homePath() + QStringLiteral("/.local/share");
}

QString VBFileLink::MimePackagePath(const QString& extension) {
  return DataHome() + QStringLiteral("/mime/packages/") + TypeName(extension) +
         QStringLiteral(".xml");
}

QString VBFileLink::DesktopEntryPath(const QString& extension) {
  return DataHome() + QStringLiteral("/applications/") + TypeName(extension) +
         QStringLiteral(".desktop");
}

void VBFileLink::Link(const QString& extension, const QString& programPath,
                      const QString& iconPath) const {
  // Both old files go first, so if a write below fails, State finds that file missing instead of
  // trusting an outdated one.
  DisLink(extension);
  const QString icon = iconPath.isEmpty() ? programPath : iconPath;
  const QString mime = MimeType(extension);

  QDomDocument doc;
  doc.appendChild(doc.createProcessingInstruction(QStringLiteral("xml"),
                                                  QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
  QDomElement info = doc.createElement(QStringLiteral("mime-info"));
  info.setAttribute(QStringLiteral("xmlns"),
                    QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info"));
  doc.appendChild(info);
  QDomElement type = doc.createElement(QStringLiteral("mime-type"));
  type.setAttribute(QStringLiteral("type"), mime);
  info.appendChild(type);
  // The type's description.
  QDomElement comment = doc.createElement(QStringLiteral("comment"));
  comment.appendChild(doc.createTextNode(QStringLiteral("ORVEX")));
  type.appendChild(comment);
  QDomElement glob = doc.createElement(QStringLiteral("glob"));
  // State looks for exactly this pattern, so the two have to change together.
  glob.setAttribute(QStringLiteral("pattern"), QStringLiteral("*.") + extension);
  type.appendChild(glob);
  WriteWhole(MimePackagePath(extension), doc.toByteArray(2));

  // The three values go in through a single arg call, which doesn't search inserted text again;
  // chained calls could replace a % sequence inside a path.
  const QString entry = QStringLiteral(
                            "[Desktop Entry]\n"
                            "Type=Application\n"
                            "Name=Tarvokin\n"
                            "Comment=ORVEX\n"
                            "Icon=%1\n"
                            "Exec=%2\n"
                            "MimeType=%3;\n"
                            "NoDisplay=true\n"
                            "Terminal=false\n")
                            .arg(icon, OpenCommand(programPath), mime);
  WriteWhole(DesktopEntryPath(extension), entry.toUtf8());
}

void VBFileLink::AddLink(const QString& valueName, const QString& extension,
                         const QString& programPath) const {
  // The entry's keys up to its first other group, the key set in place or
  // added at their end; the unnamed value is the open command itself.
  const QString key = valueName.isEmpty() ? QStringLiteral("Exec") : valueName;
  QFile f(DesktopEntryPath(extension));
  QStringList lines;
  // A missing or unreadable entry leaves the list empty, and a new one is started below.
  if (f.open(QIODevice::ReadOnly)) lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
  f.close();
  while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  if (lines.isEmpty()) lines << QStringLiteral("[Desktop Entry]");
  const QString line = key + QLatin1Char('=') + OpenCommand(programPath);
  // Where a new key goes: the end of the file, or the line of the next group. With [Desktop
  // Entry], Name=… and [Desktop Action x], end becomes 2 and the key still lands in the first
  // group.
  qsizetype end = lines.size();
  bool set = false;
  for (qsizetype i = 1; i < lines.size(); ++i) {
    if (lines[i].startsWith(QLatin1Char('['))) {
      end = i;
      break;
    }
    // The whole text before the first "=" is compared, so Name doesn't match Name[de], while
    // blanks around the key don't matter.
    if (lines[i].section(QLatin1Char('='), 0, 0).trimmed() == key) {
      lines[i] = line;
      set = true;
      break;
    }
  }
  if (!set) lines.insert(end, line);
  WriteWhole(DesktopEntryPath(extension), (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
}

bool VBFileLink::State(const QString& extension) const {
  if (!QFileInfo::exists(DesktopEntryPath(extension))) return false;
  // Read within the bounds of a settings file; one beyond them is told and
  // counts as no registration (the start writes it again).
  const QString path = MimePackagePath(extension);
  QString refused;
  const std::optional<QByteArray> bytes = settings_xml::ReadFile(path, &refused);
  if (!refused.isEmpty())
    settings_xml::TellNotRead(QStringLiteral("文件类型注册文件"), path, refused, QStringLiteral("重新注册"));
  if (!bytes) return false;
  QDomDocument doc;
  if (!doc.setContent(*bytes)) return false;
  const QDomNodeList types = doc.documentElement().elementsByTagName(QStringLiteral("mime-type"));
  for (int i = 0; i < types.count(); ++i) {
    const QDomElement type = types.at(i).toElement();
    const QDomNodeList globs = type.elementsByTagName(QStringLiteral("glob"));
    for (int g = 0; g < globs.count(); ++g) {
      const QString pattern = globs.at(g).toElement().attribute(QStringLiteral("pattern"));
      if (pattern != QStringLiteral("*.") + extension) continue;
      // The first glob with this pattern settles the answer; later declarations are not consulted.
      return type.attribute(QStringLiteral("type")).trimmed().toLower() == MimeType(extension);
    }
  }
  return false;
}

void VBFileLink::DisLink(const QString& extension) const {
  // Removing a file that isn't there merely returns false, so Link can call this before any
  // registration exists.
  QFile::remove(MimePackagePath(extension));
  QFile::remove(DesktopEntryPath(extension));
}

void VBFileLink::RunAgainExploer2() const {
  // This tool takes the mime folder itself, the parent of the packages folder that Link writes to.
  RunIfInstalled(QStringLiteral("update-mime-database"), {DataHome() + QStringLiteral("/mime")});
  RunIfInstalled(QStringLiteral("update-desktop-database"),
                 {DataHome() + QStringLiteral("/applications")});
}

void VBFileLink::SetCommandLine(const QStringList& arguments) { CommandLineArguments() = arguments; }

QString VBFileLink::CommandLine() { return CommandLineArguments().join(QLatin1Char('\t')); }

// An argument begins at the first character after a tab, not at the tab, so empty ones vanish:
// "a", "" and "b" are joined as a, tab, tab, b and come back as two.
QStringList VBFileLink::CommandArguments(int maximum) const {
  QStringList args;
  bool open = false;
  for (const QChar c : CommandLine()) {
    if (c == QLatin1Char('\t')) {
      open = false;
      continue;
    }
    if (!open) {
      // Tested only when a new argument would begin, so the last one allowed is still read to its
      // end.
      if (args.size() == maximum) break;
      args << QString();
      open = true;
    }
    args.last() += c;
  }
  return args;
}

QString VBFileLink::GetFilePath() const {
  // Uses the default limit, so a file named after the tenth argument is not found. Folders are
  // passed over.
  for (const QString& arg : CommandArguments())
    if (QFileInfo(arg).isFile()) return arg;
  return QString();
}
