#include "import/LayerImport.h"

#include <QDateTime>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantList>
#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "data/ProjectUnit.h"
#include "data/RecordBuilders.h"
#include "data/VBDbOper.h"
#include "foundation/VBApi.h"
#include "foundation/VBNormal.h"
#include "import/ImportRules.h"
#include "import/ImportShapeCheck.h"
#include "map/core/LayerOpenError.h"
#include "platform/ado/Recordset.h"
#include "platform/mo/FeatureStore.h"
#include "platform/mo/FileStager.h"
#include "platform/mo/Field.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/MoRecordset.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Interaction.h"
#include "registry/mFunction.h"

namespace {

// The columns of the patch and survey rows after their first, each taking
// the import field of the same name.
const QStringList& PatchColumns() {
  static const QStringList c = {
      QStringLiteral("林地权属"), QStringLiteral("林木权属"), QStringLiteral("组社"),
      QStringLiteral("小地名"),   QStringLiteral("座落"),     QStringLiteral("面积"),
      QStringLiteral("株数"),     QStringLiteral("共有权利人"), QStringLiteral("工程类别"),
      QStringLiteral("林地种类"), QStringLiteral("森林类别"), QStringLiteral("公益林类型"),
      QStringLiteral("事权级"),   QStringLiteral("一级林种"), QStringLiteral("二级林种"),
      QStringLiteral("起源"),     QStringLiteral("优势树种"), QStringLiteral("树种组成"),
      QStringLiteral("造林年度"), QStringLiteral("调查方法"), QStringLiteral("调查人"),
      QStringLiteral("调查时间"), QStringLiteral("注记"),     QStringLiteral("备注")};
  return c;
}
const QStringList& SurveyColumns() {
  static const QStringList c = {
      QStringLiteral("生态区位"), QStringLiteral("郁闭度"),   QStringLiteral("坡向"),
      QStringLiteral("坡度"),     QStringLiteral("坡位"),     QStringLiteral("海拔高"),
      QStringLiteral("整地方式"), QStringLiteral("造林方式"), QStringLiteral("株行距"),
      QStringLiteral("成活率"),   QStringLiteral("保存率"),   QStringLiteral("土壤名称"),
      QStringLiteral("平均年龄"), QStringLiteral("龄级"),     QStringLiteral("平均树高"),
      QStringLiteral("平均直径"), QStringLiteral("小班蓄积量"), QStringLiteral("公顷蓄积量"),
      QStringLiteral("地被物名称"), QStringLiteral("地被覆盖度"), QStringLiteral("其它记载")};
  return c;
}
// The household's columns that an import value may fill, in test order.
const QStringList& HouseholdColumns() {
  static const QStringList c = {QStringLiteral("单位或个人"), QStringLiteral("法定代表人"),
                                QStringLiteral("身份证编号"), QStringLiteral("通讯地址")};
  return c;
}

QString Bracketed(const QString& name) { return QLatin1Char('[') + name + QLatin1Char(']'); }

// The 系统参数 row of a run under way: {"file", "imported", "total"}.
const QString kProgressKey = QStringLiteral("图层导入进度");

QString ProgressValue(const QString& file, qsizetype imported, qsizetype total) {
  QJsonObject o;
  o.insert(QStringLiteral("file"), file);
  o.insert(QStringLiteral("imported"), double(imported));
  o.insert(QStringLiteral("total"), double(total));
  return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// A statement's failure, with the provider's text.
struct Failure {
  QString what;
};

}  // namespace

// The state of one run.
struct LayerImport::Run_ {
  Run_(LayerImport& o, const QString& type) : owner(o), layerType(type) {}
  LayerImport& owner;
  QString layerType;
  std::shared_ptr<mo::FeatureStore> source, target;
  QStringList standardFields;
  QHash<QString, int> sourceIndex;  // import field name -> index
  // 苏木镇 -> 嘎查村 -> 嘎查村编号 (the first row of each pair).
  QHash<QString, QHash<QString, QString>> villages;
  QHash<QString, QString> patchTypes, surveyTypes, contractTypes;  // column -> type word
  std::optional<ImportShapeCheck> shapes;  // in the project layer's coordinate system
  Counts counts;

