/*
 * Reads Word documents as lines and table cells, and copies the patch rows of contracts into the
 * database. Command1 walks the rows of the contract table, resolves each stored path with
 * DocumentPath and hands it to ReadContractPatches, which opens a RegistrationDocument. Open
 * converts a legacy .doc through ConvertLegacyDoc first and then splits the paragraphs into lines,
 * while cells are fetched from the document on demand. Problems with a single document end up as
 * notes in the Pass, and the run goes on with the next row.
 */
#include "import/workbench/RegistrationDocs.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include "data/VBDbOper.h"
#include "import/workbench/Workbench.h"
#include "import/workbench/WorkbenchPasses.h"
#include "platform/vb/App.h"
#include "platform/vb/Conversion.h"

namespace workbench {

namespace {

const QChar kCellMark(7);
const QChar kReturn(13);
const QChar kFullColon(0xFF1A);

// Returned by reference, so that SetConverter can replace the one value shared by the whole
// process.
QString& ConverterProgram() {
  static QString program = QStringLiteral("soffice");
  return program;
}

// A LibreOffice profile of the workbench's own, where macros never run
// whatever the user's own profile allows.
QString ConverterProfile() {
  const QString dir = vb::App::Path() + QStringLiteral("/TEMP/workbench-office");
  const QString xcu = dir + QStringLiteral("/user/registrymodifications.xcu");
  // Written only when it is missing; an existing profile is used as it stands. The settings have
  // to be on disk before the converter starts, since it reads them at startup.
  if (!QFileInfo::exists(xcu)) {
    QDir().mkpath(dir + QStringLiteral("/user"));
    QFile f(xcu);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      f.write(
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
          "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
          "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
          "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
          "<item oor:path=\"/org.openoffice.Office.Common/Security/Scripting\">"
          "<prop oor:name=\"MacroSecurityLevel\" oor:op=\"fuse\"><value>3</value></prop></item>\n"
          "<item oor:path=\"/org.openoffice.Office.Common/Security/Scripting\">"
          "<prop oor:name=\"DisableMacrosExecution\" oor:op=\"fuse\"><value>true</value></prop></item>\n"
          "</oor:items>\n");
    }
  }
  return dir;
}

}  // namespace

// The colon is tested before anything is removed, so only one that is the very first character
// goes: "：12 3\r" becomes "123", but a colon behind a space stays.
QString CleanText(const QString& text) {
  QString s = text;
  if (s.startsWith(kFullColon)) s.remove(0, 1);
  s.remove(kCellMark);
  s.remove(QLatin1Char(' '));
  s.remove(kReturn);
  return s;
}

// With the labels "面积" and "亩", the text "面积：12 亩" yields the piece "：12 ", which CleanText turns
// into "12". An empty result can mean a missing label as well as a blank value.
QString TextBetween(const QString& text, const QString& start, const QString& end) {
  qsizetype from = 0;
  if (!start.isEmpty()) {
    const qsizetype at = text.indexOf(start);
    if (at < 0) return QString();
    from = at + start.size();
  }
  QString value;
  if (end.isEmpty()) {
    value = text.mid(from);
    // Done ahead of CleanText, so that a colon right behind a return becomes the first character
    // and is dropped too: "\r：5" gives "5".
    value.remove(kReturn);
  } else {
    const qsizetype to = text.indexOf(end, from);
    if (to < 0) return QString();
    value = text.mid(from, to - from);
  }
  return CleanText(value);
}

// ---- RegistrationDocument ---------------------------------------------------------

RegistrationDocument::RegistrationDocument() = default;
RegistrationDocument::~RegistrationDocument() = default;

void RegistrationDocument::SetConverter(const QString& program) { ConverterProgram() = program; }
QString RegistrationDocument::Converter() { return ConverterProgram(); }

