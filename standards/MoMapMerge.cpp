/*
 * Merges shapefiles into one target and can set given values in chosen fields of every record.
 * Merge copies the first source into a scratch folder beside the target, writes the given values
 * into the copy, appends the records of the further sources, saves, and then swaps the finished
 * files with the old target's. The first source therefore fixes the fields of the result. The
 * target's files stay untouched until the swap, and a failed move during it triggers a rollback.
 * Merge checks the values through ValueFault before it writes a record.
 */
#include "standards/MoMapMerge.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <filesystem>

#include "foundation/VBFile.h"
#include "map/core/LayerOpenError.h"
#include "map/core/MoNormal.h"
#include "map/core/MoShapFile.h"
#include "platform/mo/GeoDataset.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/ShapeFileIo.h"
#include "platform/vb/Ansi.h"

namespace {

QString Fail(QString* error, const QString& why) {
  if (error) *error = why;
  return why;
}

// The base path (no extension) of a layer path, folders made absolute.
QString Base(const QString& path) {
  // Absolute, so that a relative and a full path of the same file compare equal in
  // TargetIsASource.
  return QFileInfo(MoShapFile::BasePath(path)).absoluteFilePath();
}

// The records of a shapefile, opened without a message; null when unreadable.
RecordsetPtr Open(const QString& shp) {
  const auto ds = mo::GeoDataset::Open(shp, myVBFile().PathToNameShort(shp));
  return ds ? ds->Records() : nullptr;
}

// Renames `from` to `to`, replacing `to` (std::filesystem::rename does; it
// stays on one file system since both sit in the target's folder).
bool Move(const QString& from, const QString& to) {
  std::error_code ec;
  std::filesystem::rename(std::filesystem::path(from.toStdString()),
                          std::filesystem::path(to.toStdString()), ec);
  return !ec;
}

}  // namespace

bool MoMapMerge::FieldNames(const QString& shp, QStringList* names, QString* error) {
  const auto header = mo::shp::ReadHeader(shp, error);
  // Tested before the list is cleared, so a failed read leaves the caller's names as they were.
  if (!header) return false;
  names->clear();
  for (int i = 0; i < header->desc.FieldCount(); ++i) *names << header->desc.FieldName(i);
  return true;
}

QString MoMapMerge::ValueFault(const mo::TableDesc& table, int index, const QString& text) {
  if (table.FieldType(index) == mo::moString) {
    const int width = table.FieldLength(index);
    // Counted in ANSI bytes: six Chinese characters make 12 and do not fit a width of 10. A width
    // of 0 sets no limit.
    if (width > 0 && vb::ansi::ByteLen(text) > width)
      return QStringLiteral("超过字段宽度") + QString::number(width);
    return QString();
  }
  // Numbers, dates and logical values: what the layer's table can store.
  mo::TableDesc one;
  // A table of just this one field lets the value be encoded into a blank record in memory as a
  // trial, with the type and sizes of the real field. No file is written.
  one.SetFieldCount(1);
  one.SetFieldName(0, QStringLiteral("v"));
  one.SetFieldType(0, table.FieldType(index));
  one.SetFieldLength(0, table.FieldLength(index));
  one.SetFieldPrecision(0, table.FieldPrecision(index));
  one.SetFieldScale(0, table.FieldScale(index));
  const auto t = mo::shp::MakeTable(one);
  if (!t) return QStringLiteral("字段类型无法写入");
  QByteArray record = t->BlankRecord();
  QVariant value = text.trimmed();
  if (table.FieldType(index) == mo::moDate) {
    // Parsed here because the encoder is given a QDate; a 30 February is already refused at this
    // point.
    const QDate d = QDate::fromString(text.trimmed(), Qt::ISODate);
    if (!d.isValid()) return QStringLiteral("不是日期(YYYY-MM-DD)");
    value = d;
  }
  if (!mo::shp::Encode(*t, 0, value, record.data())) {
    switch (table.FieldType(index)) {
      case mo::moLong:
      case mo::moDouble: return QStringLiteral("不是数字或超过字段宽度");
      case mo::moBoolean: return QStringLiteral("不是是否值(T/F)");
      default: return QStringLiteral("与字段类型不符");
    }
  }
  return QString();
}