  // Records made in this batch: (record id, feature number).
  std::vector<std::pair<QString, int>> pending;
  bool inBatch = false;
  QString batchError;  // why the last batch could not begin

  // The progress row: written at the start, updated with each batch,
  // removed at the end.
  QString sourceFile;
  qsizetype total = 0;
  bool progressKept = false;
  void StartProgress() {
    const bool began = db.Connection.BeginTrans();
    progressKept =
        began &&
        db.Query(QStringLiteral("delete from 系统参数 where 参数名称=?"), {kProgressKey}, false) &&
        db.Query(QStringLiteral("insert into 系统参数 (参数名称,参数值) values (?,?)"),
                 {kProgressKey, ProgressValue(sourceFile, 0, total)}, false) &&
        db.Connection.CommitTrans();
    if (!progressKept) {
      Note(QStringLiteral("导入进度无法记录：") + Error());
      if (began) db.Connection.RollbackTrans();
    }
  }
  // Inside the batch's transaction: the row commits with the batch's rows.
  void UpdateProgress(qsizetype imported) {
    if (!progressKept) return;
    db.Query(QStringLiteral("update 系统参数 set 参数值=? where 参数名称=?"),
             {ProgressValue(sourceFile, imported, total), kProgressKey}, false);
  }
  void EndProgress() {
    if (progressKept)
      db.Query(QStringLiteral("delete from 系统参数 where 参数名称=?"), {kProgressKey}, false);
    progressKept = false;
  }

  VBDbOper& db = myDbProject();

  void Note(const QString& line) { owner.mLog.AddLog(line); }

  // ---- reading the import record ---------------------------------------------
  int currentFid = -1;
  QVariant Raw(const QString& field) const {
    const auto it = sourceIndex.constFind(field);
    return it == sourceIndex.constEnd() ? QVariant() : source->Value(currentFid, *it);
  }
  // The field's text: empty for NULL, NUL characters removed, not trimmed.
  QString Text(const QString& field) const {
    return myVBNormal().FieldValueMO(mo::Field(field, Raw(field)));
  }

  // ---- statements ---------------------------------------------------------------
  void Exec(const QString& sql, const QVariantList& params) {
    if (!db.Query(sql, params, false)) throw Failure{Error()};
  }
  ado::Recordset Select(const QString& sql, const QVariantList& params) {
    ado::Recordset rs;
    if (!db.Query(sql, params, rs, false)) throw Failure{Error()};
    return rs;
  }
  QString Error() const {
    const QString text = db.Connection.LastError().Description;
    return text.isEmpty() ? QStringLiteral("数据库操作失败") : text;
  }

  // The column types of `table`; false when they cannot be read.
  bool LearnTypes(const QString& table, QHash<QString, QString>* types) {
    ado::Recordset rs;
    if (!db.Query(QStringLiteral("select * from ") + Bracketed(table) +
                      QStringLiteral(" where 1=0"),
                  rs, false))
      return false;
    for (int i = 0; i < rs.FieldCount(); ++i) {
      const QString name = rs.Fields(i).Name();
      QString word;
      if (records::FieldTypeWord(rs, name, &word)) types->insert(name, word);
    }
    return true;
  }

  // The value a text takes in a column of type `word`: a number column the
  // number or NULL, a date column the date or NULL, any other the text
  // itself ("" for an empty one). `fits` tells whether a non-empty text
  // could be kept.
  static QVariant ColumnValue(const QString& word, const QString& text, bool* fits = nullptr) {
    if (fits) *fits = true;
    if (word == QStringLiteral("数字") || word == QStringLiteral("日期")) {
      QVariant out;
      if (!records::CopiedValue(word, text, &out)) out = QVariant();
      if (fits) *fits = records::Blank(text) || out.isValid();
      return out;
    }
    return text.isNull() ? QStringLiteral("") : text;
  }

