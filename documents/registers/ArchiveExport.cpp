/*
 * Turns the households of one archive year into Word documents under one export folder. Export
 * reads the sorted rows into memory and walks them once, keeping the catalogues of the county, the
 * current township and the current village open side by side while it writes three archive copies
 * per household. Each document goes through Output, which keeps its first error until Close either
 * saves or logs it, so one bad document does not end the run. A catalogue is saved only when it is
 * closed, so each way out of the loop must reach the closing calls.
 */
#include "documents/registers/ArchiveExport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <map>
#include <memory>
#include <vector>

#include "data/ParameterStores.h"
#include "data/VBDbOper.h"
#include "documents/registers/ArchiveTemplates.h"
#include "documents/word/VBWordOper.h"
#include "foundation/VBFile.h"
#include "foundation/VBLog.h"
#include "foundation/VBNormal.h"
#include "foundation/VBString.h"
#include "platform/vb/Conversion.h"

namespace ArchiveExport {

namespace {

constexpr int kLineEnd = VBWordOper::LineEnd;
QString S(const char16_t* s) { return QString::fromUtf16(s); }

// The lines of the catalogue and of the archive copy that the export fills,
// and the named places of our templates that stand for them.
const std::vector<WordPlace>& CataloguePlaces() {
  // The line numbers must agree with those the Catalogue constructor passes to AtLine, and
  // kLineEnd with its `end` flag; change both sides together.
  static const std::vector<WordPlace> places = {
      {14, kLineEnd, S(ArchiveTemplates::PlaceLevel)},
      {15, kLineEnd, S(ArchiveTemplates::PlaceYear)},
  };
  return places;
}
const std::vector<WordPlace>& ArchivePlaces() {
  static const std::vector<WordPlace> places = {
      {5, 0, S(ArchiveTemplates::PlaceCounty)},
      {11, kLineEnd, S(ArchiveTemplates::PlaceTownship)},
      {12, kLineEnd, S(ArchiveTemplates::PlaceVillage)},
      {13, kLineEnd, S(ArchiveTemplates::PlaceGroup)},
      {14, kLineEnd, S(ArchiveTemplates::PlaceHolder)},
      {17, kLineEnd, S(ArchiveTemplates::PlaceGovernment)},
      {18, kLineEnd, S(ArchiveTemplates::PlaceDate)},
  };
  return places;
}

QString Fixed16(const QString& text) { return myVBString().FixedLengthSting(text, 16, true); }

QString Responsible() { return GetParameterDB(QStringLiteral("档案责任者"), QStringLiteral("林业局")); }

// A number as its shortest decimal text (4, not 4.0).
QString NumberText(double value) { return QString::number(value, 'g', 15); }

// One household row of 视图_林户.
struct Household {
  QString township, townshipCode, village, villageCode, holder, group, number;
  QDate date;
  double pages = 0;
};

// The counts of one run and its log.
struct Tally {
  // Both members are references, so the counts land directly in the Result that Export returns; a
  // Tally must not outlive it.
  Result& result;
  VBLog& log;
  void Failed(const QString& path, const QString& why) {
    ++result.failed;
    log.AddLog(QStringLiteral("未能写入 %1：%2").arg(QDir::toNativeSeparators(path), why));
  }
};

// One output document: its template read into memory, filled through the
// Word wrapper, written under its own name when it is closed. The first
// error of a step is kept; a document with an error is not written.
class Output {
 public:
  Output(const QString& templatePath, const QString& target, const std::vector<WordPlace>& places)
      : mTarget(target) {
    // The error is set before the template is opened, so it is the one reported. It also keeps
    // mOpen false, which turns the filling calls into no-ops.
    if (target.isEmpty()) mError = QStringLiteral("路径不在导出文件夹内");
    mWord.SetPlaces(places);
    Note(mWord.OpenDoc(templatePath));
    mOpen = mError.isEmpty();
  }

