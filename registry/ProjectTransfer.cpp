/*
 * Copies a part of one project into a new project folder, and a whole project into the open one,
 * database rows and map features together. Both directions run over the same list of tables
 * through one row copier, which writes the columns both sides share, and one feature copier. The
 * scope's filters start from the households and reach the other tables through the link table
 * 林户图斑. An export is built in a scratch folder and placed as its last step. An import runs inside
 * a ProjectUnit: rows go in first, features follow according to which patch rows were taken, and a
 * failure rolls back the rows and removes the added features.
 */
#include "registry/ProjectTransfer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <memory>

#include "data/ProjectUnit.h"
#include "data/Settings.h"
#include "data/VBDbOper.h"
#include "foundation/VBNormal.h"
#include "foundation/VBProgressBar.h"
#include "map/core/LayerOpenError.h"
#include "map/core/MoShapFile.h"
#include "platform/mo/FeatureStore.h"
#include "platform/mo/FileStager.h"
#include "platform/vb/App.h"
#include "registry/ExportPlacing.h"

namespace ProjectTransfer {

namespace {

// Both the attribute that ties a map feature to 图斑.编号 and a key column of 调查 and 林户图斑.
const QString kIdField = QStringLiteral("图斑编号");

bool Fail(QString* error, const QString& why) {
  if (error) *error = why;
  return false;
}

QString LastError(VBDbOper& db) { return db.Connection.LastError().Description; }

// The first column of every row, trimmed.
bool ReadColumn(VBDbOper& db, const QString& sql, const QVariantList& params, QStringList* out) {
  ado::Recordset rs;
  // There is no error argument here; callers fetch the reason from the same connection with
  // LastError.
  if (!db.Query(sql, params, rs, true)) return false;
  for (; !rs.Eof(); rs.MoveNext()) out->append(myVBNormal().FieldValue(rs.Fields(0)));
  return true;
}

QStringList FieldNames(const ado::Recordset& rs) {
  QStringList names;
  for (int i = 0; i < rs.FieldCount(); ++i) names << rs.Fields(i).Name();
  return names;
}

QString Bracketed(const QStringList& names) {
  QStringList out;
  for (const QString& n : names) out << QLatin1Char('[') + n + QLatin1Char(']');
  return out.join(QLatin1Char(','));
}

// Marks(3) gives "?,?,?", one for each name that Bracketed lists.
QString Marks(qsizetype n) {
  QStringList m;
  for (qsizetype i = 0; i < n; ++i) m << QStringLiteral("?");
  return m.join(QLatin1Char(','));
}

// The columns of `table` in `db` ("" list when it cannot be read).
QStringList ColumnsOf(VBDbOper& db, const QString& table) {
  ado::Recordset rs;
  // The condition is never true, so the result brings the column names without reading a row.
  if (!db.Query(QStringLiteral("select * from [") + table + QStringLiteral("] where 1=0"), rs, false)) return {};
  return FieldNames(rs);
}

// The default for `taken` in CopyRows, for callers that need no word of the rows written.
struct NoRow {
  void operator()(const ado::Recordset&) const {}
};

// Copies the rows of `select` (its params `params`) from `from` into `table`
// of `to`, the columns both have; `keep` decides on each row (by its values
// and the source's field names), `taken` hears of each row written;
// `passed` counts the rows `keep` passed over, `refused` those the target
// refused.
// With a progress window and a `group` caption, the rows are its next group,
// one step each (copied or passed over).
template <class Keep, class Taken = NoRow>
bool CopyRows(VBDbOper& from, const QString& select, const QVariantList& params, VBDbOper& to,
              const QString& table, Keep keep, int* copied, int* refused, QString* error,
              VBProgressBar* progress = nullptr, const QString& group = QString(), Taken taken = Taken(),
              int* passed = nullptr) {
  // False means that the source or the target table could not be read. A row the target refuses is
  // only counted and the copy goes on, so the caller decides what that means: ExportScope fails on
  // it, ImportProject adds it to the rows passed over. The counters are increased and never reset
  // here, which lets one set of them run over several tables.
  ado::Recordset rs;
  if (!from.Query(select, params, rs, false)) return Fail(error, LastError(from));
  if (progress && !group.isEmpty()) progress->SetProgressBarChild(int(rs.RecordCount()), group);
  const QStringList source = FieldNames(rs);
  const QStringList target = ColumnsOf(to, table);
  if (target.isEmpty()) return Fail(error, QStringLiteral("无法读取表") + table);
  // With source columns A, B, C and target columns C, A, `common` becomes A, C and `at` becomes 0,
  // 2. The insert names its columns, so their order in the target does not matter.
  QStringList common;
  QList<int> at;
  for (int i = 0; i < source.size(); ++i)
    if (target.contains(source[i], Qt::CaseInsensitive)) {
      common << source[i];
      at << i;
    }
  const QString insert = QStringLiteral("insert into [") + table + QStringLiteral("] (") + Bracketed(common) +
                         QStringLiteral(") values(") + Marks(common.size()) + QLatin1Char(')');
  for (; !rs.Eof(); rs.MoveNext()) {
    if (progress && !group.isEmpty()) progress->AddProgressBar();
    if (!keep(rs)) {
      if (passed) ++*passed;
      continue;
    }
    QVariantList values;
    for (int i : at) values << rs.Fields(i).Value();
    // `taken` runs only after the insert succeeded, so a refused row never reaches it.
    if (to.Query(insert, values, false)) {
      ++*copied;
      taken(rs);
    } else {
      ++*refused;
    }
  }
  return true;
}

// The features of `ids` in `from` appended to `to` (fields by name); the new
// record numbers go to `added`; one progress step each. A damaged record of
// `from` refuses the copy with its reason, as a save that would lose it is
// refused: it would go in as a null shape.
bool CopyFeatures(mo::FeatureStore& from, const std::vector<int>& fids, mo::FeatureStore& to,
                  std::vector<int>* added, QString* error, VBProgressBar* progress = nullptr) {
  const mo::TableDesc& src = from.TableDesc();
  const mo::TableDesc& dst = to.TableDesc();
  // For each target field, its position in the source, or below zero when the source lacks it;
  // such a field is written as a null value.
  QList<int> sourceOf;
  for (int j = 0; j < dst.FieldCount(); ++j) sourceOf << src.IndexOf(dst.FieldName(j));
  for (int fid : fids) {
    if (const QString damaged = DamagedRecordText(from, fid); !damaged.isEmpty()) return Fail(error, damaged);
    QVariantList values;
    for (int j = 0; j < dst.FieldCount(); ++j)
      values << (sourceOf[j] >= 0 ? from.Value(fid, sourceOf[j]) : QVariant());
    const int n = to.Append(values, from.ShapeOf(fid), error);
    if (n < 0) return false;
    // Recorded at once, so that after a failure halfway the caller can still take back the
    // features appended before it.
    added->push_back(n);
    if (progress) progress->AddProgressBar();
  }
  return true;
}

// Undoes CopyFeatures in the layer, using the record numbers it reported. A null store is accepted
// because a project may lack a layer.
void TakeBack(mo::FeatureStore* store, const std::vector<int>& added) {
  if (!store) return;
  for (int fid : added) store->Remove(fid);
}

// One id may yield several features and all of them are returned; a layer without the id field
// yields none.
std::vector<int> FidsOf(const mo::FeatureStore& store, const QStringList& ids) {
  std::vector<int> fids;
  const int field = store.TableDesc().IndexOf(kIdField);
  if (field < 0) return fids;
  for (const QString& id : ids)
    for (int fid : store.EqualTo(field, id)) fids.push_back(fid);
  return fids;
}

}  // namespace

// The list drives both directions: ExportScope filters each table by it and ImportProject copies
// in its order. A name added here also needs a case in Scope::Filter, whose fallback selects no
// rows, and a look at the key chosen in ImportProject.
const QStringList& Tables() {
  static const QStringList tables{QStringLiteral("林权证本"), QStringLiteral("调查"), QStringLiteral("共有权利人"),
                                  QStringLiteral("图斑"),     QStringLiteral("附件"), QStringLiteral("林权证"),
                                  QStringLiteral("合同"),     QStringLiteral("林户图斑"), QStringLiteral("林户")};
  return tables;
}

// Goes with the "like" in Filter: township code 12 becomes "12%" and so covers every 嘎查村编号 that
// starts with 12. The other kinds compare for equality and need the bare code.
QString Scope::Param() const { return kind == Township ? code + QLatin1Char('%') : code; }

// Each condition for a table of Tables() holds exactly one question mark, filled by Param(). For a
// village, 图斑 gets: 编号 in (select 图斑编号 from 林户图斑 where 林户编号 in (select 编号 from 林户 where 嘎查村编号=?)).
QString Scope::Filter(const QString& table) const {
  const QString households = kind == Township  ? QStringLiteral("嘎查村编号 like ?")
                             : kind == Village ? QStringLiteral("嘎查村编号=?")
                                               : QStringLiteral("编号=?");
  const QString hub =
      QStringLiteral("林户编号 in (select 编号 from 林户 where ") + households + QLatin1Char(')');
  auto linked = [&hub](const char* column) {
    return QStringLiteral("(select ") + QString::fromUtf8(column) + QStringLiteral(" from 林户图斑 where ") + hub +
           QLatin1Char(')');
  };
  if (table == QStringLiteral("林户")) return households;
  if (table == QStringLiteral("林户图斑") || table == QStringLiteral("附件")) return hub;
  if (table == QStringLiteral("林权证本")) return QStringLiteral("林权证编号 in ") + linked("林权证编号");
  if (table == QStringLiteral("调查") || table == QStringLiteral("共有权利人"))
    return QStringLiteral("图斑编号 in ") + linked("图斑编号");
  if (table == QStringLiteral("图斑")) return QStringLiteral("编号 in ") + linked("图斑编号");
  if (table == QStringLiteral("林权证")) return QStringLiteral("编号 in ") + linked("林权证编号");
  if (table == QStringLiteral("合同")) return QStringLiteral("编号 in ") + linked("合同编号");
  // An unlisted table matches nothing, so it cannot slip through unfiltered. This condition has no
  // question mark.
  return QStringLiteral("1=0");
}

bool ScopePatchIds(VBDbOper& project, const Scope& scope, QStringList* ids) {
  // Distinct because a patch may be linked to several households; without it the patch would be
  // counted, and its features exported, once per link.
  return ReadColumn(project,
                    QStringLiteral("select distinct 图斑编号 from 林户图斑 where ") +
                        scope.Filter(QStringLiteral("林户图斑")),
                    {scope.Param()}, ids);
}

bool CountScope(VBDbOper& project, const Scope& scope, Counts* counts) {
  *counts = Counts();
  QStringList households, patches, certificates;
  if (!ReadColumn(project, QStringLiteral("select 编号 from 林户 where ") + scope.Filter(QStringLiteral("林户")),
                  {scope.Param()}, &households) ||
      !ScopePatchIds(project, scope, &patches) ||
      !ReadColumn(project,
                  QStringLiteral("select 编号 from 林权证 where ") + scope.Filter(QStringLiteral("林权证")),
                  {scope.Param()}, &certificates))
    return false;
  counts->households = int(households.size());
  counts->patches = int(patches.size());
  counts->certificates = int(certificates.size());
  return true;
}

bool ExportScope(VBDbOper& project, const Scope& scope, mo::FeatureStore* polygons, mo::FeatureStore* lines,
                 const QString& folder, Counts* counts, QString* error, VBProgressBar* progress) {
  const QString target = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
  // An export into the project's own folder is refused before anything is created, since the
  // result bears fixed file names such as 林权.fpd and 林区.shp.
  const QString own = ProjectUnit::DatabasePathOf(project);
  if (!own.isEmpty() && QFileInfo(own).absoluteDir() == QDir(target))
    return Fail(error, QStringLiteral("不能导出到本工程所在的目录,请另选目录！"));
  if (!CountScope(project, scope, counts)) return Fail(error, LastError(project));
  QStringList patchIds;
  if (!ScopePatchIds(project, scope, &patchIds)) return Fail(error, LastError(project));

  // What stopped exports into this target left beside it goes first.
  counts->left.clear();
  ExportPlacing::Sweep(target, &counts->left);
  // Everything from here on is written below the scratch path. Place is called only in the last
  // statement, so each earlier return leaves without placing anything.
  ExportPlacing::Scratch built(target);
  if (!built.Ready()) return Fail(error, QStringLiteral("无法创建目录:") + QFileInfo(target).absolutePath());
  const QString scratch = built.Path();
  auto abandon = [&](const QString& why) {
    if (progress) progress->CloseProgressBar();
    return Fail(error, why);
  };
  // The feature numbers are collected before the progress window is set up, because their count is
  // part of its total: 9 tables, 120 polygons and 30 lines make 159 steps. A null layer
  // contributes none.
  const struct {
    mo::FeatureStore* store;
    const char* file;
    std::vector<int> fids;
  } layers[] = {{polygons, "/林区.shp", polygons ? FidsOf(*polygons, patchIds) : std::vector<int>()},
                {lines, "/林带.shp", lines ? FidsOf(*lines, patchIds) : std::vector<int>()}};
  // One step per table and per feature.
  if (progress)
    progress->SetProgressBar(0, false, int(Tables().size() + layers[0].fids.size() + layers[1].fids.size()),
                             QStringLiteral("正在导出..."));
  const QString model = vb::App::Path() + QStringLiteral("/Model/");
  MoShapFile shapes;
  if (!shapes.CopyShap(model + QStringLiteral("林区.shp"), scratch + QStringLiteral("/林区.shp")) ||
      !shapes.CopyShap(model + QStringLiteral("林带.shp"), scratch + QStringLiteral("/林带.shp")))
    return abandon(QStringLiteral("新建工程失败！"));
  if (!QFile::copy(model + QStringLiteral("林权.fpd"), scratch + QStringLiteral("/林权.fpd")))
    return abandon(QStringLiteral("新建工程失败！无法复制工程数据库模板。"));
  // QFile::copy carries the template's permissions over, so a read-only template would otherwise
  // give a database that cannot be written.
  QFile::setPermissions(scratch + QStringLiteral("/林权.fpd"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);

  {
    VBDbOper out;
    if (!out.OpenDataBaseAccess(scratch + QStringLiteral("/林权.fpd"), mySettings().DatabasePassword(), false))
      return abandon(LastError(out));
    bool ok = out.Connection.BeginTrans();
    QString why = ok ? QString() : LastError(out);
    // All tables go into one transaction, and the first failure ends the loop with its reason in
    // `why`.
    for (const QString& table : Tables()) {
      if (!ok) break;
      int copied = 0, refused = 0;
      ok = CopyRows(project, QStringLiteral("select * from [") + table + QStringLiteral("] where ") + scope.Filter(table),
                    {scope.Param()}, out, table, [](const ado::Recordset&) { return true; }, &copied, &refused, &why);
      if (progress) progress->AddProgressBar();
      // A refused row fails the whole export: the copy must hold the complete scope, not most of
      // it.
      if (ok && refused > 0) {
        ok = false;
        why = QStringLiteral("表") + table + QStringLiteral("有") + QString::number(refused) +
              QStringLiteral("条记录写入失败:") + LastError(out);
      }
    }
    if (ok && !out.Connection.CommitTrans()) {
      ok = false;
      why = LastError(out);
    }
    if (!ok) out.Connection.RollbackTrans();
    // Closed on success and failure alike, before the folder is abandoned or placed.
    out.CloseDataBase();
    if (!ok) return abandon(why);
  }

  for (const auto& l : layers) {
    // Without a layer in the project, the export keeps the layer copied from the template as it
    // is.
    if (!l.store) continue;
    QString why;
    std::shared_ptr<mo::FeatureStore> made = mo::FeatureStore::OfShapefile(scratch + QString::fromUtf8(l.file), &why);
    if (!made || !made->Updatable()) return abandon(why.isEmpty() ? QStringLiteral("新建图层无法编辑！") : why);
    std::vector<int> added;
    // The features are written only once all of them are appended. If either step fails, they are
    // removed and the store is released before the export is given up.
    if (!CopyFeatures(*l.store, l.fids, *made, &added, &why, progress) || !made->Commit(&why)) {
      TakeBack(made.get(), added);
      made.reset();
      return abandon(why);
    }
    counts->features += int(added.size());
  }
  if (progress) progress->CloseProgressBar();
  return built.Place(error);
}

bool ImportProject(VBDbOper& project, const QString& sourcePath, mo::FeatureStore* polygons,
                   mo::FeatureStore* lines, bool skipExisting, Counts* counts, QString* error,
                   VBProgressBar* progress) {
  *counts = Counts();
  // The source's layers are looked for beside its database, under the same fixed names that
  // ExportScope writes.
  const QString folder = QFileInfo(sourcePath).absolutePath();
  VBDbOper source;
  if (!source.OpenDataBaseAccess(sourcePath, mySettings().DatabasePassword(), false))
    return Fail(error, QStringLiteral("本工程数据库连接失败！"));

  ProjectUnit unit(project, ProjectUnit::DatabasePathOf(project));
  if (!unit.Begin()) return Fail(error, unit.Error());
  // The features are read first; those that come in follow their patch's
  // 图斑 row (taken, or passed over with it), and enter the layers in memory,
  // written with the unit at the end; a stop takes them out again.
  struct Layer {
    // `target` is the open project's layer and belongs to the caller, while `from` is opened here
    // and stays null if the source lacks the layer. `fids` are record numbers in `from`, `added`
    // those in `target`; the two must not be mixed up.
    mo::FeatureStore* target;
    const char* file;
    const char* caption;
    std::shared_ptr<mo::FeatureStore> from;
    std::vector<int> fids;
    std::vector<int> added;
  } layers[] = {{polygons, "/林区.shp", "正在导入林区图层...", {}, {}, {}},
                {lines, "/林带.shp", "正在导入林带图层...", {}, {}, {}}};
  auto takeBack = [&] {
    for (auto& l : layers) TakeBack(l.target, l.added);
  };
  // The common way out once the unit has begun: rows are rolled back, features removed from both
  // layers, and the source closed. Returning directly instead would skip all of that.
  auto stop = [&](const QString& why) {
    if (progress) progress->CloseProgressBar();
    unit.Rollback();
    takeBack();
    source.CloseDataBase();
    return Fail(error, why);
  };
  // Two layers, the regions and the nine tables, each a group of its own.
  if (progress) progress->SetProgressBar(14, true, 100, QStringLiteral("进度条"));

  QString why;
  for (auto& l : layers) {
    if (!l.target) continue;
    l.from = mo::FeatureStore::OfShapefile(folder + QString::fromUtf8(l.file), &why);
    if (!l.from) continue;  // a source without the layer adds none
    l.fids = l.from->LiveIds();
    if (progress) {
      progress->SetProgressBarChild(int(l.fids.size()), QString::fromUtf8(l.caption));
      // The group's steps are used up right after the ids are read; the later copying of features
      // adds none.
      for (size_t i = 0; i < l.fids.size(); ++i) progress->AddProgressBar();
    }
  }
  // A layer that could not be opened may have left its reason here. It has to go, because the end
  // of the import takes a non-empty `why` as the cause of its failure.
  why.clear();

  // Regions: new codes only, whatever skipExisting says.
  QStringList codes;
  if (!ReadColumn(project, QStringLiteral("select 编号 from 地区管理"), {}, &codes))
    return stop(LastError(project));
  QSet<QString> known(codes.begin(), codes.end());
  int regions = 0, regionsRefused = 0;
  if (!CopyRows(source, QStringLiteral("select 名称,编号 from 地区管理"), {}, project, QStringLiteral("地区管理"),
                [&known](const ado::Recordset& rs) {
                  // Field 1 is 编号 by the order in the select. A code is added to `known` as soon
                  // as it is let through, so a source listing it twice offers only the first row.
                  const QString code = myVBNormal().FieldValue(rs.Fields(1));
                  if (known.contains(code)) return false;
                  known.insert(code);
                  return true;
                },
                &regions, &regionsRefused, &why, progress, QStringLiteral("正在导入地区管理...")))
    return stop(why);

  // The source's patches, and those whose 图斑 row came in.
  QStringList sourcePatches;
  if (!ReadColumn(source, QStringLiteral("select 编号 from 图斑"), {}, &sourcePatches)) return stop(LastError(source));
  // Tells features whose patch has a 图斑 row in the source from those without one; the two follow
  // different rules further down.
  const QSet<QString> withRow(sourcePatches.begin(), sourcePatches.end());
  QSet<QString> taken;
  int copied = 0, refused = 0, passed = 0;
  for (const QString& table : Tables()) {
    // The columns that identify a row when existing ones are skipped. A link row needs both its
    // household and its patch, since either alone may occur in many links.
    const QStringList key = table == QStringLiteral("调查")     ? QStringList{kIdField}
                            : table == QStringLiteral("林户图斑") ? QStringList{QStringLiteral("林户编号"), kIdField}
                                                                 : QStringList{QStringLiteral("编号")};
    // Filled only with skipExisting. Otherwise it stays empty, every row is offered, and a
    // duplicate is left to the database to accept or refuse.
    QSet<QString> held;
    if (skipExisting) {
      ado::Recordset rs;
      if (!project.Query(QStringLiteral("select ") + Bracketed(key) + QStringLiteral(" from [") + table + QLatin1Char(']'),
                         rs, false))
        return stop(LastError(project));
      for (; !rs.Eof(); rs.MoveNext()) {
        QStringList k;
        for (int i = 0; i < key.size(); ++i) k << myVBNormal().FieldValue(rs.Fields(i));
        // The separator keeps combined keys apart: "1" with "23" and "12" with "3" would both read
        // "123" without it. `keep` below has to join in the same way and order.
        held.insert(k.join(QChar(0x1f)));
      }
    }
    auto keep = [&](const ado::Recordset& rs) {
      if (!skipExisting) return true;
      QStringList k;
      for (const QString& f : key) k << myVBNormal().FieldValue(rs.Fields(f));
      return !held.contains(k.join(QChar(0x1f)));
    };
    const bool patches = table == QStringLiteral("图斑");
    // Remembers the patches whose row was really written. A row that was skipped or refused is
    // missing from `taken`, so its features stay out as well.
    auto took = [&](const ado::Recordset& rs) {
      if (patches) taken.insert(myVBNormal().FieldValue(rs.Fields(QStringLiteral("编号"))));
    };
    if (!CopyRows(source, QStringLiteral("select * from [") + table + QLatin1Char(']'), {}, project, table, keep,
                  &copied, &refused, &why, progress, QStringLiteral("正在导入") + table + QStringLiteral("..."), took,
                  &passed))
      return stop(why);
  }

  // Runs after all the tables, when `taken` is complete.
  for (auto& l : layers) {
    if (!l.from) continue;
    const int sourceField = l.from->TableDesc().IndexOf(kIdField);
    const int field = l.target->TableDesc().IndexOf(kIdField);
    for (int fid : l.fids) {
      const QString id = sourceField >= 0 ? l.from->Value(fid, sourceField).toString().trimmed() : QString();
      // Say patch 7 has a 图斑 row in the source but the project refused it: it is in `withRow` and
      // not in `taken`, so its features are passed over. A feature with id 9 and no row comes in
      // if the target layer has no feature 9 yet.
      const bool held = field >= 0 && !l.target->EqualTo(field, id).empty();
      // A patch with a row comes in with it; one without a row only when its
      // id is new to the layer.
      const bool take = withRow.contains(id) ? taken.contains(id) && !(skipExisting && held) : !held;
      if (!take) {
        ++counts->featuresPassed;
        continue;
      }
      // Added one by one: a second feature of a rowless id finds the first.
      if (!CopyFeatures(*l.from, {fid}, *l.target, &l.added, &why)) return stop(why);
    }
    counts->features += int(l.added.size());
  }
  counts->rows = copied;
  // Skipped and refused rows are reported as one figure: of 100 rows with 90 written, 7 skipped
  // and 3 refused, `rows` is 90 and `rowsPassed` 10.
  counts->rowsPassed = passed + refused;
  source.CloseDataBase();

  bool written = true;
  {
    // Tied to the unit and limited to this block, so it exists while both layers are written and
    // is gone before unit.Commit() is called. Once one layer fails, `written` keeps the next from
    // being written.
    mo::shp::StagedWrites staged(&unit);
    for (auto& l : layers)
      if (l.target && !l.added.empty() && written) written = l.target->Commit(&why);
  }
  if (progress) progress->CloseProgressBar();
  if (written && unit.Commit()) {
    counts->patches = int(taken.size());
    return true;
  }
  // A reason from writing a layer takes precedence; an empty one means that the unit's own commit
  // failed.
  if (why.isEmpty()) why = unit.Error();
  // The same undoing as in `stop`, except that the source and the progress window are closed
  // already.
  unit.Rollback();
  takeBack();
  return Fail(error, why);
}

}  // namespace ProjectTransfer
