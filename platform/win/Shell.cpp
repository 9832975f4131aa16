/*
 * Opens a web address, mail address, file or folder with the desktop's program, or with a handler
 * set in its place. ShellOpen sorts the target by its scheme; local paths go on to OpenLocal,
 * which refuses missing files and those IsRunnableFile recognises as programs or scripts. What
 * remains reaches Hand, which picks the handler. The handler is shared between threads under a
 * mutex.
 */
#include "platform/win/Shell.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <mutex>

#include "platform/vb/App.h"

namespace win {
namespace {

std::mutex g_mutex;
ShellHandler g_handler;

// The handler is another program: it makes its files with the user's umask.
bool DesktopOpen(const QUrl& url) {
  bool opened = false;
  vb::App::WithUsersFileMask([&] { opened = QDesktopServices::openUrl(url); });
  return opened;
}

bool Hand(const QUrl& url) {
  // Copied under the lock but called outside it, so a handler may itself call SetShellHandler
  // without a deadlock.
  ShellHandler h;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    h = g_handler;
  }
  return h ? h(url) : DesktopOpen(url);
}

bool OpenLocal(const QString& path) {
  // The path is tried as given first, because a backslash is a legal character in a Linux file
  // name; only then is "docs\a.txt" read as "docs/a.txt".
  QFileInfo info(path);
  if (!info.exists()) {
    QString slashed = path;
    slashed.replace(QLatin1Char('\\'), QLatin1Char('/'));
    info = QFileInfo(slashed);
    if (!info.exists()) return false;
  }
  if (info.isFile() && IsRunnableFile(info.absoluteFilePath())) return false;
  return Hand(QUrl::fromLocalFile(info.absoluteFilePath()));
}

}  // namespace

// Returns the previous handler so that the caller can put it back; an empty one restores the
// desktop's opening.
ShellHandler SetShellHandler(ShellHandler handler) {
  std::lock_guard<std::mutex> lock(g_mutex);
  ShellHandler before = std::move(g_handler);
  g_handler = std::move(handler);
  return before;
}

bool IsRunnableFile(const QString& path) {
  static const char* const kRunnable[] = {
      "application/x-executable",
      "application/x-pie-executable",
      "application/x-sharedlib",
      "application/x-shellscript",
      "application/x-desktop",
      "application/x-ms-dos-executable",
      "application/x-msdownload",
      "application/x-msi",
      "application/x-ms-shortcut",
      "application/x-bat",
      "application/x-java-archive",
      "application/vnd.appimage",
      "application/x-iso9660-appimage",
      "application/x-perl",
      "text/x-python",
      "text/x-python3",
      "application/x-ruby",
      "application/x-csh",
  };
  // By name and by content: a program or script does not lose its nature by
  // being named .txt.
  const QMimeDatabase db;
  // inherits also matches types derived from a listed one.
  for (const QMimeType& type :
       {db.mimeTypeForFile(path), db.mimeTypeForFile(path, QMimeDatabase::MatchContent)})
    for (const char* name : kRunnable)
      if (type.inherits(QLatin1String(name))) return true;
  // Windows programs and scripts by their names, whatever their content.
  static const QRegularExpression windows(
      QStringLiteral("\\.(exe|com|bat|cmd|msi|scr|pif|lnk|vbs|vbe|js|jse|wsf|wsh|ps1|cpl|hta)$"),
      QRegularExpression::CaseInsensitiveOption);
  return windows.match(path).hasMatch();
}

bool ShellOpen(const QString& target) {
  const QString text = target.trimmed();
  if (text.isEmpty()) return false;
  // A scheme of two or more letters; "C:" is a drive, not a scheme.
  static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]+):"));
  const QRegularExpressionMatch m = scheme.match(text);
  if (m.hasMatch()) {
    const QString s = m.captured(1).toLower();
    // Goes through OpenLocal, so a file URL meets the same checks as a plain path.
    if (s == QLatin1String("file")) {
      const QUrl url(text);
      return url.isLocalFile() && OpenLocal(url.toLocalFile());
    }
    if (s == QLatin1String("http") || s == QLatin1String("https") || s == QLatin1String("ftp") ||
        s == QLatin1String("mailto")) {
      const QUrl url(text, QUrl::TolerantMode);
      return url.isValid() && Hand(url);
    }
    // Other schemes are refused rather than tried as file names.
    return false;
  }
  if (text.startsWith(QLatin1String("www."), Qt::CaseInsensitive)) {
    const QUrl url(QStringLiteral("http://") + text, QUrl::TolerantMode);
    return url.isValid() && Hand(url);
  }
  // Passes the untrimmed target, as blanks can belong to a file name.
  return OpenLocal(target);
}

}  // namespace win
