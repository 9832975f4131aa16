/*
 * Creates the Jet database that configures the data-entry control and reads one control's cell
 * definitions from it. Creation makes the file, adds its two tables, then stamps the password; a
 * failure after the first step removes the file. Loading looks rows up by 工程名 and 表名 and copies
 * them into the caller's vector, and nothing is kept between calls.
 */
#include "controls/dataface/DataFaceConfig.h"

#include <QFile>

#include "data/Settings.h"
#include "data/VBDbOper.h"
#include "platform/ado/JetFile.h"
#include "platform/vb/App.h"

namespace dataface {

QString ConfigPassword() { return mySettings().Value(QStringLiteral("DataFace/Password")); }

QString DefaultDataPath() { return vb::App::Path() + QStringLiteral("/DataFace.ini"); }

bool CreateConfigDatabase(const QString& path, QString* error) {
  QString why;
  if (!ado::jet::CreateDatabaseFile(path, &why)) {
    if (error) *error = why;
    return false;
  }
  // The inner scope below destroys db before the password is stamped and before a failed file is
  // removed.
  bool ok = true;
  {
    VBDbOper db;
    ok = db.OpenDataBaseAccess(path, QString(), false);
    const QString tables[] = {
        QStringLiteral("create table 系统值表 (编号 Counter, 工程名 Text(50), 表名 Text(50), "
                       "字段名 Text(50), 字段值 Text(50))"),
        QStringLiteral("create table 字段管理 (编号 Counter, 工程名 Text(50), 表名 Text(50), 顺序 Short, "
                       "显示字段 Text(50), 实际字段 Text(50), 类型 Text(50), 值表 Text(50), "
                       "值表字段 Text(50), 筛选条件 Text(50), 返回字段 Text(50), 只选 Text(50), "
                       "必填 Text(50), 备注 Memo)")};
    // After the first failed statement, && skips the remaining ones and the password step.
    for (const QString& s : tables) ok = ok && db.Query(s, false);
  }
  ok = ok && ado::jet::SetDatabasePassword(path, ConfigPassword(), &why);
  if (!ok) {
    QFile::remove(path);
    if (error) *error = why;
  }
  return ok;
}

int LoadDefinitions(VBDbOper& db, const QString& objectName, const QString& tableName,
                    QVector<FieldDefinition>& defs, int limit) {
  ado::Recordset rs;
  // The keys are bound, never written into the statement.
  if (!db.Query(QStringLiteral("select * from 字段管理 where 工程名=? and 表名=? order by 顺序"),
                QVariantList{objectName, tableName}, rs, true) ||
      rs.IsNothing())
    return 0;
  int n = int(rs.RecordCount());
  if (limit > 0 && n > limit) n = limit;
  if (n < 1) return 0;
  // Resizing comes after the empty check, so a result of 0 leaves defs as it was. Otherwise
  // surplus entries are dropped, and the kept ones retain the members the loop does not assign.
  defs.resize(n);
  auto text = [&](const char* column) { return rs.Fields(QString::fromUtf8(column)).Value().toString(); };
  rs.MoveFirst();
  for (int i = 0; i < n && !rs.Eof(); ++i, rs.MoveNext()) {
    FieldDefinition& d = defs[i];
    d.Caption = text("显示字段");
    d.Field = text("实际字段");
    d.DataType = text("类型");
    d.Required = text("必填");
    d.ReturnField = text("返回字段");
    d.ValueField = text("值表字段");
    d.ValueTable = text("值表");
    d.Filter = text("筛选条件");
    d.ListOnly = text("只选") == QStringLiteral("是");
  }
  return n;
}

}  // namespace dataface