  // Inserts one row: the first column bound to `first`, the others to the
  // import field of the same name by their types.
  void InsertRow(const QString& table, const QHash<QString, QString>& types,
                 const QStringList& firstColumns, const QVariantList& firstValues,
                 const QStringList& columns) {
    QStringList names, marks;
    QVariantList values = firstValues;
    for (const QString& c : firstColumns) names << Bracketed(c);
    for (const QString& c : columns) {
      names << Bracketed(c);
      const QString text = Text(c);
      bool fits = true;
      values << ColumnValue(types.value(c), text, &fits);
      if (!fits)
        Note(QStringLiteral("图斑[%1]的字段[%2]的值[%3]无法写入,记为空值").arg(recordId, c, text));
    }
    for (qsizetype i = 0; i < names.size(); ++i) marks << QStringLiteral("?");
    Exec(QStringLiteral("insert into ") + Bracketed(table) + QStringLiteral(" (") +
             names.join(QLatin1Char(',')) + QStringLiteral(") values (") +
             marks.join(QLatin1Char(',')) + QLatin1Char(')'),
         values);
  }

  // ---- one record ---------------------------------------------------------------
  QString recordId, villageCode, household;
  int patchNumber = 0;

  // Finds or creates the household of the record; sets the village code on
  // the way. Leaves `household` empty when the record names none.
  void Household() {
    const QString land = Text(QStringLiteral("林地权属"));
    const QString trees = Text(QStringLiteral("林木权属"));
    if ((land != QStringLiteral("集体") && land != QStringLiteral("国有")) ||
        (trees != QStringLiteral("个体") && trees != QStringLiteral("集体") &&
         trees != QStringLiteral("国有")))
      return;
    const auto township = villages.constFind(Text(QStringLiteral("苏木镇")));
    if (township == villages.constEnd()) return;
    const auto village = township->constFind(Text(QStringLiteral("嘎查村")));
    if (village == township->constEnd()) return;
    villageCode = *village;

    const QString idNumber = Text(QStringLiteral("身份证编号"));
    const QString name = Text(QStringLiteral("单位或个人"));
    const QString representative = Text(QStringLiteral("法定代表人"));
    const QString columns =
        QStringLiteral("select 编号,嘎查村编号,单位或个人,法定代表人,身份证编号,通讯地址 from 林户 ");
    ado::Recordset rs;
    bool byName = false;
    QString matchedBy;
    if (ImportRules::IdentityNumberLength(idNumber)) {
      rs = Select(columns + QStringLiteral("where 身份证编号=?"), {idNumber.trimmed()});
    } else if (!name.isEmpty()) {
      // The unary plus keeps SQLite on the index of names: the village's
      // index would read every household of the village.
      rs = Select(columns + QStringLiteral("where +嘎查村编号=? and 单位或个人=?"), {villageCode, name});
      byName = true;
      matchedBy = name;
    } else if (!representative.isEmpty()) {
      rs = Select(columns + QStringLiteral("where 嘎查村编号=? and 法定代表人=?"),
                  {villageCode, representative});
      byName = true;
      matchedBy = representative;
    } else {
      return;
    }

    // Without an identity number a household is taken only when its name
    // names exactly one household of the village.
    const bool found = !rs.Eof() && !(byName && rs.RecordCount() > 1);
    if (found) {
      FoundHousehold(rs);
      return;
    }
    if (byName && rs.RecordCount() > 1)
      Note(QStringLiteral("图斑[%1]：嘎查村[%2]中名为[%3]的林户有%4户,无法确定,已新建林户")
               .arg(recordId, Text(QStringLiteral("嘎查村")), matchedBy)
               .arg(rs.RecordCount()));
    household = myVBApi().SoleID();
    QVariantList values = {household, villageCode};
    for (const QString& c : HouseholdColumns()) values << ColumnValue(QString(), Text(c));
    Exec(QStringLiteral("insert into 林户 (编号,嘎查村编号,单位或个人,法定代表人,身份证编号,通讯地址) "
                        "values (?,?,?,?,?,?)"),
         values);
  }

