#include "data/ClsDbOper.h"

#include <QFile>
#include <QFileInfo>
#include <QPixmap>

#include "data/AppSettings.h"
#include "data/DataDialogs.h"
#include "data/Settings.h"
#include "foundation/VBNormal.h"
#include "platform/vb/App.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Interaction.h"
#include "platform/vb/Strings.h"

namespace {

bool Blank(const QString& s) { return vb::Trim(s).isEmpty(); }
QString Lit(const QString& v) { return VBDbOper::TextLiteral(v); }

}  // namespace

ClsDbOper::~ClsDbOper() { CloseDataBase(); }

void ClsDbOper::Fail(bool Prompt, const QString& text) const {
  if (Prompt) vb::MsgBox(text, vb::vbCritical, QStringLiteral("错误信息"));
}

bool ClsDbOper::OpenDataBase(const QString& ConnectionString, bool Prompt) {
  if (Connection.State() == ado::adStateOpen) {
    if (Blank(ConnectionString) || ConnectionString == mConnectionString) {
      State = true;
      return true;
    }
    Connection.Close();
  }
  if (!Blank(ConnectionString)) mConnectionString = ConnectionString;
  Connection.SetConnectionString(mConnectionString);
  if (!Connection.Open()) {
    Fail(Prompt, Connection.LastError().Description);
    State = false;
    return false;
  }
  State = true;
  return true;
}

void ClsDbOper::CloseDataBase() {
  if (Connection.State() == ado::adStateOpen) Connection.Close();
  State = false;
}

QStringList ClsDbOper::GetTablesName(bool TABLE, bool view, bool Prompt) {
  QStringList names;
  ado::Recordset rs = Connection.OpenSchema(ado::adSchemaTables);
  if (rs.IsNothing() || rs.State() != ado::adStateOpen) {
    Fail(Prompt, Connection.LastError().Description);
    return names;
  }
  const ado::Field type = rs.Fields(QStringLiteral("TABLE_TYPE"));
  const ado::Field name = rs.Fields(QStringLiteral("TABLE_NAME"));
  for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
    const QString t = type.Value().toString();
    if ((TABLE && t == QStringLiteral("TABLE")) || (view && t == QStringLiteral("VIEW")))
      names << name.Value().toString();
  }
  return names;
}

bool ClsDbOper::RightBase(const QStringList& IncludeTableNames) {
  if (!OpenDataBase(QString(), false)) return false;
  if (IncludeTableNames.isEmpty()) return true;
  const QStringList names = GetTablesName(true, true, false);
  if (names.isEmpty()) return false;
  for (const QString& n : IncludeTableNames)
    if (!names.contains(n, Qt::CaseSensitive)) return false;
  return true;
}

bool ClsDbOper::DataBaseLink(const QString& AppName, const QStringList& IncludeTableNames,
                             bool LinkAgain) {
  const QString section = QStringLiteral("DataBaseLink"), key = QStringLiteral("ConnectionString");
  const QString wrong = QStringLiteral("您连接的不是") +
                        (AppName.isEmpty() ? QStringLiteral("您需要") : AppName) +
                        QStringLiteral("的数据库,请重新连接！");
  QString working = LinkAgain ? mConnectionString : GetConnectionSetting(AppName, section, key);
  if (!LinkAgain && OpenDataBase(working, true)) {
    if (RightBase(IncludeTableNames)) return true;
    vb::MsgBox(wrong, vb::vbInformation, QStringLiteral("系统提示"));
  }
  for (;;) {
    if (Blank(working))
      working = QStringLiteral(
                    "Provider=SQLOLEDB.1;Password=;Persist Security Info=True;User ID=sa;"
                    "Initial Catalog=ORVEX;Data Source=") +
                mySettings().DefaultSqlServer();
    QString chosen = working;
    if (!PromptDataLink(chosen)) return false;
    working = chosen;
    if (!OpenDataBase(working, true)) continue;
    if (RightBase(IncludeTableNames)) {
      if (!AppName.isEmpty()) SaveConnectionSetting(AppName, section, key, working);
      return true;
    }
    vb::MsgBox(wrong, vb::vbInformation, QStringLiteral("系统提示"));
  }
}

