// The registers of a synthetic county (tools/mkcounty; run through
// bench/bench-registers.sh, which runs the peer in the same run):
//   ledger <project folder> <out.xlsx> [rows.json]
//     the registration ledger of every village of the county in one
//     workbook (the rows read from the project, sheets written and saved);
//     with rows.json the cells of each sheet are dumped for the peer first
//     (not timed);
//   refill <project folder>
//     the public-welfare work table refilled from the register;
//   workbook <project folder> <out.xlsx>
//     the public-welfare workbook written whole from the table as it stands
//     (a table longer than a sheet goes on over further sheets);
//   inserts <refilled project folder> <project folder>
//     the rows of the first project's work table written into the second's
//     as the refill writes them: the table emptied, then one insert with
//     bound values per row through the data-access class, in one
//     transaction (the rows read before the clock starts).
// Each prints its time and the process's peak resident memory (getrusage's
// maxrss: run each in its own process).
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <sys/resource.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "coords/CoordinateGlobals.h"
#include "data/Settings.h"
#include "data/UserContext.h"
#include "data/VBDbOper.h"
#include "documents/excel/VBExcelOper.h"
#include "documents/registers/PublicWelfare.h"
#include "documents/registers/RegisterSheets.h"
#include "map/core/MoNormal.h"
#include "platform/mo/DataConnection.h"
#include "platform/mo/GeoDataset.h"
#include "platform/office/Workbook.h"
#include "platform/vb/Interaction.h"

namespace {

double PeakRssMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024;  // kB
}

struct Quiet : vb::Responder {
  int MsgBox(const QString& prompt, int, const QString&) override {
    std::fprintf(stderr, "message: %s\n", qPrintable(prompt));
    return vb::vbOK;
  }
  QString InputBox(const QString&, const QString&, const QString&, bool* cancelled) override {
    *cancelled = true;
    return {};
  }
};

std::optional<mo::MapLayer> Layer(const QString& folder, const QString& name) {
  mo::DataConnection dc;
  dc.SetDatabase(folder);
  if (!dc.Connect()) return std::nullopt;
  std::shared_ptr<mo::GeoDataset> dataset = dc.FindGeoDataset(name);
  if (!dataset) return std::nullopt;
  mo::MapLayer layer;
  layer.SetGeoDataset(dataset);
  layer.SetName(name);
  return layer;
}

// Writes the ledger of every village of the county, as the window does for
// each township; the number of data rows.
int WriteLedger(const QString& path, office::Status* saved) {
  using RegisterSheets::Register;
  VBExcelOper excel;
  int rows = 0, i = 0;
  QStringList townships;
  RegisterSheets::Townships(Register::Ledger, &townships);
  for (const QString& township : townships) {
    QStringList villages;
    RegisterSheets::VillageRows read;
    RegisterSheets::ReadTownship(Register::Ledger, township, false, &villages, &read);
    for (const QString& village : villages) {
      const QString sheet = QStringLiteral("%1_%2").arg(township, village).left(31);
      if (i++ == 0)
        excel.NewWorkbook(sheet);
      else
        excel.WorksheetAdd(sheet);
      RegisterSheets::WriteRows(Register::Ledger, excel, township, village, sheet, read.value(village));
      rows += int(read.value(village).size());
    }
  }
  *saved = excel.SaveAs(path);
  return rows;
}

// The data cells of each sheet of the written ledger, for the peer.
void Dump(const QString& ledger, const QString& json) {
  office::Workbook book;
  book.Open(ledger);
  QJsonArray sheets;
  for (int s = 1; s <= book.SheetCount(); ++s) {
    office::Sheet& sheet = *book.SheetAt(s);
    QJsonArray rows;
    for (int r = 5; r <= sheet.MaxRow(); ++r) {
      QJsonArray cells;
      for (int c = 1; c <= 28; ++c) cells.append(sheet.Text(r, c));
      rows.append(cells);
    }
    sheets.append(QJsonObject{{"name", sheet.Name()}, {"place", sheet.Text(2, 1)}, {"rows", rows}});
  }
  QFile out(json);
  out.open(QIODevice::WriteOnly);
  out.write(QJsonDocument(sheets).toJson(QJsonDocument::Compact));
}

// The rows of the work table 公益林 in the order they were written, each
// repeated text shared (the coordinates are most of what is left).
struct WorkRows {
  QStringList columns;
  std::vector<QVariantList> values;
};

std::optional<WorkRows> ReadWorkRows() {
  WorkRows rows;
  QSet<QString> texts;
  const bool read = myDbProject().ReadRows(
      QStringLiteral("select * from 公益林 order by rowid"), {}, &rows.columns,
      [&](const QVector<QVariant>& values) {
        QVariantList row(values.begin(), values.end());
        for (QVariant& v : row)
          if (v.typeId() == QMetaType::QString) v = *texts.insert(v.toString());
        rows.values.push_back(std::move(row));
        return true;
      },
      true);
  if (!read) return std::nullopt;
  return rows;
}

