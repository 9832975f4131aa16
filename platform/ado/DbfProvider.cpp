// The provider of the FoxPro/dBase connection string: the .dbf files of the
// folder named by SourceDB are the tables, each named by its file name
// without extension. Read and written through OGR's shapefile driver with
// attributes in CP936 (or the encoding of a .cpg beside the file). Statements
// run in OGR's SQLite dialect on one table at a time; `alter table T rename
// column a to b` renames the column in the file.

#include <gdal.h>
#include <ogr_api.h>
#include <cpl_error.h>

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "platform/ado/Provider.h"
#include "platform/ado/Types.h"

namespace ado::detail {

namespace {

// Closing also writes pending changes, so for a table opened for update the moment its DatasetPtr
// is reset is when the file is completed.
struct DatasetCloser {
  void operator()(void* ds) const {
    if (ds) GDALClose(ds);
  }
};
using DatasetPtr = std::unique_ptr<void, DatasetCloser>;

// A result layer of ExecuteSQL, released to its dataset.
class ResultSet {
 public:
  ResultSet(GDALDatasetH ds, OGRLayerH layer) : mDs(ds), mLayer(layer) {}
  // The layer must be released while its dataset is still open. In Query the ResultSet is declared
  // after the DatasetPtr and is therefore destroyed before it.
  ~ResultSet() {
    if (mLayer) GDALDatasetReleaseResultSet(mDs, mLayer);
  }
  // A copy would release the same layer twice.
  ResultSet(const ResultSet&) = delete;
  ResultSet& operator=(const ResultSet&) = delete;
  OGRLayerH get() const { return mLayer; }