// Returns the reason of a failure, or an empty string with `docx` set; `docx` is empty after every
// failure.
QString ConvertLegacyDoc(const QString& path, QString& docx) {
  docx.clear();
  const QFileInfo info(path);
  const QString cacheDir = vb::App::Path() + QStringLiteral("/TEMP/workbench-doc");
  // Path, size and modification time form the key, so an edited source gets a new name and is
  // converted again instead of being answered from the old copy.
  const QByteArray key = QCryptographicHash::hash(
      (info.absoluteFilePath() + QLatin1Char('|') + QString::number(info.size()) + QLatin1Char('|') +
       QString::number(info.lastModified().toMSecsSinceEpoch()))
          .toUtf8(),
      QCryptographicHash::Sha1);
  const QString cached = cacheDir + QLatin1Char('/') + QString::fromLatin1(key.toHex()) + QStringLiteral(".docx");
  // Looked up before the converter is searched for, so a document converted earlier opens even
  // where LibreOffice is no longer installed.
  if (QFileInfo(cached).isFile()) {
    docx = cached;
    return QString();
  }
  // The program may be a bare name found on the search path or the path of an executable file.
  const QString program = QStandardPaths::findExecutable(ConverterProgram()).isEmpty() &&
                                  !QFileInfo(ConverterProgram()).isExecutable()
                              ? QString()
                              : ConverterProgram();
  if (program.isEmpty())
    return QStringLiteral("旧格式的Word文档（.doc）需要LibreOffice转换，但没有安装LibreOffice");
  // The source is copied into a scratch folder first: the converter leaves
  // lock files beside what it opens, and the source's folder stays as it is.
  QTemporaryDir scratch(vb::App::Path() + QStringLiteral("/TEMP/workbench-doc-XXXXXX"));
  if (!scratch.isValid() || !QDir().mkpath(cacheDir)) return QStringLiteral("无法建立临时文件夹");
  const QString copy = scratch.filePath(QStringLiteral("source.doc"));
  if (!QFile::copy(path, copy)) return QStringLiteral("无法读取文件");
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  // The profile is passed as a file URL, the form that this option expects. A separate profile
  // also keeps the run apart from a LibreOffice the user has open.
  p.start(program, {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(ConverterProfile()).toString(),
                    QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--nologo"),
                    QStringLiteral("--nolockcheck"), QStringLiteral("--convert-to"),
                    QStringLiteral("docx:MS Word 2007 XML"), QStringLiteral("--outdir"), scratch.path(), copy});
  if (!p.waitForStarted(30000)) return QStringLiteral("无法启动LibreOffice");
  // Blocks the caller for up to 180 seconds. After a timeout the process is killed and waited for,
  // so that it has ended before the scratch folder is removed.
  if (!p.waitForFinished(180000)) {
    p.kill();
    p.waitForFinished(5000);
    return QStringLiteral("LibreOffice转换超时");
  }
  // The converter names its result after the source, hence source.docx. A normal exit alone does
  // not prove a conversion, so the file itself is looked for as well.
  const QString out = scratch.filePath(QStringLiteral("source.docx"));
  if (p.exitStatus() != QProcess::NormalExit || !QFileInfo(out).isFile())
    return QStringLiteral("LibreOffice无法转换此文件");
  // Neither rename nor copy overwrites an existing file, so whatever holds the name is removed
  // first. The result must leave the scratch folder here, because that folder is deleted on
  // return.
  QFile::remove(cached);
  if (!QFile::rename(out, cached) && !QFile::copy(out, cached)) return QStringLiteral("无法保存转换后的文件");
  docx = cached;
  return QString();
}

