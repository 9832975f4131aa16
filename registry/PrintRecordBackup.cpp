/*
 * Moves the print state of certificates out of a project database into a backup file and back
 * again. An export fills a temporary database in one transaction and swaps it in for the chosen
 * path at the end. An import loads the whole file into memory, checks its unit code and matches
 * its certificates with those waiting in the project; the preview and the import proper share this
 * preparation and so apply the same tests. The two command functions at the end add dialogs and
 * messages, while the functions they call report by returning false with a reason.
 */
#include "registry/PrintRecordBackup.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QUuid>
#include <QVariantList>
#include <vector>

#include "data/UserContext.h"
#include "data/VBDbOper.h"
#include "foundation/VBDialog.h"
#include "foundation/VBNormal.h"
#include "platform/ado/JetFile.h"
#include "platform/ado/Types.h"
#include "platform/vb/Interaction.h"

namespace PrintRecordBackup {

namespace {

const QString kInfo = QStringLiteral("备份信息");
// Rows read with this list are addressed by position, so the order is binding: 0 is 编号, 3 is
// 林权证字号, 7 is 负责人日期. Accepted, Read and Import rely on it.
const QString kCertificateColumns =
    QStringLiteral("编号,印刷编号,发证日期,林权证字号,经办人,经办人日期,负责人,负责人日期");
// Position 1, 林权证编号, ties a page to its certificate. Import uses the list for its insert as well,
// where six question marks have to match the six columns.
const QString kPageColumns = QStringLiteral("编号,林权证编号,印刷编号,打印时间,页号,状态");

void Tell(const QString& text) { vb::MsgBox(text, vb::vbInformation, QStringLiteral("提示")); }

// Returns false in every case, so a caller can set the reason and leave in one statement; `error`
// may be null.
bool Fail(QString* error, const QString& why) {
  if (error) *error = why;
  return false;
}

QString LastError(VBDbOper& db) { return db.Connection.LastError().Description; }

// The Jet type of a column for CREATE TABLE, from its ADO type.
QString ColumnType(int type) {
  // Types not listed, text among them, fall to Memo, so no text length has to be carried over.
  switch (type) {
    case ado::adSmallInt: case ado::adInteger: case ado::adTinyInt: case ado::adUnsignedTinyInt:
    case ado::adBigInt: case ado::adBoolean:
      return QStringLiteral("Long");
    case ado::adSingle: case ado::adDouble: case ado::adCurrency: case ado::adDecimal:
    case ado::adNumeric:
      return QStringLiteral("Double");
    case ado::adDate: case ado::adDBDate: case ado::adDBTime: case ado::adDBTimeStamp:
      return QStringLiteral("DateTime");
    default:
      return QStringLiteral("Memo");
  }
}

// Copies the rows of `select` on `from` into a new table `table` of `to`
// with the same columns and types.
bool CopyTable(VBDbOper& from, const QString& select, VBDbOper& to, const QString& table,
               QString* error) {
  ado::Recordset rs;
  if (!from.Query(select, rs, false)) return Fail(error, LastError(from));
  QStringList defs, names, marks;
  for (int i = 0; i < rs.FieldCount(); ++i) {
    // The three lists grow together, so entry i of each belongs to the same field: an adInteger
    // field 编号 adds "[编号] Long", "[编号]" and "?".
    const ado::Field f = rs.Fields(i);
    defs << QLatin1Char('[') + f.Name() + QStringLiteral("] ") + ColumnType(f.Type());
    names << QLatin1Char('[') + f.Name() + QLatin1Char(']');
    marks << QStringLiteral("?");
  }
  if (!to.Query(QStringLiteral("create table [") + table + QStringLiteral("] (") + defs.join(QLatin1Char(',')) +
                    QLatin1Char(')'),
                false))
    return Fail(error, LastError(to));
  const QString insert = QStringLiteral("insert into [") + table + QStringLiteral("] (") +
                         names.join(QLatin1Char(',')) + QStringLiteral(") values(") +
                         marks.join(QLatin1Char(',')) + QLatin1Char(')');
  // Stops at the first row that fails and leaves the earlier ones in the table; Export then skips
  // its commit and deletes the file.
  for (; !rs.Eof(); rs.MoveNext()) {
    QVariantList values;
    for (int i = 0; i < rs.FieldCount(); ++i) values << rs.Fields(i).Value();
    if (!to.Query(insert, values, false)) return Fail(error, LastError(to));
  }
  return true;
}

// QList::value returns an invalid QVariant for a position out of range, so Text gives an empty
// string there. `values` stays untrimmed, and that is what Import writes; the trimmed text serves
// for comparing and showing.
struct Row {
  QVariantList values;
  QString Text(int i) const { return values.value(i).toString().trimmed(); }
};

// The file's contents.
struct Contents {
  QString unit;
  std::vector<Row> certificates;  // kCertificateColumns
  std::vector<Row> pages;         // kPageColumns
};

bool ReadRows(VBDbOper& db, const QString& sql, std::vector<Row>* rows, QString* error) {
  ado::Recordset rs;
  if (!db.Query(sql, rs, false)) return Fail(error, LastError(db));
  for (; !rs.Eof(); rs.MoveNext()) {
    Row r;
    for (int i = 0; i < rs.FieldCount(); ++i) r.values << rs.Fields(i).Value();
    rows->push_back(std::move(r));
  }
  return true;
}

const QString kNotABackup = QStringLiteral("所选文件不是打印记录备份文件,或已损坏！");

// The connection is closed before the units are compared, and everything later works on the rows
// in memory. Whatever reason ReadRows gave is replaced by kNotABackup, so the user sees one
// message for an unreadable file.
bool Load(const QString& path, const QString& unit, Contents* c, QString* error) {
  if (!QFileInfo(path).isFile()) return Fail(error, kNotABackup);
  VBDbOper file;
  if (!file.OpenDataBaseAccess(path, QString(), false)) return Fail(error, kNotABackup);
  std::vector<Row> info;
  // Exactly one row is demanded, because the unit is taken from it: none would leave nothing to
  // compare, and two could contradict each other.
  if (!ReadRows(file, QStringLiteral("select 单位编号 from ") + kInfo, &info, error) || info.size() != 1) {
    file.CloseDataBase();
    return Fail(error, kNotABackup);
  }
  c->unit = info[0].Text(0);
  // Naming the columns doubles as the format test, since a table or column that is absent makes
  // the query fail.
  if (!ReadRows(file, QStringLiteral("select ") + kCertificateColumns + QStringLiteral(" from 林权证"),
                &c->certificates, error) ||
      !ReadRows(file, QStringLiteral("select ") + kPageColumns + QStringLiteral(" from 林权证本"), &c->pages,
                error)) {
    file.CloseDataBase();
    return Fail(error, kNotABackup);
  }
  file.CloseDataBase();
  if (c->unit != unit)
    return Fail(error, QStringLiteral("该备份文件是单位") + c->unit + QStringLiteral("的打印记录,不是本单位(") +
                           unit + QStringLiteral(")的,不能导入！"));
  return true;
}

// The project certificates the file changes: "待打印" here, with the same
// 林权证字号 as in the file; as indexes of c.certificates.
bool Accepted(VBDbOper& project, const Contents& c, std::vector<size_t>* accepted, QString* error) {
  std::vector<Row> waiting;
  if (!ReadRows(project, QStringLiteral("select 编号,林权证字号 from 林权证 where 状态='待打印'"), &waiting, error))
    return false;
  // Maps 编号 to 林权证字号 for the waiting certificates, so each row of the file needs a single lookup.
  QHash<QString, QString> number;
  for (const Row& r : waiting) number.insert(r.Text(0), r.Text(1));
  for (size_t i = 0; i < c.certificates.size(); ++i) {
    const Row& r = c.certificates[i];
    const auto it = number.constFind(r.Text(0));
    // If certificate 12 waits here with 林权证字号 "A5", a file row 12 with "A5" is accepted and a row
    // 12 with "A6" is not. Empty numbers are excluded, as two certificates without a number would
    // otherwise count as equal.
    if (it != number.constEnd() && !it->isEmpty() && *it == r.Text(3)) accepted->push_back(i);
  }
  return true;
}

// The outputs are added to and not cleared first, so callers pass empty ones. `ids` repeats the
// accepted 编号 as a set for the lookup made for each page.
bool Prepare(const QString& path, const QString& unit, VBDbOper& project, Contents* c,
             std::vector<size_t>* accepted, QSet<QString>* ids, QString* error) {
  if (!Load(path, unit, c, error) || !Accepted(project, *c, accepted, error)) return false;
  for (size_t i : *accepted) ids->insert(c->certificates[i].Text(0));
  return true;
}

}  // namespace

bool Export(VBDbOper& project, const QString& path, QString* error) {
  const QFileInfo target(path);
  // The temporary name sits in the target's own folder, so the final rename stays on one volume;
  // the eight random characters keep it apart from other exports.
  const QString temp = target.absolutePath() + QStringLiteral("/.") + target.fileName() + QLatin1Char('.') +
                       QUuid::createUuid().toString(QUuid::Id128).left(8);
  QString why;
  if (!ado::jet::CreateDatabaseFile(temp, &why)) return Fail(error, why);
  bool ok = false;
  {
    // The inner block ends the life of the connection before the file is renamed or removed.
    VBDbOper file;
    ok = file.OpenDataBaseAccess(temp, QString(), false);
    if (!ok) why = LastError(file);
    ok = ok && file.Connection.BeginTrans();
    ok = ok &&
         file.Query(QStringLiteral("create table ") + kInfo + QStringLiteral(" (单位编号 Text(20), 导出时间 DateTime)"),
                    false) &&
         file.Query(QStringLiteral("insert into ") + kInfo + QStringLiteral(" (单位编号,导出时间) values(?,Now())"),
                    QVariantList{myUnitCode()}, false);
    // The steps above do not fill `why` themselves, whereas CopyTable does, so the database error
    // is fetched here, before the tables are copied.
    if (!ok && why.isEmpty()) why = LastError(file);
    // Pages are copied for every certificate, also those not "正常"; an import picks out the pages
    // of the certificates it accepts.
    ok = ok && CopyTable(project, QStringLiteral("select * from 林权证本"), file, QStringLiteral("林权证本"), &why) &&
         CopyTable(project,
                   QStringLiteral("select ") + kCertificateColumns + QStringLiteral(" from 林权证 where 状态='正常'"),
                   file, QStringLiteral("林权证"), &why);
    if (ok && !file.Connection.CommitTrans()) {
      why = LastError(file);
      ok = false;
    }
    file.CloseDataBase();
  }
  if (ok && QFile::exists(path)) {
    // An old backup is replaced, read-only or not.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);
    // QFile::rename does not overwrite, so the old backup has to go first. By now the new one is
    // committed and closed.
    if (!QFile::remove(path)) {
      why = QStringLiteral("无法替换原文件:") + path;
      ok = false;
    }
  }
  if (ok && !QFile::rename(temp, path)) {
    why = QStringLiteral("无法写入文件:") + path;
    ok = false;
  }
  if (!ok) {
    QFile::remove(temp);
    return Fail(error, why);
  }
  return true;
}

bool Read(const QString& path, const QString& unit, VBDbOper& project, Preview* preview, QString* error) {
  Contents c;
  std::vector<size_t> accepted;
  QSet<QString> ids;
  if (!Prepare(path, unit, project, &c, &accepted, &ids, error)) return false;
  *preview = Preview();
  preview->unit = c.unit;
  preview->certificates = int(c.certificates.size());
  for (size_t i : accepted) {
    preview->accepted << c.certificates[i].Text(0);
    preview->numbers << c.certificates[i].Text(3);
  }
  for (const Row& p : c.pages)
    if (ids.contains(p.Text(1))) ++preview->pages;
  return true;
}

// Loads and matches the file again instead of taking over the preview, so a certificate that
// changed state while the question stood open is judged afresh.
bool Import(const QString& path, const QString& unit, VBDbOper& project, QString* error) {
  Contents c;
  std::vector<size_t> accepted;
  QSet<QString> ids;
  if (!Prepare(path, unit, project, &c, &accepted, &ids, error)) return false;
  ado::Connection& db = project.Connection;
  if (!db.BeginTrans()) return Fail(error, LastError(project));
  bool ok = true;
  for (size_t i : accepted) {
    // The parameters follow the question marks, not the column order: values[3] comes first and
    // the key values[0] last. After a failure `ok` short-circuits the remaining updates. As the
    // update sets "正常", a second row with the same 编号 finds nothing left to change.
    const Row& r = c.certificates[i];
    // 编号,印刷编号,发证日期,林权证字号,经办人,经办人日期,负责人,负责人日期
    ok = ok && project.Query(QStringLiteral("update 林权证 set 林权证字号=?,经办人=?,经办人日期=?,负责人=?,"
                                            "负责人日期=?,发证日期=?,印刷编号=?,状态='正常' "
                                            "where 编号=? and 状态='待打印'"),
                             {r.values[3], r.values[4], r.values[5], r.values[6], r.values[7], r.values[2],
                              r.values[1], r.values[0]},
                             false);
  }
  for (const Row& p : c.pages) {
    if (!ok || !ids.contains(p.Text(1))) continue;
    // Deleting first lets the insert replace a page of the same 编号; where there is none, the
    // delete matches no row and is still a success.
    ok = project.Query(QStringLiteral("delete from 林权证本 where 编号=?"), QVariantList{p.values[0]}, false) &&
         project.Query(QStringLiteral("insert into 林权证本 (") + kPageColumns +
                           QStringLiteral(") values(?,?,?,?,?,?)"),
                       p.values, false);
  }
  if (ok && db.CommitTrans()) return true;
  // Read before the rollback, which is itself a call on this connection and could replace the
  // error.
  const QString why = LastError(project);
  db.RollbackTrans();
  return Fail(error, why);
}

void ExportPrintRecords() {
  const QString path = myVBDialog()
                           .SaveDialog(QStringLiteral("打印记录备份"), QStringLiteral("PBak"), QString(),
                                       QStringLiteral("请选择保存文件的位置"), 0, QString(), QString())
                           .trimmed();
  // An empty path counts as a cancelled dialog and ends the command without a message.
  if (path.isEmpty()) return;
  QString why;
  if (Export(myDbProject(), path, &why)) {
    Tell(QStringLiteral("导出成功！"));
    return;
  }
  vb::MsgBox(why, vb::vbCritical, QStringLiteral("错误信息"));
  Tell(QStringLiteral("导出失败！"));
}

bool ImportPrintRecords() {
  const QString path = myVBDialog()
                           .OpenDialog(QStringLiteral("打印记录备份"), QStringLiteral("PBak"), QString(),
                                       QStringLiteral("请选择打开文件的位置"), 0, QString(), QString())
                           .trimmed();
  if (path.isEmpty()) return false;
  Preview preview;
  QString why;
  if (!Read(path, myUnitCode(), myDbProject(), &preview, &why)) {
    Tell(why + QStringLiteral("\n导入失败！"));
    return false;
  }
  if (preview.accepted.isEmpty()) {
    Tell(QStringLiteral("备份文件中有") + QString::number(preview.certificates) +
         QStringLiteral("个林权证,本工程中没有状态为待打印且林权证字号相同的林权证,没有导入任何记录。"));
    return false;
  }
  // Keeps the question short: of 25 numbers the first 20 are shown, followed by "……"; exactly 20
  // are shown without it.
  QStringList shown = preview.numbers.mid(0, 20);
  if (preview.numbers.size() > 20) shown << QStringLiteral("……");
  const QString question =
      QStringLiteral("备份文件中有") + QString::number(preview.certificates) + QStringLiteral("个林权证,其中") +
      QString::number(preview.accepted.size()) + QStringLiteral("个在本工程中为待打印且林权证字号相同,将改为正常并导入") +
      QString::number(preview.pages) + QStringLiteral("页打印记录:\n") + shown.join(QStringLiteral("、")) +
      QStringLiteral("\n确定要导入吗？");
  if (vb::MsgBox(question, vb::vbYesNo | vb::vbChangesStored, QStringLiteral("选择")) != vb::vbYes) return false;
  if (!Import(path, myUnitCode(), myDbProject(), &why)) {
    vb::MsgBox(why, vb::vbCritical, QStringLiteral("错误信息"));
    Tell(QStringLiteral("导入失败！"));
    return false;
  }
  Tell(QStringLiteral("导入成功！"));
  return true;
}

}  // namespace PrintRecordBackup