  VBWordOper& Word() { return mWord; }
  bool IsOpen() const { return mOpen; }
  void Note(const office::Status& s) {
    // Only the first error is kept, as later ones often follow from it. An error while filling
    // leaves mOpen true, so the remaining steps still run, but Close will not save the document.
    if (!s && mError.isEmpty()) mError = s.text.isEmpty() ? QStringLiteral("错误 %1").arg(s.number) : s.text;
  }
  // Types `text` at the end of `line` (or its start).
  void AtLine(int line, bool end, const QString& text) {
    if (!mOpen) return;
    // The line has to be selected first, since the two moves below work on the current line.
    mWord.GotoLine(line);
    Note(end ? mWord.MoveToCurrentLineEnd() : mWord.MoveToCurrentLineStart());
    Note(mWord.AddText(text));
  }
  void Cell(int row, int column, const QString& text) {
    // Table 1 is the only table in either template; rows and columns count from 1.
    if (mOpen) Note(mWord.AddTextToTable(text, 1, row, column));
  }
  void AppendRow() {
    if (mOpen) Note(mWord.AddTableRow(1));
  }
  // Writes the document (replacing a file of its name only once written
  // whole) and counts it.
  void Close(Tally& tally) {
    if (mError.isEmpty()) Note(mWord.SaveAs(mTarget));
    // Tested a second time because SaveAs itself may just have failed. Each closed document thus
    // counts once, as written or as failed.
    if (mError.isEmpty()) {
      ++tally.result.written;
    } else {
      tally.Failed(mTarget, mError);
    }
    mOpen = false;
  }

 private:
  VBWordOper mWord;
  QString mTarget, mError;
  bool mOpen = false;
};

// A catalogue open while its households are written: head filled at once,
// one row per household.
class Catalogue {
 public:
  Catalogue(const QString& templatePath, const QString& target, const QString& name, const QString& year)
      : mDoc(templatePath, target, CataloguePlaces()) {
    mDoc.AtLine(14, true, Fixed16(name));
    mDoc.AtLine(15, true, Fixed16(year));
  }
  // The household's row: row 2 for the first, a row appended for each
  // further one.
  void AddRow(const Household& h, const QString& township, const QString& village) {
    // mRows counts the heading row too. The first household finds 1, appends nothing and fills the
    // template's empty row 2; the second finds 2, appends a row and fills row 3.
    if (mRows > 1) mDoc.AppendRow();
    const int row = mRows + 1;
    mDoc.Cell(row, 1, h.number);
    mDoc.Cell(row, 2, Responsible());
    // Column 3 (文号) is left blank on purpose of the layout: the title goes to column 4, as
    // township_village_holder.
    mDoc.Cell(row, 4, township + QLatin1Char('_') + village + QLatin1Char('_') + h.holder);
    if (h.date.isValid()) mDoc.Cell(row, 5, h.date.toString(QStringLiteral("yyyyMMdd")));
    mDoc.Cell(row, 6, NumberText(h.pages));
    // The group goes under the heading 备注, the last of the seven columns.
    mDoc.Cell(row, 7, h.group);
    ++mRows;
  }
  void Close(Tally& tally) { mDoc.Close(tally); }

 private:
  Output mDoc;
  int mRows = 1;
};

QString TextOf(ado::Recordset& rs, const char16_t* name) {
  return myVBNormal().FieldValue(rs.Fields(QString::fromUtf16(name)));
}

bool ReadHouseholds(const Request& r, std::vector<Household>* out) {
  QString sql = QStringLiteral(
      "select 苏木镇, 苏木镇编号, 嘎查村, 嘎查村编号, 单位或个人, 组社, 文件日期, 文件页数, 文件编号 "
      "from 视图_林户 where 文件日期 like ?");
  // The year is matched as a prefix of 文件日期. The parameters must be added in the order of the
  // question marks in the statement.
  QVariantList params{r.year + QLatin1Char('%')};
  // A village code wins over a township code. With a township alone, villages are chosen by code
  // prefix: township 1234 takes in village 123401.
  if (!r.villageCode.isEmpty()) {
    sql += QStringLiteral(" and 嘎查村编号 = ?");
    params << r.villageCode;
  } else if (!r.townshipCode.isEmpty()) {
    sql += QStringLiteral(" and 嘎查村编号 like ?");
    params << r.townshipCode + QLatin1Char('%');
  }
  // Export depends on this order: it opens a new catalogue whenever the name changes, so rows of
  // one village must stand together. A village coming up again later would start a new catalogue
  // under the same file name.
  sql += QStringLiteral(" order by 苏木镇, 嘎查村, 文件编号");
  ado::Recordset rs;
  if (!myDbProject().Query(sql, params, rs)) return false;
  for (; !rs.Eof(); rs.MoveNext()) {
    Household h;
    h.township = TextOf(rs, u"苏木镇");
    h.townshipCode = TextOf(rs, u"苏木镇编号");
    h.village = TextOf(rs, u"嘎查村");
    h.villageCode = TextOf(rs, u"嘎查村编号");
    h.holder = TextOf(rs, u"单位或个人");
    h.group = TextOf(rs, u"组社");
    h.date = FileDate(rs.Fields(QStringLiteral("文件日期")).Value());
    h.pages = myVBNormal().FieldNumValue(rs.Fields(QStringLiteral("文件页数")));
    const QVariant number = rs.Fields(QStringLiteral("文件编号")).Value();
    bool numeric = false;
    // A null number leaves `numeric` false and is read as text below. A value that converts loses
    // its leading zeros: the text 007 becomes 7, while 7-1 does not convert and stays as it is.
    const double n = number.isNull() ? 0 : number.toDouble(&numeric);
    h.number = numeric ? NumberText(n) : TextOf(rs, u"文件编号");
    out->push_back(std::move(h));
  }
  return true;
}

// Archive numbers of the run's regions, read once each.
class ArchiveNumbers {
 public:
  explicit ArchiveNumbers(QString county) : mCounty(std::move(county)) {}
  const QString& Of(const QString& code) {
    auto it = mNumbers.find(code);
    // An empty result is stored as well, so a region without a number is looked up once, not for
    // each household. The returned reference stays valid as the map grows, because std::map does
    // not move its entries.
    if (it == mNumbers.end()) it = mNumbers.emplace(code, RegionArchiveNumber(code, mCounty)).first;
    return it->second;
  }