// The lines are filled only after every test has passed, so LineCount is 0 for a refused document.
office::Status RegistrationDocument::Open(const QString& path) {
  mLines.clear();
  const QFileInfo info(path);
  const QString suffix = info.suffix().toLower();
  auto refuse = [&](const QString& why) {
    mLines.clear();
    return office::Status::Fail(office::ErrFormat, QStringLiteral("%1：%2").arg(QDir::toNativeSeparators(path), why));
  };
  if (!info.isFile()) return office::Status::Fail(office::ErrFile, QStringLiteral("%1：文件不存在").arg(QDir::toNativeSeparators(path)));
  if (suffix == QLatin1String("docm") || suffix == QLatin1String("dotm"))
    return refuse(QStringLiteral("含有宏的文档，不予读取"));
  QString file = path;
  if (suffix == QLatin1String("doc")) {
    if (const QString why = ConvertLegacyDoc(path, file); !why.isEmpty()) return refuse(why);
  }
  if (office::Status s = mDoc.Open(file); !s) return refuse(s.text.isEmpty() ? QStringLiteral("文档已损坏") : s.text);
  // Catches a macro project in a file whose suffix does not announce one; New then drops the
  // content already loaded.
  if (mDoc.HasMacros()) {
    mDoc.New();
    return refuse(QStringLiteral("含有宏的文档，不予读取"));
  }
  const int n = mDoc.ParagraphCount();
  // Each paragraph gives at least one line, and only its last line carries the return: "a\vb"
  // becomes "a" and "b\r", and an empty paragraph becomes "\r".
  for (int p = 0; p < n; ++p) {
    const QString text = mDoc.ParagraphText(p);
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
      const QChar c = text.at(i);
      if (c == QLatin1Char('\v') || c == QLatin1Char('\f')) {
        mLines << text.mid(from, i - from);
        from = i + 1;
      }
    }
    mLines << text.mid(from) + kReturn;
  }
  return office::Status::Ok();
}

// Out of range numbers are clamped: below 1 gives the first line, beyond the end the last one.
// Without lines the result is empty.
QString RegistrationDocument::LineText(int line) const {
  if (mLines.isEmpty() || line < 1) return mLines.isEmpty() ? QString() : mLines.first();
  return line <= mLines.size() ? mLines.at(line - 1) : mLines.last();
}

QString RegistrationDocument::LastLineText() const { return mLines.isEmpty() ? QString() : mLines.last(); }

// Gives 0 for a table that does not exist or when no document is open, which the cell readers rely
// on as their bounds check.
int RegistrationDocument::TableRowCount(int table) const {
  return mDoc.IsOpen() && table >= 1 && table <= mDoc.TableCount() ? mDoc.RowCount(table) : 0;
}

QString RegistrationDocument::TableCellRaw(int table, int row, int column) const {
  // The row is checked before ColumnCount is called, so that call only sees rows that exist.
  if (row < 1 || column < 1 || row > TableRowCount(table) || column > mDoc.ColumnCount(table, row)) return QString();
  QString text = mDoc.CellText(table, row, column);
  // Breaks inside the cell become returns, so a cell "a\nb" comes back as "a\rb\r" plus the cell
  // mark, and TableCellText makes "ab" of it.
  text.replace(QLatin1Char('\n'), kReturn).replace(QLatin1Char('\v'), kReturn).replace(QLatin1Char('\f'), kReturn);
  return text + kReturn + kCellMark;
}

QString RegistrationDocument::TableCellText(int table, int row, int column) const {
  return CleanText(TableCellRaw(table, row, column));
}

// ---- the contract pass ---------------------------------------------------------

bool IsContractTitle(const QString& cleanedTitle) {
  // An exact comparison, so the title must have gone through CleanText; a raw line still has its
  // paragraph mark and would not match.
  return cleanedTitle == QStringLiteral("林地家庭承包合同") || cleanedTitle == QStringLiteral("林地其他方式承包合同");
}

