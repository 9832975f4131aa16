#include "map/core/MoShapFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "foundation/VBFile.h"
#include "platform/mo/DataConnection.h"
#include "platform/mo/TableDesc.h"
#include "platform/vb/FileModes.h"

namespace {

// Paths of either separator, as the program's own: "\" becomes "/" (the
// data connection reads folders the same way).
QString Normalized(const QString& path) {
  QString p = path;
  p.replace(u'\\', u'/');
  return p;
}

// The files of one layer's set as they are on disk: each extension's file
// is looked up by its exact name first, then without regard to case, so a
// set written on Windows as "ROADS.DBF" is still found.
class LayerFiles {
 public:
  explicit LayerFiles(const QString& basePath) : mBase(basePath) {
    const QString folder = myVBFile().ToPath(basePath);
    mFolder = folder;
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    mNames = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    mStem = myVBFile().PathToNameLong(basePath);
  }

  // The path of the existing file of the set with `ext` (".dbf"); "" when
  // there is none.
  QString Existing(const QString& ext) const {
    const QString wanted = mStem + ext;
    if (mNames.contains(wanted)) return mBase + ext;
    for (const QString& name : mNames)
      if (name.compare(wanted, Qt::CaseInsensitive) == 0) return mFolder + name;
    return QString();
  }
  // The existing file with `ext`, else the base path with `ext`.
  QString Target(const QString& ext) const {
    const QString found = Existing(ext);
    return found.isEmpty() ? mBase + ext : found;
  }

 private:
  QString mBase, mFolder, mStem;
  QStringList mNames;
};

}  // namespace

bool MoShapFile::CopyFileOver(const QString& from, const QString& to) {
  const QString a = QFileInfo(from).canonicalFilePath();
  const QString b = QFileInfo(to).canonicalFilePath();
  if (!a.isEmpty() && a == b) return true;  // the file onto itself: nothing to do
  QFile in(from);
  if (!in.open(QIODevice::ReadOnly)) return false;
  QFile out(to);
  const vb::FileModes::Mode mode = vb::FileModes::For(to);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  vb::FileModes::Give(out.handle(), mode);
  constexpr qint64 kChunk = 1 << 20;
  while (!in.atEnd()) {
    const QByteArray chunk = in.read(kChunk);
    if (chunk.isEmpty() && in.error() != QFileDevice::NoError) return false;
    if (out.write(chunk) != chunk.size()) return false;
  }
  if (in.error() != QFileDevice::NoError) return false;
  return out.flush() && out.error() == QFileDevice::NoError;
}

QString MoShapFile::BasePath(const QString& path) {
  // The folder part is kept as it is: a dot there ("D:/a.b/roads") is no
  // extension.
  return myVBFile().ToPath(path) + myVBFile().PathToNameShort(path);
}

// The code page file comes last: the layers written here carry one (936),
// and a copy without it would read as another code page elsewhere.
const QStringList& MoShapFile::Extensions() {
  static const QStringList kExtensions = {
      QStringLiteral(".dbf"), QStringLiteral(".sbn"), QStringLiteral(".sbx"),
      QStringLiteral(".shp"), QStringLiteral(".shx"), QStringLiteral(".xml"),
      QStringLiteral(".prj"), QStringLiteral(".gcx"), QStringLiteral(".cpg")};
  return kExtensions;
}

bool MoShapFile::CopyShap(const QString& FilePath1, const QString& FilePath2) {
  const LayerFiles source(BasePath(Normalized(FilePath1)));
  const LayerFiles target(BasePath(Normalized(FilePath2)));
  for (const QString& ext : Extensions()) {
    const QString from = source.Existing(ext);
    if (from.isEmpty()) continue;
    if (!CopyFileOver(from, target.Target(ext))) return false;
  }
  return true;
}

bool MoShapFile::DeleteShap(const QString& FilePath) {
  const LayerFiles set(BasePath(Normalized(FilePath)));
  for (const QString& ext : Extensions()) {
    const QString file = set.Existing(ext);
    if (file.isEmpty()) continue;
    // Without forcing: a read-only file stays and counts as a failure.
    if (!QFileInfo(file).isWritable()) return false;
    if (!QFile::remove(file)) return false;
  }
  return true;
}

bool MoShapFile::CreateShap(const QString& path, const QStringList& Fields, int ShapType) {
  QString name = myVBFile().PathToNameShort(path);
  int shapeType = ShapType;
  bool isRun = true;
  Q_EMIT CreateButtonClick(name, shapeType, isRun);
  if (!isRun) return false;

  // The folder, level by level; a level that cannot be made shows up as a
  // failure to open the folder below.
  const QString folder = myVBFile().ToPath(Normalized(path));
  for (qsizetype i = 0; i < folder.size(); ++i) {
    if (folder[i] != u'/') continue;
    const QString level = folder.left(i + 1);
    if (!QFileInfo::exists(level)) QDir().mkdir(level);
  }

  mo::TableDesc table;
  table.SetFieldCount(static_cast<int>(Fields.size()));
  for (int i = 0; i < table.FieldCount(); ++i) {
    table.SetFieldName(i, Fields[i]);
    table.SetFieldType(i, mo::moString);
    table.SetFieldLength(i, 50);
  }

  mo::DataConnection connection;
  connection.SetDatabase(folder);
  // Nothing can be created without the folder: that is a failure too.
  if (!connection.Connect()) return false;
  const bool created = connection.AddGeoDataset(name, shapeType, table) != nullptr;
  connection.Disconnect();
  return created;
}