 private:
  QString mCounty;
  std::map<QString, QString> mNumbers;
};

// Window events run inside the export here, so a handler may be entered while the loop is still on
// the stack.
void Events() { QCoreApplication::processEvents(); }

bool MakeDir(QString path) { return myVBFile().CreateDir(path); }

}  // namespace

QString ExportFolder(const QString& parent, const QDateTime& when) {
  // The time is written with hyphens because Windows allows no colon in a folder name: 07:08:09
  // becomes 07-08-09. Nothing is put between `parent` and the name, hence the separator it must
  // end in.
  return myVBFile().NotRepeatFolderPath(parent + QStringLiteral("产权档案_") +
                                        when.toString(QStringLiteral("yyyy-MM-dd HH-mm-ss")));
}

QString RegionArchiveNumber(const QString& code, const QString& countyCode) {
  ado::Recordset rs;
  // Eof is asked only after the query succeeded. A failed query and a missing row both give "", so
  // the caller cannot tell them apart.
  if (!myDbProject().Query(QStringLiteral("select 档案编号 from 地区管理 where 编号 = ?"),
                           {code.isEmpty() ? countyCode : code}, rs) ||
      rs.Eof())
    return QString();
  return myVBNormal().FieldValue(rs.Fields(0));
}

QString UpperName(const QString& countyCode) {
  ado::Recordset rs;
  // County code 123456 looks up region 1234. A code of four characters or fewer is used whole and
  // so finds the row of that very code.
  if (!myDbProject().Query(QStringLiteral("select 名称 from 地区管理 where 编号 = ?"), {countyCode.left(4)}, rs) ||
      rs.Eof())
    return QString();
  return myVBNormal().FieldValue(rs.Fields(0));
}

QDate FileDate(const QVariant& value) {
  // Tested first so that CDate gets only values that IsDate accepts; the time of day is dropped.
  if (value.isNull() || !vb::IsDate(value)) return QDate();
  return vb::CDate(value).date();
}

Result Export(const Request& r, VBLog& log, const Progress& progress) {
  Result result;
  Tally tally{result, log};
  std::vector<Household> households;
  if (!ReadHouseholds(r, &households)) {
    // The description is fetched right after the failed query, before another database call could
    // replace it.
    const QString why = myDbProject().Connection.LastError().Description;
    result.error = why.isEmpty() ? QStringLiteral("读取林户失败") : QStringLiteral("读取林户失败：") + why;
    return result;
  }
  result.households = int(households.size());
  // Nothing to export: no folder is made.
  if (households.empty()) return result;
  QString root = r.folder;
  MakeDir(root);

  // A path of the run inside its folder; "" (and the document fails) when
  // it is not.
  const auto in = [&](const QStringList& parts, const QString& extension = QString()) {
    const QString path = myVBFile().PathInside(root, parts);
    // The extension is added only to a path that was accepted. Added to "", it would give ".docx",
    // and Output would no longer see that the target was refused.
    return path.isEmpty() ? path : path + extension;
  };
  const QString docx = QStringLiteral(".docx");
  // File names are appended directly, so a folder given in the request must end in a separator, as
  // Folder() does.
  const QString templates = r.templates.isEmpty() ? ArchiveTemplates::Folder() : r.templates;
  const QString catalogueTemplate = templates + S(ArchiveTemplates::CatalogueFile);
  const QString archiveTemplate = templates + S(ArchiveTemplates::ArchiveFile);
  const QString catalogueName = QStringLiteral("_归档文件目录");
  const QString bureau = QStringLiteral("林业局");
  const QString archivePrefix = QStringLiteral("档案_");
  ArchiveNumbers numbers(r.countyCode);
  const QString county = r.upperName + r.countyName;

  if (progress) progress(0, result.households);
  // Stays open for the whole run, since it takes a row from every household reached.
  auto countyCatalogue = std::make_unique<Catalogue>(catalogueTemplate, in({bureau + catalogueName}, docx), bureau, r.year);
  std::unique_ptr<Catalogue> townshipCatalogue, villageCatalogue;
  // The names of the open catalogues. The lambdas below capture them by reference, so `township`
  // must be set before openVillage builds its paths.
  QString township, village;
  Events();

  auto makeDir = [&](const QStringList& parts) {
    QString path = in(parts);
    if (!path.isEmpty()) MakeDir(path);
  };
  auto openVillage = [&](const Household& h) {
    village = h.village;
    makeDir({township, village});
    villageCatalogue = std::make_unique<Catalogue>(catalogueTemplate, in({township, village, village + catalogueName}, docx),
                                                   village, r.year);
    // One folder for each of the three copies, made once per village before its first household is
    // written.
    for (const QString& level : {bureau, township, village}) makeDir({township, village, archivePrefix + level});
    Events();
  };

  for (int i = 0; i < result.households; ++i) {
    const Household& h = households[size_t(i)];
    // The test for the first row is needed because a household with an empty township name would
    // equal the initial `township`, and no catalogue would be opened.
    if (i == 0 || h.township != township) {
      if (townshipCatalogue) townshipCatalogue->Close(tally);
      township = h.township;
      makeDir({township});
      townshipCatalogue = std::make_unique<Catalogue>(catalogueTemplate, in({township, township + catalogueName}, docx),
                                                      township, r.year);
      if (villageCatalogue) villageCatalogue->Close(tally);
      // Opened even when the village has the same name as the last one, since it belongs to
      // another township.
      openVillage(h);
    } else if (h.village != village) {
      if (villageCatalogue) villageCatalogue->Close(tally);
      openVillage(h);
    }

    countyCatalogue->AddRow(h, township, village);
    townshipCatalogue->AddRow(h, township, village);
    villageCatalogue->AddRow(h, township, village);

    // The three copies differ only in their archive number.
    const QString file = h.number + QLatin1Char('_') + h.holder;
    // The empty code stands for the county. The folder name and the archive number are paired here
    // and must keep matching. Two households of one village make six copies and three catalogues,
    // nine documents in all.
    const std::pair<QString, QString> copies[] = {
        {bureau, numbers.Of(QString())}, {township, numbers.Of(h.townshipCode)}, {village, numbers.Of(h.villageCode)}};
    for (const auto& [level, archiveNumber] : copies) {
      // Built from the template afresh for each copy, so an error in one does not touch the other
      // two.
      Output copy(archiveTemplate, in({township, village, archivePrefix + level, file}, docx), ArchivePlaces());
      copy.Cell(1, 1, archiveNumber);
      copy.Cell(1, 2, r.year);
      copy.Cell(1, 3, h.number);
      copy.AtLine(5, false, county);
      copy.AtLine(11, true, Fixed16(h.township));
      copy.AtLine(12, true, Fixed16(h.village));
      copy.AtLine(13, true, Fixed16(h.group));
      copy.AtLine(14, true, Fixed16(h.holder));
      copy.AtLine(17, true, county + QStringLiteral("人民政府"));
      // Without a valid date the line keeps its caption alone.
      if (h.date.isValid()) copy.AtLine(18, true, h.date.toString(QStringLiteral("yyyy年MM月dd日")));
      copy.Close(tally);
    }
    Events();
    if (progress && !progress(i + 1, result.households)) {
      // A stop asked for after the last household left nothing out, so it does not count as
      // stopped: with 5 households, i = 4 gives 5 < 5, false.
      result.stopped = i + 1 < result.households;
      break;
    }
  }
  // All three are set here, because an empty list has returned earlier and the first pass opens
  // the other two. After a stop they are saved with the rows so far.
  countyCatalogue->Close(tally);
  townshipCatalogue->Close(tally);
  villageCatalogue->Close(tally);
  return result;
}

}  // namespace ArchiveExport