  // The first row of `rs` is the household: a stored value is replaced by
  // the import's longer one, and never by an empty one.
  void FoundHousehold(const ado::Recordset& rs) {
    VBNormal& n = myVBNormal();
    household = n.FieldValue(rs.Fields(0));
    const QString storedVillage = n.FieldValue(rs.Fields(1));
    if (storedVillage != villageCode)
      Note(QStringLiteral("图斑[%1]：身份证编号[%2]的林户[%3]属于其它嘎查村,林户未移动")
               .arg(recordId, Text(QStringLiteral("身份证编号")), n.FieldValue(rs.Fields(2))));
    QStringList sets;
    QVariantList values;
    for (int i = 0; i < HouseholdColumns().size(); ++i) {
      const QString& column = HouseholdColumns().at(i);
      const QString stored = n.FieldValue(rs.Fields(2 + i));
      const QString import = Text(column);
      if (stored.size() >= import.size()) continue;
      // A valid identity number is not replaced by one of another length.
      if (column == QStringLiteral("身份证编号") && ImportRules::IdentityNumberLength(stored) &&
          !ImportRules::IdentityNumberLength(import))
        continue;
      sets << Bracketed(column) + QStringLiteral("=?");
      values << import;
    }
    if (sets.isEmpty()) return;
    values << household;
    Exec(QStringLiteral("update 林户 set ") + sets.join(QLatin1Char(',')) +
             QStringLiteral(" where 编号=?"),
         values);
  }

  void Link() {
    ado::Recordset rs = Select(
        QStringLiteral("select max(图斑号) as 图斑号 from 林户图斑 where 林户编号=?"), {household});
    patchNumber = 1;
    if (!rs.Eof() && vb::IsNumeric(rs.Fields(0).Value()))
      patchNumber = int(vb::Int(vb::CDbl(rs.Fields(0).Value()))) + 1;
    Exec(QStringLiteral("insert into 林户图斑 (林户编号,图斑编号,图斑号) values (?,?,?)"),
         {household, recordId, patchNumber});
  }

  // Regroups the household and fills the new patch's contract. The regroup
  // must leave the patch on a certificate and a contract.
  void Contract() {
    mFunction::GroupHouseholdCertificates(household);
    ado::Recordset rs = Select(
        QStringLiteral("select 合同编号, 林权证编号 from 林户图斑 where 图斑编号=? and 林户编号=?"),
        {recordId, household});
    VBNormal& n = myVBNormal();
    const QString contract = rs.Eof() ? QString() : n.FieldValue(rs.Fields(0));
    if (contract.isEmpty() || n.FieldValue(rs.Fields(1)).isEmpty())
      throw Failure{QStringLiteral("林户的林权证和合同未能重新组合")};

    // (column of 合同, import field); 使用止期 follows 使用起期 and 使用期.
    const std::pair<const char*, const char*> given[] = {
        {"证明文件名", "证明文件名"}, {"证明文件号", "证明文件号"}, {"使用起期", "使用起期"},
        {"使用期", "使用期"},         {"合同字号", "合同字号"},     {"发包方法定代表人", "发包方法人"},
        {"登记类型", "登记类型"},     {"主要材料", "主要材料"},     {"支付方式", "支付方式"}};
    QStringList sets;
    QVariantList values;
    for (const auto& [columnName, fieldName] : given) {
      const QString column = QString::fromUtf8(columnName);
      const QString text = Text(QString::fromUtf8(fieldName));
      // An empty import value keeps what the contract holds.
      if (records::Blank(text)) continue;
      bool fits = true;
      const QVariant value = ColumnValue(contractTypes.value(column), text, &fits);
      if (!fits) {
        Note(QStringLiteral("图斑[%1]的字段[%2]的值[%3]无效,合同未改此项")
                 .arg(recordId, QString::fromUtf8(fieldName), text));
        continue;
      }
      sets << Bracketed(column) + QStringLiteral("=?");
      values << value;
    }
    // The end follows the start and the period, the contract's own where
    // the import gives only one of them.
    const QString start = Text(QStringLiteral("使用起期"));
    const QString years = Text(QStringLiteral("使用期"));
    QDate end;
    QString error;
    if (!ImportRules::ContractEnd(contract, vb::IsDate(start) ? vb::CDate(start).date() : QDate(),
                                  vb::IsNumeric(years) ? years.trimmed() : QString(), &end, &error))
      throw Failure{error.isEmpty() ? Error() : error};
    if (end.isValid()) {
      sets << Bracketed(QStringLiteral("使用止期")) + QStringLiteral("=?");
      values << QDateTime(end, QTime(0, 0));
    }
    if (sets.isEmpty()) return;
    values << contract;
    Exec(QStringLiteral("update 合同 set ") + sets.join(QLatin1Char(',')) +
             QStringLiteral(" where 编号=?"),
         values);
    // A number of the import's own may free the one the contract had.
    if (sets.contains(Bracketed(QStringLiteral("合同字号")) + QStringLiteral("=?")))
      mFunction::ContractNumberScope::Forget();
  }

