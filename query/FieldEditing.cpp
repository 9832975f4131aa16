/*
 * Checks and writes one attribute value, and shows the dialogs that edit it. A caller places the
 * recordset with PositionRecord and then calls SaveValue, which works on the current record.
 * Records whose store belongs to a project layer are written through the register; others are
 * edited in the recordset and committed to their store. ReloadOwner and ShowOver tie an editor
 * dialog to the window that opened it.
 */
#include "query/FieldEditing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDialog>
#include <QMetaObject>

#include "data/Roles.h"
#include "platform/mo/FeatureStore.h"
#include "platform/mo/GeoDataset.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/ShapeFileIo.h"
#include "platform/mo/ShapeTypes.h"
#include "platform/vb/Ansi.h"
#include "platform/vb/Conversion.h"
#include "registry/PatchData.h"

namespace FieldEditing {

namespace {

const QString kKeyField = QStringLiteral("图斑编号");

std::shared_ptr<mo::FeatureStore> StoreOf(const mo::MapLayer* layer) {
  if (!layer || !layer->GeoDataset()) return nullptr;
  return layer->GeoDataset()->Store();
}

// The .cpg beside the shapefile, found without regard to the case of its name.
QByteArray CodePageText(const QString& shpPath) {
  // The name filter reads characters such as * and [ as wildcards, so each hit is compared with
  // the whole name again before it is read.
  const QFileInfo shp(shpPath);
  const QString wanted = shp.completeBaseName() + QStringLiteral(".cpg");
  const QStringList found =
      shp.absoluteDir().entryList({wanted}, QDir::Files, QDir::NoSort);
  for (const QString& name : found) {
    if (name.compare(wanted, Qt::CaseInsensitive) != 0) continue;
    QFile f(shp.absoluteDir().filePath(name));
    if (f.open(QIODevice::ReadOnly)) return f.readAll();
  }
  return QByteArray();
}

}  // namespace

// Steps from the first record, so the cost grows with the index: index 2 takes two MoveNext calls.
bool PositionRecord(mo::Recordset* rs, int index) {
  if (!rs || index < 0 || index >= rs->Count()) return false;
  rs->MoveFirst();
  for (int i = 0; i < index && !rs->Eof(); ++i) rs->MoveNext();
  return !rs->Eof();
}

bool IsProjectLayer(const std::shared_ptr<mo::FeatureStore>& store, const MapWindowLink& project) {
  // A project layer that is not there also gives a null store, so without this line a null store
  // would match it.
  if (!store) return false;
  return store == StoreOf(project.Polygons()) || store == StoreOf(project.Lines());
}

// 林带 takes 4 bytes in GBK and 6 in UTF-8, so a field of 5 bytes holds it in one layer and not in
// the other.
qsizetype EncodedWidth(const QString& text, const QString& shpPath) {
  const QByteArray cpg = shpPath.isEmpty() ? QByteArray() : CodePageText(shpPath);
  if (mo::shp::EncodingNamed(cpg) == mo::shp::TextEncoding::Utf8) return text.toUtf8().size();
  return vb::ansi::ByteLen(text);
}

// The checks run before the first write, so NotUpdatable, Refused and TooWide leave the record as
// it was. Shortened is found by reading the field back, when the write is already done.
Result SaveValue(const std::shared_ptr<mo::Recordset>& rs, const QString& field, const QString& text,
                 const MapWindowLink& project) {
  if (!rs || !rs->Updatable() || rs->Eof()) return {Outcome::NotUpdatable, {}};
  const std::shared_ptr<mo::FeatureStore> store = rs->Store();
  const mo::TableDesc desc = rs->TableDesc();
  const int index = desc.IndexOf(field);
  if (index < 0) return {Outcome::Failed, QStringLiteral("没有字段“") + field + QStringLiteral("”")};
  const bool isText = desc.FieldType(index) == mo::moString;

  const bool onProject = IsProjectLayer(store, project);
  if (onProject) {
    // A role the program does not know has no rights; the key that ties a
    // feature to the register stays as it is.
    if (!Roles::IsKnown()) return {Outcome::Refused, Roles::RefusalText()};
    if (field.compare(kKeyField, Qt::CaseInsensitive) == 0)
      return {Outcome::Refused, QStringLiteral("图斑编号是小班的关键字段，不能修改！")};
  }
  // The layer would keep only the part that fits: refuse before writing.
  if (isText && EncodedWidth(text, store ? store->Path() : QString()) > desc.FieldLength(index))
    return {Outcome::TooWide, {}};

  if (onProject) {
    // The register finds the feature by its record number, not by the recordset's position, and
    // gets the field name as the table spells it.
    const int fid = rs->Fields(QStringLiteral("featureid")).Value().toInt();
    QString error;
    if (!mFunction::SavePatchFeatureValue(store, fid, desc.FieldName(index), text, &error))
      return {Outcome::Failed, error};
  } else {
    rs->Edit();
    rs->Fields(field).SetValue(text);
    if (!rs->Update()) {
      // Ends the edit that Edit began, so that the refused value is not left pending on the
      // record.
      rs->CancelUpdate();
      return {Outcome::Failed, QStringLiteral("“") + text + QStringLiteral("”不能存入该字段")};
    }
    if (QString why; !rs->Store()->Commit(&why))
      return {Outcome::Failed, QStringLiteral("图层文件写入失败") + (why.isEmpty() ? QString() : QStringLiteral(":") + why)};
  }
  // What the field holds now: a text field must hold the whole text.
  const QString stored = vb::CStr(rs->Fields(field).Value());
  // Lengths are compared for text fields alone: a number may rightly come back in another form, as
  // 1.5 for a typed "1.50".
  if (isText && stored.size() != text.size()) return {Outcome::Shortened, {}};
  return {Outcome::Saved, {}};
}

}  // namespace FieldEditing

namespace FieldEditing {

void ReloadOwner(QWidget* owner) {
  // The lookup finds only methods known to Qt's meta-object, slots or Q_INVOKABLE ones, without
  // arguments. An owner lacking it is passed over.
  if (!owner || owner->metaObject()->indexOfMethod("LoadAttInfo()") < 0) return;
  QMetaObject::invokeMethod(owner, "LoadAttInfo", Qt::DirectConnection);
}

void ShowOver(QDialog* editor, QWidget* owner) {
  // setParent with a parent alone would clear the window flags and embed the dialog in the owner,
  // so the flags are kept and given back. It also hides the dialog, so it comes before show().
  const Qt::WindowFlags flags = editor->windowFlags();
  if (editor->parentWidget() != owner) editor->setParent(owner, flags);
  if (owner) {
    editor->setModal(false);
    editor->show();
    editor->raise();
    editor->activateWindow();
  } else {
    editor->exec();
  }
}

}  // namespace FieldEditing