bool ClsDbOper::Query(const QString& s, ado::Recordset& myRs, bool Prompt) {
  if (!OpenDataBase(QString(), Prompt)) return false;
  bool bare = false;
  bool ok;
  if (VBDbOper::Classify(s, &bare) == VBDbOper::Kind::Execute) {
    mLastStatement = s;
    ok = Connection.Execute(s);
  } else {
    mLastStatement = bare ? QStringLiteral("select * from ") + s : s;
    if (myRs.IsNothing()) {
      myRs = ado::Recordset::New();
      ok = Connection.OpenRecordset(mLastStatement, &myRs);
    } else {
      // The caller's own recordset object receives the rows.
      if (myRs.State() == ado::adStateOpen) myRs.Close();
      ok = myRs.Open(mLastStatement, Connection);
    }
  }
  if (!ok) Fail(Prompt, Connection.LastError().Description);
  return ok;
}

bool ClsDbOper::Query(const QString& s, bool Prompt) {
  ado::Recordset rs;
  return Query(s, rs, Prompt);
}

ado::Recordset ClsDbOper::QueryR(const QString& s, bool Prompt) {
  if (!OpenDataBase(QString(), Prompt)) return ado::Recordset();
  bool bare = false;
  if (VBDbOper::Classify(s, &bare) == VBDbOper::Kind::Execute) {
    mLastStatement = s;
    if (!Connection.Execute(s)) Fail(Prompt, Connection.LastError().Description);
    return ado::Recordset();
  }
  mLastStatement = bare ? QStringLiteral("select * from ") + s : s;
  ado::Recordset rs = ado::Recordset::New();
  if (!Connection.OpenRecordset(mLastStatement, &rs)) {
    Fail(Prompt, Connection.LastError().Description);
    return ado::Recordset();
  }
  return rs;
}

// ---- binary fields ----------------------------------------------------------

void ClsDbOper::SaveImage(const QString& SQL, const QString& FieldName, QString& myFileName,
                          QLabel* myImageBox, bool Prompt) {
  QString scratch;
  auto done = [&](const QString& failure) {
    if (!scratch.isEmpty()) QFile::remove(scratch);
    if (!failure.isEmpty()) Fail(Prompt, failure);
  };
  if (myFileName.isEmpty()) {
    if (!myImageBox) {
      const QString chosen = AddImage(nullptr, false);
      if (!chosen.isEmpty()) myFileName = chosen;
    } else {
      scratch = vb::App::Path() + QStringLiteral("/temp.bmp");
      if (!myImageBox->pixmap().save(scratch, "BMP")) return done(QStringLiteral("无法保存图片"));
      myFileName = scratch;
    }
  }
  if (myFileName.isEmpty() || !QFileInfo(myFileName).isFile()) return done(QString());
  ado::Recordset rs;
  if (!Query(SQL, rs, false) || rs.Eof())
    return done(rs.IsNothing() ? Connection.LastError().Description : QStringLiteral("没有找到记录"));
  ado::Field field = rs.Fields(FieldName);
  if (field.IsNothing()) return done(QStringLiteral("字段[") + FieldName + QStringLiteral("]不存在"));
  if (!SaveFile(field, myFileName, false)) return done(QStringLiteral("无法读取文件"));
  if (!scratch.isEmpty()) QFile::remove(scratch);
  scratch.clear();
  if (!rs.Update()) return done(rs.LastError().Description);
}

void ClsDbOper::OpenImage(const QString& SQL, const QString& FieldName, QString& myFileName,
                          QLabel* myImageBox, bool Prompt) {
  if (myImageBox) myImageBox->clear();
  ado::Recordset rs;
  if (!Query(SQL, rs, false) || rs.Eof()) {
    Fail(Prompt, rs.IsNothing() ? Connection.LastError().Description : QStringLiteral("没有找到记录"));
    return;
  }
  const ado::Field field = rs.Fields(FieldName);
  if (field.IsNothing()) {
    Fail(Prompt, QStringLiteral("字段[") + FieldName + QStringLiteral("]不存在"));
    return;
  }
  if (vb::IsNull(field.Value())) return;
  if (Blank(myFileName)) myFileName = vb::App::Path() + QStringLiteral("/temp.bmp");
  OpenFile(field, myFileName, false);
  if (myImageBox && QFileInfo(myFileName).isFile()) {
    QPixmap picture(myFileName);
    if (picture.isNull())
      Fail(Prompt, QStringLiteral("无效的图片"));
    else
      myImageBox->setPixmap(picture);
  }
}

QString ClsDbOper::AddImage(QLabel* myImageBox, bool Prompt) { return mTables.AddImage(myImageBox, Prompt); }