  // Appends the feature; its number.
  int Feature() {
    const mo::TableDesc& t = target->TableDesc();
    QVariantList values;
    for (int i = 0; i < t.FieldCount(); ++i) values << QVariant();
    auto set = [&](const QString& field, const QVariant& v) {
      const int i = t.IndexOf(field);
      if (i >= 0) values[i] = v;
    };
    if (!household.isEmpty()) set(QStringLiteral("图斑号"), patchNumber);
    set(QStringLiteral("图斑编号"), recordId);
    for (const QString& field : standardFields)
      if (field != QStringLiteral("图斑编号")) set(field, Raw(field));
    QString error;
    const int fid = target->Append(values, source->ShapeOf(currentFid), &error);
    if (fid < 0)
      throw Failure{QStringLiteral("图形无法写入工程图层") +
                    (error.isEmpty() ? QString() : QStringLiteral("：") + error)};
    return fid;
  }

  // ---- batches --------------------------------------------------------------------
  // Each batch is one unit of work on the project: its rows and the layer's
  // files become durable together, so a stop leaves the batch whole or absent.
  std::unique_ptr<ProjectUnit> unit;

  bool BeginBatch() {
    if (inBatch) return true;
    unit = std::make_unique<ProjectUnit>(db, ProjectUnit::DatabasePathOf(db));
    inBatch = unit->Begin();
    if (!inBatch) {
      batchError = unit->Error();
      unit.reset();
    }
    return inBatch;
  }

  // Each durable point writes the project layer's files whole, so the
  // batch grows with the layer (a quarter of its records) unless a size was
  // set: the files are then written a fixed number of times over, however
  // large the layer.
  qsizetype BatchSize() const {
    if (owner.mFixedBatch) return owner.mBatchSize;
    return std::max<qsizetype>(owner.mBatchSize, target->LiveCount() / 4);
  }

  // Makes the batch durable: the layer's files prepared, then the unit
  // committed. When either fails, the batch's features and rows are taken
  // back and its records count as failed.
  void EndBatch() {
    if (!inBatch) return;
    inBatch = false;
    const int generation = target->Generation();
    QString error;
    bool written;
    {
      mo::shp::StagedWrites staged(unit.get());
      written = target->Commit(&error);
    }
    if (written) UpdateProgress(counts.imported + qsizetype(pending.size()));
    if (written && unit->Commit()) {
      unit.reset();
      counts.imported += qsizetype(pending.size());
      pending.clear();
      return;
    }
    if (!written)
      error = QStringLiteral("工程图层无法保存") +
              (error.isEmpty() ? QString() : QStringLiteral("：") + error);
    else
      error = unit->Error().isEmpty() ? Error() : unit->Error();
    for (auto it = pending.rbegin(); it != pending.rend(); ++it) {
      const int fid = written ? target->MapId(it->second, generation) : it->second;
      if (fid >= 0) target->Remove(fid);
    }
    unit->Rollback();
    unit.reset();
    mFunction::ContractNumberScope::Forget();
    // The records as they were, written where the store wrote them (the
    // prepared files are gone with the rollback; the targets still hold them).
    if (written) target->Commit();
    for (const auto& [id, fid] : pending)
      Note(QStringLiteral("图斑[%1]导入失败：%2").arg(id, error));
    counts.failed += qsizetype(pending.size());
    pending.clear();
  }