bool MoMapMerge::TargetIsASource(const QStringList& sources, const QString& target) {
  const QString t = Base(target);
  // Case is ignored, so A.shp and a.SHP in one folder count as the same file.
  for (const QString& s : sources)
    if (Base(s).compare(t, Qt::CaseInsensitive) == 0) return true;
  return false;
}

bool MoMapMerge::Merge(const QStringList& sources, const QString& target,
                       const std::vector<Value>& values, const Progress& progress,
                       QString* error) {
  // Nothing to merge counts as success, and no target is made.
  if (sources.isEmpty()) return true;
  if (TargetIsASource(sources, target)) {
    Fail(error, QStringLiteral("保存路径是要合并的文件"));
    return false;
  }
  const QString targetBase = Base(target);
  const QString folder = QFileInfo(targetBase).absolutePath();
  const QString name = QFileInfo(targetBase).fileName();
  // The scratch folder beside the target, so the result is moved, not copied.
  QTemporaryDir scratch(folder + QStringLiteral("/.merge-XXXXXX"));
  if (!scratch.isValid()) {
    Fail(error, QStringLiteral("保存路径无法写入"));
    return false;
  }
  const QString work = scratch.path() + QLatin1Char('/') + name + QStringLiteral(".shp");
  // The copy brings the first source's table along, and the later sources are fitted to it.
  if (!MoShapFile().CopyShap(sources.first(), work)) {
    Fail(error, QStringLiteral("无法复制[") + sources.first() + QStringLiteral("]"));
    return false;
  }
  // Adds write permission for the owner, since a copy that stayed read-only could not be edited
  // below.
  for (const QFileInfo& f : QDir(scratch.path()).entryInfoList(QDir::Files))
    QFile(f.filePath()).setPermissions(QFile(f.filePath()).permissions() | QFileDevice::WriteOwner);

  const RecordsetPtr to = Open(work);
  if (!to || !to->Updatable()) {
    Fail(error, QStringLiteral("无法打开[") + sources.first() + QStringLiteral("]"));
    return false;
  }
  const mo::TableDesc desc = to->TableDesc();
  std::vector<Value> given;
  for (const Value& v : values) {
    // An empty text leaves the field's own values in place, and a field the result does not have
    // is passed over. The others are checked here, before the first record changes.
    if (v.text.isEmpty()) continue;
    const int i = desc.IndexOf(v.field);
    if (i < 0) continue;
    const QString fault = ValueFault(desc, i, v.text);
    if (!fault.isEmpty()) {
      Fail(error, QStringLiteral("字段[") + v.field + QStringLiteral("]的值[") + v.text +
                      QStringLiteral("]") + fault);
      return false;
    }
    given.push_back(v);
  }
  auto setGiven = [&](mo::Recordset& rs) {
    for (const Value& v : given) {
      mo::Field f = rs.Fields(v.field);
      f.SetValue(v.text);
    }
  };

  // The copy of the first source takes the given values.
  if (progress.start) progress.start(0, myMoNormal().MoRecordCount(to));
  for (to->MoveFirst(); !to->Eof(); to->MoveNext()) {
    // Without given values the copied records are left alone and the loop only reports progress.
    if (!given.empty()) {
      to->Edit();
      setGiven(*to);
      if (!to->Update()) {
        to->CancelUpdate();
        Fail(error, QStringLiteral("无法写入[") + sources.first() + QStringLiteral("]的记录"));
        return false;
      }
    }
    if (progress.step) progress.step();
  }
  if (progress.done) progress.done(0);

  // The records of every further source are appended.
  const mo::Field toShape = to->Fields(QStringLiteral("shape"));
  // Starts at 1, since the copy already holds the records of source 0.
  for (int s = 1; s < sources.size(); ++s) {
    const RecordsetPtr from = Open(sources.at(s));
    if (!from) {
      Fail(error, QStringLiteral("无法打开[") + sources.at(s) + QStringLiteral("]"));
      return false;
    }
    const mo::TableDesc fromDesc = from->TableDesc();
    if (progress.start) progress.start(s, myMoNormal().MoRecordCount(from));
    const mo::Field fromShape = from->Fields(QStringLiteral("shape"));
    for (; !from->Eof(); from->MoveNext()) {
      // A damaged record would go in as no shape.
      if (const QString damaged = DamagedRecordText(*from); !damaged.isEmpty()) {
        Fail(error, damaged);
        return false;
      }
      to->AddNew();
      mo::Field shape = to->Fields(QStringLiteral("shape"));
      shape.SetValue(fromShape.Value());
      // Fields are matched by name, not position. A field that the first source lacks is dropped;
      // one that only the first source has is not assigned in this loop.
      for (int i = 0; i < desc.FieldCount(); ++i) {
        const QString field = desc.FieldName(i);
        if (fromDesc.IndexOf(field) < 0) continue;
        mo::Field f = to->Fields(field);
        f.SetValue(from->Fields(field).Value());
      }
      // Comes after the copied values, so that a given value wins over the source's own.
      setGiven(*to);
      if (!to->Update()) {
        to->CancelUpdate();
        Fail(error, QStringLiteral("无法写入[") + sources.at(s) + QStringLiteral("]的记录"));
        return false;
      }
      if (progress.step) progress.step();
    }
    if (progress.done) progress.done(s);
  }
  // Editing must end before the swap, because the files of the copy are moved away below.
  if (!to->StopEditing()) {
    Fail(error, QStringLiteral("合并结果无法保存"));
    return false;
  }

  // Put in place: the old target's files aside, the new ones in, the old
  // ones dropped; any failure puts the old ones back.
  const QDir aside(scratch.path());
  // A subfolder keeps the old files out of the second loop, which moves the files lying directly
  // in the scratch folder to the target.
  QDir().mkpath(scratch.path() + QStringLiteral("/old"));
  std::vector<std::pair<QString, QString>> movedAside;
  std::vector<QString> placed;
  auto rollback = [&] {
    // The new files are removed first, since the old ones return to the same names.
    for (const QString& p : placed) QFile::remove(p);
    for (const auto& [from, to] : movedAside) Move(to, from);
  };
  for (const QString& ext : MoShapFile::Extensions()) {
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files)) {
      // For name "a" and extension ".shp", a.SHP qualifies, with 5 = 1 + 4 characters. Ignoring
      // the suffix's case moves such a file aside too, instead of leaving it beside the new a.shp.
      if (f.completeBaseName() == name && f.suffix().compare(ext.mid(1), Qt::CaseInsensitive) == 0 &&
          f.fileName().size() == name.size() + ext.size()) {
        const QString keep = scratch.path() + QStringLiteral("/old/") + f.fileName();
        if (!Move(f.filePath(), keep)) {
          rollback();
          Fail(error, QStringLiteral("无法替换[") + f.filePath() + QStringLiteral("]"));
          return false;
        }
        // Recorded only after the move has succeeded, so rollback returns just what was really
        // moved.
        movedAside.emplace_back(f.filePath(), keep);
      }
    }
  }
  for (const QFileInfo& f : aside.entryInfoList(QDir::Files)) {
    const QString into = folder + QLatin1Char('/') + f.fileName();
    if (!Move(f.filePath(), into)) {
      rollback();
      Fail(error, QStringLiteral("无法写入[") + into + QStringLiteral("]"));
      return false;
    }
    placed.push_back(into);
  }
  // The scratch folder is deleted when `scratch` goes out of scope, and the old target's files
  // with it.
  return true;
}