 private:
  GDALDatasetH mDs;
  OGRLayerH mLayer;
};

// A feature read from a layer belongs to the caller and must be destroyed one by one; FeaturePtr
// does that when the next one replaces it.
struct FeatureDeleter {
  void operator()(OGRFeatureH f) const { OGR_F_Destroy(f); }
};
using FeaturePtr = std::unique_ptr<std::remove_pointer_t<OGRFeatureH>, FeatureDeleter>;

// Takes off one matching pair of brackets, double quotes or backticks: "[my roads]" becomes "my
// roads". The length test keeps a lone quote character from counting as both ends of a pair.
QString Unquote(QString name) {
  name = name.trimmed();
  if (name.size() >= 2 &&
      ((name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']'))) ||
       (name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"'))) ||
       (name.startsWith(QLatin1Char('`')) && name.endsWith(QLatin1Char('`')))))
    name = name.mid(1, name.size() - 2);
  return name;
}

// The table a single-table statement names (after from/update/into/table).
QString TableOf(const QString& sql) {
  // The first match counts, so "insert into A select * from B" names A. A quoted name may contain
  // blanks; a bare one ends at a blank, comma, semicolon or parenthesis. A statement without such
  // a keyword gives an empty name, for which FileOf finds no file.
  static const QRegularExpression re(
      QStringLiteral("\\b(?:from|update|into|table)\\s+(\\[[^\\]]+\\]|\"[^\"]+\"|`[^`]+`|[^\\s,;()]+)"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
  QRegularExpressionMatch m = re.match(sql);
  return m.hasMatch() ? Unquote(m.captured(1)) : QString();
}

// The encoding of a table's attributes: the one its .cpg names (found
// regardless of case, which OGR does not do), else CP936.
QByteArray EncodingOf(const QFileInfo& dbf) {
  // The folder is listed rather than a name built, so ROADS.CPG is found for roads.dbf. An
  // unreadable or empty .cpg leaves the loop and ends at the default.
  for (const QFileInfo& s : dbf.dir().entryInfoList(QDir::Files)) {
    if (s.completeBaseName().compare(dbf.completeBaseName(), Qt::CaseInsensitive) != 0 ||
        s.suffix().compare(QLatin1String("cpg"), Qt::CaseInsensitive) != 0)
      continue;
    QFile f(s.absoluteFilePath());
    if (!f.open(QIODevice::ReadOnly)) break;
    const QByteArray cpg = f.read(64).trimmed().toUpper();
    if (cpg.isEmpty()) break;
    if (cpg == "936" || cpg == "GBK" || cpg == "GB2312" || cpg == "CP936") return "CP936";
    // Must come before the numeric test, which would turn "65001" into "CP65001".
    if (cpg == "UTF-8" || cpg == "UTF8" || cpg == "65001") return "UTF-8";
    bool numeric = false;
    cpg.toInt(&numeric);
    // A bare code page number gets the prefix: "1252" becomes "CP1252". Other names are passed on
    // in upper case.
    if (numeric) return "CP" + cpg;
    return cpg;
  }
  return "CP936";
}

// Describes an OGR column in ADO's terms. Types handled by their own case have a fixed size; the
// rest is described as text, which matches ValueOf reading the same types as strings. Keep the two
// switches in step.
FieldDef FieldOf(OGRFieldDefnH fd) {
  FieldDef f;
  f.name = QString::fromUtf8(OGR_Fld_GetNameRef(fd));
  const int width = OGR_Fld_GetWidth(fd);
  int attr = adFldIsNullable | adFldMayBeNull | adFldUpdatable;
  switch (OGR_Fld_GetType(fd)) {
    case OFTInteger:
      if (OGR_Fld_GetSubType(fd) == OFSTBoolean) {
        f.type = adBoolean;
        f.definedSize = 2;
      } else {
        f.type = adInteger;
        f.definedSize = 4;
      }
      attr |= adFldFixed;
      break;
    case OFTInteger64:
      f.type = adBigInt;
      f.definedSize = 8;
      attr |= adFldFixed;
      break;
    case OFTReal:
      f.type = adDouble;
      f.definedSize = 8;
      attr |= adFldFixed;
      break;
    case OFTDate:
      f.type = adDBDate;
      f.definedSize = 6;
      attr |= adFldFixed;
      break;
    case OFTDateTime:
      f.type = adDBTimeStamp;
      f.definedSize = 16;
      attr |= adFldFixed;
      break;
    default:
      f.type = adVarWChar;
      // OGR reports width 0 when none is given; 254 is used then.
      f.definedSize = width > 0 ? width : 254;
      break;
  }
  f.attributes = attr;
  return f;
}

// `type` and `sub` must be those of the layer the feature came from, not of the table's own
// definition, since they decide which getter is used. An unset or null field, or a date that
// cannot be read, gives an invalid QVariant, which stands for NULL.
QVariant ValueOf(OGRFeatureH feature, int i, OGRFieldType type, OGRFieldSubType sub) {
  if (!OGR_F_IsFieldSetAndNotNull(feature, i)) return {};
  switch (type) {
    case OFTInteger:
      if (sub == OFSTBoolean) return QVariant(OGR_F_GetFieldAsInteger(feature, i) != 0);
      return QVariant(OGR_F_GetFieldAsInteger(feature, i));
    case OFTInteger64:
      return QVariant(qint64(OGR_F_GetFieldAsInteger64(feature, i)));
    case OFTReal:
      return QVariant(OGR_F_GetFieldAsDouble(feature, i));
    case OFTDate:
    case OFTDateTime: {
      int y = 0, mo = 0, d = 0, h = 0, mi = 0, tz = 0;
      float s = 0;
      if (!OGR_F_GetFieldAsDateTimeEx(feature, i, &y, &mo, &d, &h, &mi, &s, &tz)) return {};
      if (type == OFTDate) return QVariant(QDate(y, mo, d));
      // Fractions of a second are cut off (12.7 becomes 12) and the time zone flag is not used.
      return QVariant(QDateTime(QDate(y, mo, d), QTime(h, mi, int(s))));
    }
    default:
      return QVariant(QString::fromUtf8(OGR_F_GetFieldAsString(feature, i)));
  }
}

// GDAL's messages go into the error results, not to stderr.
class QuietErrors {
 public:
  // The quiet handler prints nothing, but GDAL still records the last error, which FailGdal reads.
  // The reset keeps an error from an earlier call from being taken for one of this operation.
  QuietErrors() {
    CPLPushErrorHandler(CPLQuietErrorHandler);
    CPLErrorReset();
  }
  // Handlers form a stack, so each push needs its pop. Declared first in a method, the object
  // outlives the dataset and also covers messages raised while closing it.
  ~QuietErrors() { CPLPopErrorHandler(); }
  QuietErrors(const QuietErrors&) = delete;
  QuietErrors& operator=(const QuietErrors&) = delete;
};

// Holds only the folder between calls: each statement finds its file, opens it and closes it
// again, so files added or removed later are noticed. The bound variants are not overridden, so
// statements with parameter values are refused by the base class.
class DbfProvider final : public Provider {
 public:
  bool Open(const ConnectionParams& params, int timeoutSeconds, Error* error) override;
  void Close() override { mOpen = false; mFolder.clear(); }
  bool IsOpen() const override { return mOpen; }
  bool Execute(const QString& sql, qint64* affected, Error* error) override;
  bool Query(const QString& sql, RecordsetData* out, Error* error) override;
  bool Tables(QVector<TableEntry>* out, Error* error) override;
  // Free tables have no transactions: the calls succeed and change nothing.
  bool BeginTrans(Error* error) override { return Ok(error); }
  bool CommitTrans(Error* error) override { return Ok(error); }
  bool RollbackTrans(Error* error) override { return Ok(error); }

 private:
  // Clears an error left from earlier use; `error` may be null here and in Fail.
  static bool Ok(Error* error) {
    if (error) *error = Error();
    return true;
  }
  static bool Fail(Error* error, const QString& text, qint32 number = DB_E_ERRORSINCOMMAND) {
    if (error) *error = {number, text, QStringLiteral("Microsoft OLE DB Provider for ODBC Drivers")};
    return false;
  }
  // Call it before another GDAL call replaces the last message; the fallback serves when GDAL left
  // no text.
  static bool FailGdal(Error* error, const QString& fallback) {
    QString text = QString::fromUtf8(CPLGetLastErrorMsg()).trimmed();
    return Fail(error, text.isEmpty() ? fallback : text);
  }
  // The .dbf file of a table (name compared ignoring case), "" when none.
  QString FileOf(const QString& table) const;
  DatasetPtr OpenTable(const QString& file, bool update, Error* error) const;
  bool RenameColumn(const QString& table, const QString& from, const QString& to, Error* error);

  QString mFolder;
  bool mOpen = false;
};

// Only checks that the folder exists; no table is opened yet. Backslashes are turned round so that
// "D:\data\dbf" becomes "D:/data/dbf". On failure the provider stays closed, because Close ran
// first and mOpen is set last.
bool DbfProvider::Open(const ConnectionParams& params, int, Error* error) {
  Close();
  QString folder = params.Value(QStringLiteral("SourceDB")).trimmed();
  folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
  if (folder.isEmpty() || !QFileInfo(folder).isDir())
    return Fail(error, QStringLiteral("the folder of the dBase tables does not exist: %1").arg(folder), E_FAIL);
  GDALAllRegister();
  mFolder = QDir(folder).absolutePath();
  mOpen = true;
  return Ok(error);
}

QString DbfProvider::FileOf(const QString& table) const {
  if (table.isEmpty()) return QString();
  // Compares against the listing because the file system may distinguish case: "Roads" finds
  // ROADS.DBF. If two names differ only in case, the first one listed wins.
  const QFileInfoList files = QDir(mFolder).entryInfoList(QDir::Files);
  for (const QFileInfo& fi : files) {
    if (fi.suffix().compare(QLatin1String("dbf"), Qt::CaseInsensitive) != 0) continue;
    if (fi.completeBaseName().compare(table, Qt::CaseInsensitive) == 0) return fi.absoluteFilePath();
  }
  return QString();
}

DatasetPtr DbfProvider::OpenTable(const QString& file, bool update, Error* error) const {
  const QFileInfo fi(file);
  // A named variable because `options` keeps a pointer into its bytes, which must live until
  // GDALOpenEx returns.
  const QByteArray encoding = "ENCODING=" + EncodingOf(fi);
  // Restricts opening to this one driver; the list ends with a null pointer, as GDAL expects.
  const char* drivers[] = {"ESRI Shapefile", nullptr};
  const char* options[] = {encoding.constData(), nullptr};
  CPLErrorReset();
  const QByteArray path = file.toUtf8();
  GDALDatasetH ds = GDALOpenEx(path.constData(),
                               GDAL_OF_VECTOR | (update ? GDAL_OF_UPDATE : GDAL_OF_READONLY),
                               drivers, options, nullptr);
  // On failure the result is a null pointer with `error` filled in, so callers just return false.
  if (!ds) FailGdal(error, QStringLiteral("cannot open %1").arg(fi.fileName()));
  return DatasetPtr(ds);
}

bool DbfProvider::Tables(QVector<TableEntry>* out, Error* error) {
  if (!mOpen) return Fail(error, QStringLiteral("the connection is closed"), E_FAIL);
  QVector<TableEntry> tables;
  // Sorted by name; `out` is replaced only once the list is complete.
  for (const QFileInfo& fi : QDir(mFolder).entryInfoList(QDir::Files, QDir::Name)) {
    if (fi.suffix().compare(QLatin1String("dbf"), Qt::CaseInsensitive) != 0) continue;
    tables.push_back({fi.completeBaseName(), QStringLiteral("TABLE")});
  }
  *out = std::move(tables);
  return Ok(error);
}

bool DbfProvider::Query(const QString& sql, RecordsetData* out, Error* error) {
  QuietErrors quiet;
  if (!mOpen) return Fail(error, QStringLiteral("the connection is closed"), E_FAIL);
  const QString table = TableOf(sql);
  const QString file = FileOf(table);
  if (file.isEmpty()) return Fail(error, QStringLiteral("no such table: %1").arg(table));
  DatasetPtr ds = OpenTable(file, false, error);
  if (!ds) return false;
  // Opening the file may have left a message behind; the test below must see only what the
  // statement raised.
  CPLErrorReset();
  const QByteArray text = sql.toUtf8();
  ResultSet result(ds.get(), GDALDatasetExecuteSQL(ds.get(), text.constData(), nullptr, "SQLITE"));
  // A query must yield a layer, so null is a failure here. Warnings rank below CE_Failure and are
  // let through.
  if (!result.get() || CPLGetLastErrorType() >= CE_Failure)
    return FailGdal(error, QStringLiteral("the statement failed"));

  OGRFeatureDefnH defn = OGR_L_GetLayerDefn(result.get());
  // The SQLite dialect drops the widths: a column of the table is described
  // by the table's own definition.
  OGRLayerH source = GDALDatasetGetLayer(ds.get(), 0);
  OGRFeatureDefnH sourceDefn = source ? OGR_L_GetLayerDefn(source) : nullptr;
  const int n = OGR_FD_GetFieldCount(defn);
  RecordsetData data;
  QVector<OGRFieldType> types(n);
  QVector<OGRFieldSubType> subs(n);
  for (int i = 0; i < n; ++i) {
    OGRFieldDefnH fd = OGR_FD_GetFieldDefn(defn, i);
    // A plain column is found by name in the table and gets its width from there. A computed one
    // such as count(*) gives -1 and is described by the result itself.
    const int j = sourceDefn ? OGR_FD_GetFieldIndex(sourceDefn, OGR_Fld_GetNameRef(fd)) : -1;
    OGRFieldDefnH sf = j >= 0 ? OGR_FD_GetFieldDefn(sourceDefn, j) : nullptr;
    // A name alone is not enough: "length(name) as name" carries the name of a text column but
    // holds a number, so the types must agree as well.
    const bool same = sf && OGR_Fld_GetType(sf) == OGR_Fld_GetType(fd) &&
                      OGR_Fld_GetSubType(sf) == OGR_Fld_GetSubType(fd);
    data.fields.push_back(FieldOf(same ? sf : fd));
    // The lookup ignores case, so the table's spelling may differ; the result's own spelling is
    // kept.
    data.fields.back().name = QString::fromUtf8(OGR_Fld_GetNameRef(fd));
    // Taken from the result, not from the table, because ValueOf reads the result's features.
    types[i] = OGR_Fld_GetType(fd);
    subs[i] = OGR_Fld_GetSubType(fd);
  }
  OGR_L_ResetReading(result.get());
  for (FeaturePtr f(OGR_L_GetNextFeature(result.get())); f; f.reset(OGR_L_GetNextFeature(result.get()))) {
    QVector<QVariant> row;
    row.reserve(n);
    for (int i = 0; i < n; ++i) row.push_back(ValueOf(f.get(), i, types[i], subs[i]));
    data.rows.push_back(std::move(row));
  }
  // The loop ends the same way at the last row and on a read error; only the recorded error tells
  // them apart. `out` is still untouched at this point.
  if (CPLGetLastErrorType() >= CE_Failure) return FailGdal(error, QStringLiteral("reading the table failed"));
  data.open = true;
  // Connection::OpenRecordset sets the position to 0 afterwards, also for an empty result.
  data.position = data.rows.isEmpty() ? -1 : 0;
  *out = std::move(data);
  return Ok(error);
}

bool DbfProvider::Execute(const QString& sql, qint64* affected, Error* error) {
  QuietErrors quiet;
  if (!mOpen) return Fail(error, QStringLiteral("the connection is closed"), E_FAIL);
  // The last name is matched lazily so that the optional semicolon stays out of it: "alter table T
  // rename column a to b;" gives b. Names containing blanks do not match, even in quotes, and go
  // on as an ordinary statement.
  static const QRegularExpression rename(
      QStringLiteral("^\\s*alter\\s+table\\s+(\\S+)\\s+rename\\s+column\\s+(\\S+)\\s+to\\s+(\\S+?)\\s*;?\\s*$"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
  const QRegularExpressionMatch m = rename.match(sql);
  if (m.hasMatch()) {
    if (affected) *affected = 0;
    return RenameColumn(Unquote(m.captured(1)), Unquote(m.captured(2)), Unquote(m.captured(3)), error);
  }

  const QString table = TableOf(sql);
  const QString file = FileOf(table);
  if (file.isEmpty()) return Fail(error, QStringLiteral("no such table: %1").arg(table));
  // Opened for update, unlike in Query.
  DatasetPtr ds = OpenTable(file, true, error);
  if (!ds) return false;
  CPLErrorReset();
  const QByteArray text = sql.toUtf8();
  OGRLayerH result = GDALDatasetExecuteSQL(ds.get(), text.constData(), nullptr, "SQLITE");
  // A statement without rows normally gives no layer, so null is no failure here and only the
  // recorded error counts. A layer that does come back must be released before the dataset is
  // closed.
  if (result) GDALDatasetReleaseResultSet(ds.get(), result);
  if (CPLGetLastErrorType() >= CE_Failure) return FailGdal(error, QStringLiteral("the statement failed"));
  if (affected) *affected = -1;  // OGR does not tell
  ds.reset();                      // closing writes the file (and packs deleted rows)
  // Nothing has reset the error state since the statement, so a failure while closing shows up
  // here.
  if (CPLGetLastErrorType() >= CE_Failure) return FailGdal(error, QStringLiteral("writing the table failed"));
  return Ok(error);
}

// Relies on the QuietErrors object of Execute, its caller, to keep GDAL's messages off stderr.
bool DbfProvider::RenameColumn(const QString& table, const QString& from, const QString& to,
                               Error* error) {
  const QString file = FileOf(table);
  if (file.isEmpty()) return Fail(error, QStringLiteral("no such table: %1").arg(table));
  DatasetPtr ds = OpenTable(file, true, error);
  if (!ds) return false;
  OGRLayerH layer = GDALDatasetGetLayer(ds.get(), 0);
  if (!layer) return FailGdal(error, QStringLiteral("cannot open %1").arg(table));
  OGRFeatureDefnH defn = OGR_L_GetLayerDefn(layer);
  int index = -1;
  for (int i = 0; i < OGR_FD_GetFieldCount(defn); ++i) {
    // The column is matched ignoring case, and its position is what OGR needs for the change.
    if (QString::fromUtf8(OGR_Fld_GetNameRef(OGR_FD_GetFieldDefn(defn, i))).compare(from, Qt::CaseInsensitive) == 0) {
      index = i;
      break;
    }
  }
  if (index < 0) return Fail(error, QStringLiteral("no column %1 in %2").arg(from, table));
  const QByteArray newName = to.toUtf8();
  // Only a carrier for the new name: with ALTER_NAME_FLAG the string type given here is ignored
  // and the column keeps its type and width.
  OGRFieldDefnH renamed = OGR_Fld_Create(newName.constData(), OFTString);
  CPLErrorReset();
  OGRErr err = OGR_L_AlterFieldDefn(layer, index, renamed, ALTER_NAME_FLAG);
  // The definition stays ours after the call, so it is destroyed on success and failure alike,
  // before the result is tested.
  OGR_Fld_Destroy(renamed);
  if (err != OGRERR_NONE) return FailGdal(error, QStringLiteral("cannot rename column %1").arg(from));
  ds.reset();
  return Ok(error);
}

}  // namespace

// The one way in from outside: CreateProvider calls it for a FoxPro driver. The provider it
// returns is closed until Open succeeds.
std::unique_ptr<Provider> CreateDbfProvider() { return std::make_unique<DbfProvider>(); }

}  // namespace ado::detail