  void Record(int fid) {
    currentFid = fid;
    recordId = Text(QStringLiteral("图斑编号"));
    villageCode.clear();
    household.clear();
    patchNumber = 0;
    if (recordId.size() <= 9) {
      Note(QStringLiteral("第%1条记录的图斑编号[%2]不足10位,已跳过").arg(fid + 1).arg(recordId));
      ++counts.skipped;
      return;
    }
    if (!BeginBatch()) {
      Note(QStringLiteral("图斑[%1]导入失败：%2").arg(recordId, batchError.isEmpty() ? Error() : batchError));
      ++counts.failed;
      return;
    }
    int feature = -1;
    bool inRecord = false;
    try {
      if (!Select(QStringLiteral("select 编号 from 图斑 where 编号=?"), {recordId}).Eof()) {
        Note(QStringLiteral("图斑[%1]已在登记数据中,已跳过").arg(recordId));
        ++counts.skipped;
        return;
      }
      // A damaged record reads as no shape: refused, never imported so.
      if (const QString damaged = DamagedRecordText(*source, currentFid); !damaged.isEmpty()) {
        Note(QStringLiteral("图斑[%1]导入失败：%2").arg(recordId, damaged));
        ++counts.failed;
        return;
      }
      const QString shapeProblem = shapes->Problem(source->ShapeOf(currentFid));
      if (!shapeProblem.isEmpty()) {
        Note(QStringLiteral("图斑[%1]的%2,未导入").arg(recordId, shapeProblem));
        ++counts.failed;
        return;
      }
      if (!db.Connection.BeginTrans()) throw Failure{Error()};
      inRecord = true;
      Household();
      if (!household.isEmpty()) Link();
      InsertRow(QStringLiteral("图斑"), patchTypes,
                {QStringLiteral("编号"), QStringLiteral("图斑类型"), QStringLiteral("嘎查村编号")},
                {recordId, layerType, villageCode.isNull() ? QStringLiteral("") : villageCode},
                PatchColumns());
      InsertRow(QStringLiteral("调查"), surveyTypes, {QStringLiteral("图斑编号")}, {recordId},
                SurveyColumns());
      if (!household.isEmpty()) Contract();
      feature = Feature();
      if (!db.Connection.CommitTrans()) throw Failure{Error()};
      inRecord = false;
      pending.emplace_back(recordId, feature);
    } catch (const Failure& f) {
      if (feature >= 0) target->Remove(feature);
      if (inRecord) db.Connection.RollbackTrans();
      mFunction::ContractNumberScope::Forget();
      Note(QStringLiteral("图斑[%1]导入失败：%2").arg(recordId, f.what));
      ++counts.failed;
      // The database rolled the batch back itself: it ends here, its
      // records counted as failed, and the next record begins another.
      if (db.Connection.TransactionLost()) EndBatch();
    }
    if (qsizetype(pending.size()) >= BatchSize()) EndBatch();
  }