bool ClsDbOper::OpenFile(const ado::Field& blobColumn, const QString& FileName, bool Prompt) {
  return mTables.OpenFile(blobColumn, FileName, Prompt);
}

bool ClsDbOper::SaveFile(ado::Field& blobColumn, const QString& pathName, bool Prompt) {
  return mTables.SaveFile(blobColumn, pathName, Prompt);
}

// ---- builders -----------------------------------------------------------------

QVariant ClsDbOper::ReturnDataType(qint32 TypeID, int ReturnType) const {
  return mTables.ReturnDataType(TypeID, ReturnType);
}

QVariant ClsDbOper::ReturnMoType(qint32 TypeID, int ReturnType) const {
  return mTables.ReturnMoType(TypeID, ReturnType);
}

void ClsDbOper::LearnTypes(const QString& TableName, ado::Recordset& rs) {
  if (rs.IsNothing())
    rs = QueryR(QStringLiteral("select * from ") + TableName + QStringLiteral(" where 1=0"), false);
}

bool ClsDbOper::FieldWord(const ado::Recordset& rs, const QString& name, QString* word) const {
  if (rs.IsNothing() || name.isEmpty() || name.contains(QLatin1Char(']'))) return false;
  const ado::Field f = rs.Fields(name);
  if (f.IsNothing()) return false;
  *word = ReturnDataType(f.Type(), 2).toString();
  return true;
}

namespace {

QString Missing(const QString& table, const QString& field) {
  return QStringLiteral("表[") + table + QStringLiteral("]中没有字段[") + field + QStringLiteral("]");
}

}  // namespace

bool ClsDbOper::EditInsert(const QString& TableName, const QStringList& Field,
                           const QStringList& Value, ado::Recordset& rs, bool Prompt) {
  LearnTypes(TableName, rs);
  if (Field.isEmpty() || Value.isEmpty()) return false;
  QString names, values;
  for (qsizetype i = 0; i < Field.size(); ++i) {
    QString word;
    if (!FieldWord(rs, Field[i], &word)) {
      Fail(Prompt, Missing(TableName, Field[i]));
      return false;
    }
    if (i >= Value.size()) {
      Fail(Prompt, QStringLiteral("字段值的个数少于字段的个数"));
      return false;
    }
    const QString& v = Value[i];
    names += QLatin1Char('[') + Field[i] + QStringLiteral("],");
    if (word == QStringLiteral("数字"))
      values += myVBNormal().SqlNumValue(v);
    else if (word == QStringLiteral("日期"))
      values += v.isEmpty() ? QStringLiteral("Null") : Lit(v);
    else
      values += Lit(v);
    values += QLatin1Char(',');
  }
  names.chop(1);
  values.chop(1);
  return Query(QStringLiteral("insert into [") + TableName + QStringLiteral("] (") + names +
                   QStringLiteral(")values(") + values + QLatin1Char(')'),
               false);
}

bool ClsDbOper::EditInsert(const QString& TableName, const QStringList& Field,
                           const QStringList& Value, bool Prompt) {
  ado::Recordset rs;
  return EditInsert(TableName, Field, Value, rs, Prompt);
}

bool ClsDbOper::EditUpdate(const QString& TableName, const QStringList& Field,
                           const QStringList& Value, const QString& debarMeCondition,
                           ado::Recordset& rs, bool Prompt) {
  LearnTypes(TableName, rs);
  if (Field.isEmpty() || Value.isEmpty()) return false;
  QString sets;
  for (qsizetype i = 0; i < Field.size(); ++i) {
    QString word;
    if (!FieldWord(rs, Field[i], &word)) {
      Fail(Prompt, Missing(TableName, Field[i]));
      return false;
    }
    if (i >= Value.size()) {
      Fail(Prompt, QStringLiteral("字段值的个数少于字段的个数"));
      return false;
    }
    const QString& v = Value[i];
    QString literal;
    if (word == QStringLiteral("数字"))
      literal = vb::IsNumeric(v) ? myVBNormal().SqlNumValue(v) : QStringLiteral("null");
    else if (word == QStringLiteral("日期"))
      literal = vb::IsDate(v) ? Lit(v) : QStringLiteral("null");
    else
      literal = Lit(v);
    sets += QLatin1Char('[') + Field[i] + QStringLiteral("]=") + literal + QLatin1Char(',');
  }
  sets.chop(1);
  const QString condition = Blank(debarMeCondition) ? QStringLiteral("1 = 1") : debarMeCondition;
  return Query(QStringLiteral("update [") + TableName + QStringLiteral("] set ") + sets +
                   QStringLiteral(" where ") + condition,
               false);
}

