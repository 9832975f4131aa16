#include "foundation/VBFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <filesystem>
#include <system_error>

#include "platform/vb/Ansi.h"
#include "platform/vb/App.h"
#include "platform/vb/FileModes.h"
#include "platform/vb/Interaction.h"

namespace {

bool IsSeparator(QChar c) { return c == u'/' || c == u'\\'; }

// 0-based index of the last "/" or "\", -1 when there is none.
qsizetype LastSeparator(const QString& path) {
  return std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
}

// Writes `bytes` through a temporary file that replaces `path` on success.
bool ReplaceFile(const QString& path, const QByteArray& bytes, QString* failure = nullptr) {
  QSaveFile file(path);
  const auto failed = [&] {
    if (failure) *failure = file.errorString();
    return false;
  };
  if (!vb::FileModes::Open(file)) return failed();
  if (file.write(bytes) != bytes.size()) {
    failed();
    file.cancelWriting();
    return false;
  }
  return file.commit() || failed();
}

}  // namespace

bool VBFile::OutputText(const QString& FilePath, const QStringList& Str, QString* Failure) const {
  QByteArray bytes;
  for (const QString& line : Str) {
    bytes.append(vb::ansi::Encode(line));
    bytes.append("\r\n", 2);
  }
  return ReplaceFile(FilePath, bytes, Failure);
}

bool VBFile::OutputUtf8(const QString& FilePath, const QString& Str) const {
  QByteArray bytes("\xEF\xBB\xBF", 3);
  bytes.append(Str.toUtf8());
  return ReplaceFile(FilePath, bytes);
}

QStringList VBFile::InputText(const QString& FilePath, bool LfEndsLine, QString* Failure) const {
  if (Failure) Failure->clear();
  const auto failed = [Failure](const QString& why) {
    if (Failure) *Failure = why;
    return QStringList();
  };
  const QFileInfo info(FilePath);
  if (!info.exists()) return {};
  if (!info.isFile()) return failed(QStringLiteral("不是文件。"));
  QFile file(FilePath);
  if (!file.open(QIODevice::ReadOnly))
    return failed(QStringLiteral("文件无法打开：") + file.errorString());
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError)
    return failed(QStringLiteral("文件读取失败：") + file.errorString());
  // A GBK trail byte is never CR or LF, so the line ends can be found in the
  // decoded text.
  const QString text = vb::ansi::Decode(bytes);
  QStringList lines;
  qsizetype pos = 0;
  while (pos < text.size()) {
    qsizetype end = pos;
    while (end < text.size() && text[end] != u'\r' && !(LfEndsLine && text[end] == u'\n')) ++end;
    lines.append(text.mid(pos, end - pos));
    if (end == text.size()) break;
    pos = end + 1;
    if (text[end] == u'\r' && pos < text.size() && text[pos] == u'\n') ++pos;
  }
  return lines;
}

QString VBFile::NotRepeatFilePath(const QString& FilePath) const {
  if (!QFileInfo(FilePath).isFile()) return FilePath;
  const QString folder = ToPath(FilePath);
  const QString name = PathToNameShort(FilePath);
  // The extension of the file name only: a dot in a folder's name is none.
  const QString fileName = PathToNameLong(FilePath);
  const QString ext = fileName.contains(u'.') ? u'.' + NameToExpand(fileName) : QString();
  for (qint64 k = 1;; ++k) {
    const QString candidate = folder + name + u'(' + QString::number(k) + u')' + ext;
    if (!QFileInfo(candidate).isFile()) return candidate;
  }
}

QString VBFile::SafeFileName(const QString& Name) const {
  QString name;
  for (const QChar c : Name)
    name += c.unicode() < 0x20 || c.unicode() == 0x7f || QStringLiteral("\\/:*?\"<>|").contains(c) ? u'_' : c;
  // Windows drops blanks and dots at the end of a name; a leading dot hides
  // the file here.
  const auto trimmed = [](QChar c) { return c.isSpace() || c == u'.'; };
  while (!name.isEmpty() && trimmed(name.front())) name.remove(0, 1);
  // 80 characters: three bytes each in UTF-8 stay well inside the 255 bytes
  // of a name, with room for a "(k)" and an extension.
  name.truncate(80);
  while (!name.isEmpty() && trimmed(name.back())) name.chop(1);
  return name.isEmpty() ? QStringLiteral("_") : name;
}