  // ---- the run -------------------------------------------------------------------
  // Reads what every record needs; false (logged) when the run cannot start.
  bool Prepare(const mo::MapLayer& importLayer, const mo::MapLayer& projectLayer) {
    std::shared_ptr<mo::Recordset> in = importLayer.Records();
    std::shared_ptr<mo::Recordset> out = projectLayer.Records();
    source = in ? in->Store() : nullptr;
    target = out ? out->Store() : nullptr;
    if (!source) {
      Note(QStringLiteral("导入图层无法打开"));
      return false;
    }
    if (!target || !target->Updatable()) {
      Note(QStringLiteral("工程图层无法编辑"));
      return false;
    }
    const mo::TableDesc& t = source->TableDesc();
    for (int i = 0; i < t.FieldCount(); ++i) sourceIndex.insert(t.FieldName(i), i);
    shapes.emplace(projectLayer.CoordinateSystem());

    ado::Recordset rs;
    if (!myDbSystem().Query(
            QStringLiteral("select 字段名称 from 图层标准 where 图层名称='导入图层' and 图层类型=?"),
            {layerType}, rs, false)) {
      Note(QStringLiteral("图层标准无法读取：") + myDbSystem().Connection.LastError().Description);
      return false;
    }
    for (; !rs.Eof(); rs.MoveNext()) standardFields << myVBNormal().FieldValue(rs.Fields(0));

    if (!db.Query(QStringLiteral("select 苏木镇,嘎查村,嘎查村编号 from 视图_地区管理"), {}, rs, false)) {
      Note(QStringLiteral("地区信息无法读取：") + Error());
      return false;
    }
    for (; !rs.Eof(); rs.MoveNext()) {
      const QString township = rs.Fields(0).Value().toString();
      const QString village = rs.Fields(1).Value().toString();
      QHash<QString, QString>& v = villages[township];
      if (!v.contains(village)) v.insert(village, myVBNormal().FieldValue(rs.Fields(2)));
    }
    if (!LearnTypes(QStringLiteral("图斑"), &patchTypes) ||
        !LearnTypes(QStringLiteral("调查"), &surveyTypes) ||
        !LearnTypes(QStringLiteral("合同"), &contractTypes)) {
      Note(QStringLiteral("工程数据库无法读取：") + Error());
      return false;
    }
    return true;
  }
};

LayerImport::LayerImport() = default;
LayerImport::~LayerImport() = default;

LayerImport::Counts LayerImport::Run(const mo::MapLayer& importLayer, const QString& layerType,
                                     const mo::MapLayer& projectLayer, const QString& sourceFile) {
  mLog.NewLog();
  ++sRunning;
  struct Done {
    ~Done() { --sRunning; }
  } done;
  Run_ run(*this, layerType);
  // Nothing but the run changes the register's contracts while it lasts.
  mFunction::ContractNumberScope numbers;
  std::shared_ptr<mo::Recordset> records = importLayer.Records();
  const std::vector<int> fids = records ? records->Ids() : std::vector<int>();
  if (!run.Prepare(importLayer, projectLayer)) {
    run.counts.failed = qsizetype(fids.size());
    return run.counts;
  }
  run.sourceFile = sourceFile.isEmpty() ? run.source->Path() : sourceFile;
  run.total = qsizetype(fids.size());
  run.StartProgress();
  int max = int(fids.size());
  mProgress.SetProgressBar(0, false, max, QStringLiteral("正在导入..."), nullptr);
  int made = 0;
  for (const int fid : fids) {
    run.Record(fid);
    // Crash tests stop the run after a given record.
    ProjectUnit::Mark(("import-record-" + QByteArray::number(++made)).constData());
    mProgress.AddProgressBar(true);
  }
  run.EndBatch();
  run.EndProgress();
  mProgress.CloseProgressBar();
  return run.counts;
}

QString LayerImport::TakeStoppedNote(VBDbOper& db) {
  if (Running()) return QString();
  QJsonObject o;
  {
    ado::Recordset rs;
    if (!db.Query(QStringLiteral("select 参数值 from 系统参数 where 参数名称=?"), {kProgressKey}, rs,
                  false) ||
        rs.Eof())
      return QString();
    o = QJsonDocument::fromJson(myVBNormal().FieldValue(rs.Fields(0)).toUtf8()).object();
  }
  db.Query(QStringLiteral("delete from 系统参数 where 参数名称=?"), {kProgressKey}, false);
  return QStringLiteral("上次导入“%1”未完成：已导入%2条，共%3条。")
      .arg(o.value(QStringLiteral("file")).toString())
      .arg(qint64(o.value(QStringLiteral("imported")).toDouble()))
      .arg(qint64(o.value(QStringLiteral("total")).toDouble()));
}

QString LayerImport::Summary(const Counts& counts) {
  return QStringLiteral("导入完成：导入%1条，跳过%2条，失败%3条。")
      .arg(counts.imported)
      .arg(counts.skipped)
      .arg(counts.failed);
}

void LayerImport::ShowResult(const Counts& counts) {
  vb::MsgBox(Summary(counts), vb::vbOKOnly | vb::vbInformation, QStringLiteral("提示"));
  mLog.OpenLog();
}
