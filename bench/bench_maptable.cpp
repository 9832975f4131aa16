// The attribute table on a county layer: opening the window (the grid
// shown), a sort by a text and by a number column, and the export of every
// row to a workbook. One measurement per run, printed as "name seconds", so
// that bench-maptable.sh can alternate our rounds with the peer's.
//   bench_maptable open|sort|export <layer.shp> [rows.tsv]
// "rows" writes the layer's rows as a tab-separated file (the peer's input).

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>

#include "platform/mo/DataConnection.h"
#include "platform/mo/GeoDataset.h"
#include "platform/mo/Map.h"
#include "platform/mo/MapLayer.h"
#include "query/MapTableModel.h"
#include "query/frmMapTable.h"

namespace {

mo::MapLayer Open(const QString& shp) {
  const QFileInfo f(shp);
  mo::DataConnection c;
  c.SetDatabase(f.absolutePath());
  c.Connect();
  mo::MapLayer layer;
  layer.SetGeoDataset(c.FindGeoDataset(f.completeBaseName()));
  layer.SetName(f.completeBaseName());
  return layer;
}

void Say(const char* what, double seconds) { std::printf("%s %.4f\n", what, seconds); }

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench_maptable open|sort|export|rows layer.shp [rows.tsv]\n");
    return 2;
  }
  const QString mode = QString::fromLocal8Bit(argv[1]);
  const mo::MapLayer layer = Open(QString::fromLocal8Bit(argv[2]));
  if (!layer.Valid()) return 1;
  // The map is not shown: its drawing of the county is not the table's work.
  mo::Map map;
  map.resize(800, 600);
  map.Layers().Add(layer);
  QWidget owner;
  owner.show();
  QCoreApplication::processEvents();

  QElapsedTimer clock;
  if (mode == QStringLiteral("open")) {
    clock.start();
    auto* table = new frmMapTable;
    table->ShowForm(&map, layer, &owner);
    table->MSHFlexGrid1->repaint();  // the first rows drawn
    QCoreApplication::processEvents();
    Say("table-open", clock.nsecsElapsed() / 1e9);
    return 0;
  }
  auto* table = new frmMapTable;
  table->ShowForm(&map, layer, &owner);
  QCoreApplication::processEvents();
  MapTableModel& model = *table->Model();
  if (mode == QStringLiteral("sort")) {
    // 图斑编号 (text) and 面积 (number), the first fields of the county.
    const int text = 3, number = 3 + 2;
    clock.start();
    model.SortBy(text);
    table->MSHFlexGrid1->repaint();
    Say("sort-text", clock.nsecsElapsed() / 1e9);
    clock.restart();
    model.SortBy(number);
    table->MSHFlexGrid1->repaint();
    Say("sort-number", clock.nsecsElapsed() / 1e9);
    return 0;
  }
  if (mode == QStringLiteral("export")) {
    QTemporaryDir dir;
    clock.start();
    const bool ok = frmMapTable::WriteWorkbook(model, dir.filePath(QStringLiteral("table.xlsx")));
    Say("export", clock.nsecsElapsed() / 1e9);
    return ok ? 0 : 1;
  }
  if (mode == QStringLiteral("rows") && argc > 3) {
    QFile f(QString::fromLocal8Bit(argv[3]));
    if (!f.open(QIODevice::WriteOnly)) return 1;
    QTextStream out(&f);
    out.setEncoding(QStringConverter::Utf8);
    for (int i = -1; i < model.rowCount(); ++i) {
      QStringList cells;
      for (int j = MapTableModel::kFixedColumns - 1; j < model.columnCount(); ++j)
        cells << (i < 0 ? model.Header(j) : model.Text(i, j));
      out << cells.join(QLatin1Char('\t')) << '\n';
    }
    return 0;
  }
  return 2;
}