QString VBFile::PathInside(const QString& Root, const QStringList& Parts) const {
  if (Root.isEmpty()) return QString();
  const QString root = QDir::cleanPath(Root);
  QString path = root;
  for (const QString& part : Parts) {
    if (!path.endsWith(u'/')) path += u'/';
    path += SafeFileName(part);
  }
  const QString realRoot = QFileInfo(root).canonicalFilePath();
  if (realRoot.isEmpty()) return path;  // nothing made yet: no link to follow
  // The deepest level that is there (a link that leads nowhere included)
  // must resolve to a place inside the root.
  QString level = path;
  while (level != root && !QFileInfo::exists(level) && !QFileInfo(level).isSymLink())
    level = QFileInfo(level).path();
  const QString real = QFileInfo(level).canonicalFilePath();
  const QString inside = realRoot.endsWith(u'/') ? realRoot : realRoot + u'/';
  return real == realRoot || real.startsWith(inside) ? path : QString();
}

QString VBFile::NotRepeatFolderPath(const QString& FolderPath) const {
  if (!QFileInfo(FolderPath).isDir()) return FolderPath;
  for (qint64 k = 1;; ++k) {
    const QString candidate = FolderPath + u'(' + QString::number(k) + u')';
    if (!QFileInfo(candidate).isDir()) return candidate;
  }
}

QString VBFile::NameToExpand(const QString& Name) const {
  const qsizetype dot = Name.lastIndexOf(u'.');
  return dot < 0 ? Name : Name.mid(dot + 1);
}

QString VBFile::NameToShort(const QString& Name) const {
  const qsizetype dot = Name.lastIndexOf(u'.');
  return dot < 0 ? Name : Name.left(dot);
}

QString VBFile::PathToNameLong(const QString& Path) const {
  return Path.mid(LastSeparator(Path) + 1);
}

QString VBFile::PathToNameShort(const QString& Path) const {
  return NameToShort(PathToNameLong(Path));
}

QString VBFile::PathToNameExpand(const QString& Path) const {
  const qsizetype dot = Path.lastIndexOf(u'.');
  return Path.mid(dot + 1);
}

QString VBFile::ToPath(const QString& FilePath) const {
  return FilePath.left(LastSeparator(FilePath) + 1);
}

bool VBFile::CreateDir(QString& Path) const {
  if (Path.isEmpty() || !IsSeparator(Path.back())) Path.append(u'/');
  for (qsizetype i = 0; i < Path.size(); ++i) {
    if (!IsSeparator(Path[i])) continue;
    // The level up to and including this separator; "\" separates levels
    // here as "/" does.
    QString level = Path.left(i + 1);
    level.replace(u'\\', u'/');
    if (QFileInfo(level).isDir()) continue;
    const vb::FileModes::Mode mode = vb::FileModes::For(level, true);
    std::error_code ec;
    std::filesystem::create_directory(std::filesystem::path(QFile::encodeName(level).toStdString()),
                                      ec);
    if (!ec) vb::FileModes::Give(level, mode);
    if (ec) {
      vb::MsgBox(QString::fromLocal8Bit(ec.message()), vb::vbOKOnly, vb::App::Title());
      return false;
    }
  }
  return true;
}

VBFile& myVBFile() {
  static VBFile instance;
  return instance;
}

QString VBFile::ExistingFile(const QString& Folder, const QString& Name) const {
  if (QFileInfo(Folder + Name).isFile()) return Folder + Name;
  const QStringList entries = QDir(Folder).entryList(QDir::Files | QDir::Hidden);
  for (const QString& e : entries)
    if (e.compare(Name, Qt::CaseInsensitive) == 0) return Folder + e;
  return QString();
}