// Writes `rows` as the refill does: one transaction that empties the table
// and runs one insert text with each row's values.
bool WriteWorkRows(const WorkRows& rows) {
  VBDbOper& db = myDbProject();
  QStringList marks;
  for (qsizetype i = 0; i < rows.columns.size(); ++i) marks << QStringLiteral("?");
  const QString insert = QStringLiteral("insert into 公益林 (%1) values (%2)")
                             .arg(rows.columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
  if (!db.Connection.BeginTrans()) return false;
  bool ok = db.Query(QStringLiteral("delete from 公益林"), {}, false);
  for (size_t i = 0; ok && i < rows.values.size(); ++i) ok = db.Query(insert, rows.values[i], false);
  if (ok && db.Connection.CommitTrans()) return true;
  db.Connection.RollbackTrans();
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The build's program folder: its settings, templates and coordinate systems.
  qputenv("TARVOKIN_HOME", TARVOKIN_BIN_DIR);
  QApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  if (args.size() < 2 || (args[0] != QLatin1String("refill") && args.size() < 3)) {
    std::fprintf(stderr, "usage: bench_registers ledger|refill|workbook|inserts <project folder> "
                         "[<out.xlsx> [rows.json] | <project folder>]\n");
    return 2;
  }
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  Quiet quiet;
  vb::SetResponder(&quiet);
  const QString folder = args[1] + QLatin1Char('/');
  myUnitName() = QStringLiteral("示例旗");
  myUnitCode() = QStringLiteral("990101");
  if (!myDbProject().OpenDataBaseAccess(folder + QStringLiteral("林权.fpd"), mySettings().DatabasePassword(), true))
    return 1;
  QElapsedTimer t;
  if (args[0] == QLatin1String("ledger")) {
    office::Status saved;
    t.start();
    const int rows = WriteLedger(args[2], &saved);
    const double s = t.elapsed() / 1000.0;
    std::printf("ours ledger: %d rows, %.2f s, peak %.0f MB%s\n", rows, s, PeakRssMb(),
                saved ? "" : qPrintable(QStringLiteral(" (not saved: ") + saved.text + QLatin1Char(')')));
    if (args.size() > 3) Dump(args[2], args[3]);
    return saved ? 0 : 1;
  }
  if (args[0] == QLatin1String("workbook")) {
    t.start();
    const PublicWelfare::ExportResult written = PublicWelfare::ExportWorkbook(args[2]);
    std::printf("ours welfare workbook: %d + %d + %d rows on %d + %d + %d sheets, %.2f s, peak %.0f MB%s\n",
                written.rows[0], written.rows[1], written.rows[2], written.sheets[0], written.sheets[1],
                written.sheets[2], t.elapsed() / 1000.0, PeakRssMb(),
                written.status ? "" : qPrintable(QStringLiteral(" (failed: ") + written.status.text + QLatin1Char(')')));
    return written.status ? 0 : 1;
  }
  if (args[0] == QLatin1String("inserts")) {
    const std::optional<WorkRows> rows = ReadWorkRows();
    if (!rows || !myDbProject().OpenDataBaseAccess(args[2] + QStringLiteral("/林权.fpd"),
                                                   mySettings().DatabasePassword(), true))
      return 1;
    t.start();
    const bool written = WriteWorkRows(*rows);
    std::printf("ours welfare inserts: %lld rows, %.2f s, peak %.0f MB%s\n", qlonglong(rows->values.size()),
                t.elapsed() / 1000.0, PeakRssMb(), written ? "" : " (failed)");
    return written ? 0 : 1;
  }
  myMoNormal().LoadSysProjection();
  myExportCoordinateSystem() = mySysCoordinateSystem();
  myExportSiteDecimal() = 2;
  const std::optional<mo::MapLayer> polygons = Layer(folder, QStringLiteral("林区")),
                                    lines = Layer(folder, QStringLiteral("林带"));
  PublicWelfare::RefillInputs in;
  in.polygon = polygons ? &*polygons : nullptr;
  in.line = lines ? &*lines : nullptr;
  in.standard = QStringLiteral("9.25");
  t.start();
  const PublicWelfare::RefillResult refill = PublicWelfare::BuildWorkTable(in);
  std::printf("ours welfare refill: %d patches, %d rows, %.2f s, peak %.0f MB%s\n", refill.patches, refill.rows,
              t.elapsed() / 1000.0, PeakRssMb(),
              refill.ok ? "" : qPrintable(QStringLiteral(" (failed: ") + refill.error + QLatin1Char(')')));
  return refill.ok ? 0 : 1;
}