bool ClsDbOper::EditUpdate(const QString& TableName, const QStringList& Field,
                           const QStringList& Value, const QString& debarMeCondition, bool Prompt) {
  ado::Recordset rs;
  return EditUpdate(TableName, Field, Value, debarMeCondition, rs, Prompt);
}

bool ClsDbOper::EqualRecord(const QString& TableName, const QStringList& Field,
                            const QStringList& Value, const QStringList& CantnEqualFeilds,
                            const QString& debarMeCondition, ado::Recordset& rs, bool Prompt) {
  LearnTypes(TableName, rs);
  if (CantnEqualFeilds.isEmpty()) return false;
  QString condition;
  for (const QString& name : CantnEqualFeilds) {
    const qsizetype j = Field.indexOf(name);
    if (j < 0) continue;
    QString word;
    if (!FieldWord(rs, Field[j], &word)) {
      Fail(Prompt, Missing(TableName, Field[j]));
      return false;
    }
    if (j >= Value.size()) {
      Fail(Prompt, QStringLiteral("字段值的个数少于字段的个数"));
      return false;
    }
    const QString& v = Value[j];
    QString cmp;
    if (word == QStringLiteral("数字"))
      cmp = vb::IsNumeric(v) ? QLatin1Char('=') + myVBNormal().SqlNumValue(v) : QStringLiteral("=null");
    else if (word == QStringLiteral("文本"))
      cmp = QLatin1Char('=') + Lit(v);
    else if (word == QStringLiteral("日期"))
      cmp = vb::IsDate(v) ? QStringLiteral("=#") + v + QLatin1Char('#') : QStringLiteral("=null");
    else
      continue;
    condition += QStringLiteral(" and ") + Field[j] + cmp;
  }
  if (condition.isEmpty()) {
    Fail(Prompt, QStringLiteral("没有可以比较的字段"));
    return false;
  }
  QString sql = QStringLiteral("select * from ") + TableName + QStringLiteral(" where ") +
                condition.mid(4);
  if (!Blank(debarMeCondition)) sql += QStringLiteral(" and ") + debarMeCondition;
  const ado::Recordset found = QueryR(sql, false);
  return !found.IsNothing() && found.RecordCount() > 0;
}

bool ClsDbOper::EqualRecord(const QString& TableName, const QStringList& Field,
                            const QStringList& Value, const QStringList& CantnEqualFeilds,
                            const QString& debarMeCondition, bool Prompt) {
  ado::Recordset rs;
  return EqualRecord(TableName, Field, Value, CantnEqualFeilds, debarMeCondition, rs, Prompt);
}

QString ClsDbOper::PurposeValues(const QString& TableName, const QString& FieldY,
                                 const QString& ValuesY, const QString& FieldMD, bool Prompt) {
  ado::Recordset rs;
  if (!Query(QStringLiteral("select ") + FieldY + QStringLiteral(" from ") + TableName +
                 QStringLiteral(" where 1=0"),
             rs, false)) {
    Fail(Prompt, Connection.LastError().Description);
    return QString();
  }
  ado::Field key = rs.Fields(FieldY);
  if (key.IsNothing()) key = rs.Fields(0);
  const QString word = ReturnDataType(key.Type(), 2).toString();
  QString literal;
  if (word == QStringLiteral("数字")) {
    if (!vb::IsNumeric(ValuesY)) return QString();
    literal = myVBNormal().SqlNumValue(ValuesY);
  } else if (word == QStringLiteral("文本")) {
    literal = Lit(ValuesY);
  } else if (word == QStringLiteral("日期")) {
    if (!vb::IsDate(ValuesY)) return QString();
    literal = QLatin1Char('#') + ValuesY + QLatin1Char('#');
  } else {
    return QString();
  }
  ado::Recordset found;
  if (!Query(QStringLiteral("select ") + FieldMD + QStringLiteral(" from ") + TableName +
                 QStringLiteral(" where ") + FieldY + QLatin1Char('=') + literal,
             found, false)) {
    Fail(Prompt, Connection.LastError().Description);
    return QString();
  }
  if (found.Eof()) return QString();
  ado::Field f = found.Fields(FieldMD);
  if (f.IsNothing()) f = found.Fields(0);
  if (vb::IsNull(f.Value())) {
    Fail(Prompt, QStringLiteral("无效使用 Null"));
    return QString();
  }
  return myVBNormal().FieldValue(f);
}