int ReadContractPatches(Pass& pass, const QString& path, const QString& contractId) {
  RegistrationDocument doc;
  if (office::Status s = doc.Open(path); !s) {
    pass.Note(s.text);
    return -1;
  }
  if (!IsContractTitle(CleanText(doc.LineText(1)))) return 0;
  bool idOk = false;
  const qint64 id = contractId.trimmed().toLongLong(&idOk);
  // An id that is no plain integer, such as "12.0", is converted as a floating point number.
  // Command1 passes only ids that IsNumeric accepts.
  const QVariant idValue = idOk ? QVariant(id) : QVariant(vb::CDbl(contractId));
  VBDbOper& db = pass.Db();
  const QString insert = QStringLiteral("insert into [合同字表] ([合同编号],[小地名],[小班号],[面积]) values (?,?,?,?)");
  // One contract's lines in one transaction: far quicker than a commit a row,
  // and each row still succeeds or fails on its own.
  const bool inTransaction = db.Connection.BeginTrans();
  int written = 0;
  // Needs no row count, because a cell beyond the table reads as empty: with 5 rows, rows 3 to 5
  // are read and row 6 ends the loop. A document without a table ends it at once.
  for (int row = 3;; ++row) {
    if (doc.TableCellText(1, row, 3).isEmpty()) break;
    const QVariantList values{idValue, doc.TableCellText(1, row, 2), doc.TableCellText(1, row, 3),
                              doc.TableCellText(1, row, 4)};
    if (db.Query(insert, values, true)) ++written;
  }
  // The lines count once they are committed.
  if (inTransaction && !db.Connection.CommitTrans()) {
    db.Connection.RollbackTrans();
    return 0;
  }
  pass.Count(written);
  return written;
}

// An empty path stays empty. A relative one such as "scans\1.doc" becomes scans/1.doc under the
// work folder, and an absolute path without a drive letter is returned without looking for the
// file.
QString DocumentPath(const QString& stored, const QString& workFolder) {
  QString p = stored.trimmed();
  p.replace(QLatin1Char('\\'), QLatin1Char('/'));
  if (p.isEmpty()) return QString();
  const bool drive = p.size() > 1 && p.at(1) == QLatin1Char(':');
  if (!drive && QDir::isAbsolutePath(p)) return p;
  if (!drive) return QDir(workFolder).filePath(p);
  if (QFileInfo(p).isFile()) return p;
  // A path of the machine the table was made on: its trailing folders and
  // name are looked for under the work folder, the longest first.
  const QStringList parts = p.mid(2).split(QLatin1Char('/'), Qt::SkipEmptyParts);
  // For D:\a\b\c.doc this tries a/b/c.doc, then b/c.doc, then c.doc under the work folder and
  // takes the first that exists.
  for (int i = 0; i < parts.size(); ++i) {
    const QString candidate = QDir(workFolder).filePath(parts.mid(i).join(QLatin1Char('/')));
    if (QFileInfo(candidate).isFile()) return candidate;
  }
  // Nothing was found; the bare name under the work folder is returned all the same, so that
  // opening it reports the file as missing.
  return QDir(workFolder).filePath(parts.isEmpty() ? QString() : parts.last());
}

// Returns false only when the database or the contract table cannot be read; faults of single
// contracts are noted and do not change the result.
bool Command1(WorkbenchRun& run) {
  Pass pass(run);
  if (!pass.OpenDatabase(run.workFolder)) return false;
  ado::Recordset rows;
  if (!pass.ReadRows(QStringLiteral("合同"), rows)) return false;
  pass.OpenProgress(int(rows.RecordCount()));
  for (; !rows.Eof(); rows.MoveNext()) {
    const QString id = Text(rows.Fields(QStringLiteral("ID")));
    const QString stored = Text(rows.Fields(QStringLiteral("路径")));
    if (id.isEmpty() || !vb::IsNumeric(id))
      pass.Note(QStringLiteral("合同的ID不是数字：%1").arg(stored));
    else if (stored.isEmpty())
      pass.Note(QStringLiteral("合同%1没有文档路径").arg(id));
    else
      ReadContractPatches(pass, DocumentPath(stored, run.workFolder), id);
    // Steps for every row, including those only noted, so that the progress keeps pace with the
    // record count it was opened with.
    pass.Step();
  }
  pass.CloseProgress();
  pass.PlayClosingSound();
  return true;
}

}  // namespace workbench
