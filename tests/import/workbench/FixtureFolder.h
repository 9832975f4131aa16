#pragma once
// A work folder of the conversion workbench made in a temporary folder: its
// Database1.mdb with the tables a test creates, the link folder 关联 with
// polygon layers, and registration documents written through our docx
// layer. The layers written are read back through ogrinfo, so a test sees
// what another GIS would.

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

#include "data/VBDbOper.h"
#include "import/workbench/WorkbenchRun.h"
#include "platform/ado/JetFile.h"
#include "platform/mo/DataConnection.h"
#include "platform/mo/GeoDataset.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/Polygon.h"
#include "platform/office/Document.h"
#include "tests/support/MoTables.h"

namespace workbench_fixture {

// A square of side 10 at (x, y).
inline mo::Shape Square(double x, double y) {
  return mo::Shape(mo::Polygon(mo::Points{{x, y}, {x, y + 10}, {x + 10, y + 10}, {x + 10, y}}));
}

// One feature as ogrinfo lists it: field name → value text, and "WKT".
using OgrFeature = QMap<QString, QString>;

inline std::vector<OgrFeature> OgrFeatures(const QString& shp) {
  QProcess p;
  p.start(QStringLiteral("ogrinfo"), {QStringLiteral("-ro"), QStringLiteral("-al"), QStringLiteral("-q"), shp});
  EXPECT_TRUE(p.waitForFinished(60000));
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  std::vector<OgrFeature> out;
  const QRegularExpression field(QStringLiteral("^\\s+(\\S+) \\([^)]*\\) = (.*)$"));
  for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
    if (line.startsWith(QLatin1String("OGRFeature"))) {
      out.emplace_back();
    } else if (!out.empty()) {
      const QRegularExpressionMatch m = field.match(line);
      if (m.hasMatch())
        out.back()[m.captured(1)] = m.captured(2).trimmed();
      else if (line.trimmed().startsWith(QLatin1String("POLYGON")) ||
               line.trimmed().startsWith(QLatin1String("MULTIPOLYGON")) ||
               line.trimmed().startsWith(QLatin1String("POINT")))
        out.back()[QStringLiteral("WKT")] = line.trimmed();
    }
  }
  return out;
}

class FixtureFolder {
 public:
  FixtureFolder() {
    EXPECT_TRUE(mDir.isValid());
    root = mDir.filePath(QStringLiteral("林权工作"));
    link = root + QStringLiteral("/关联");
    EXPECT_TRUE(QDir().mkpath(link));
    QString error;
    EXPECT_TRUE(ado::jet::CreateDatabaseFile(root + QStringLiteral("/Database1.mdb"), &error)) << error.toStdString();
    EXPECT_TRUE(db.OpenDataBaseAccess(root + QStringLiteral("/Database1.mdb"), QString(), false));
    mConn.SetDatabase(link + QStringLiteral("/"));
    EXPECT_TRUE(mConn.Connect());
  }
  ~FixtureFolder() { db.CloseDataBase(); }

  WorkbenchRun Run(int* counter = nullptr) const {
    WorkbenchRun run;
    run.workFolder = root;
    run.tidiedFolder = root + QStringLiteral("_整理");
    if (counter) run.count = [counter](int n) { *counter += n; };
    return run;
  }

  void Sql(const QString& statement, const QVariantList& params = {}) {
    EXPECT_TRUE(params.isEmpty() ? db.Query(statement, false) : db.Query(statement, params, false))
        << statement.toStdString();
  }
  // The rows of a query, each its fields' texts joined by "|".
  QStringList Rows(const QString& statement) {
    ado::Recordset rs;
    EXPECT_TRUE(db.Query(statement, rs, false)) << statement.toStdString();
    QStringList out;
    for (; !rs.IsNothing() && !rs.Eof(); rs.MoveNext()) {
      QStringList cells;
      for (int i = 0; i < rs.FieldCount(); ++i) cells << rs.Fields(i).Value().toString();
      out << cells.join(QLatin1Char('|'));
    }
    return out;
  }

  // A polygon layer of the link folder with `fields` and features of the
  // given shapes and values (one value a field, in order).
  void Layer(const QString& name, std::initializer_list<FieldSpec> fields,
             const std::vector<std::pair<mo::Shape, QVariantList>>& features = {}) {
    auto ds = mConn.AddGeoDataset(name, mo::moShapeTypePolygon, TableOf(fields));
    ASSERT_TRUE(ds) << name.toStdString();
    mo::MapLayer layer;
    layer.SetGeoDataset(ds);
    std::shared_ptr<mo::Recordset> rs = layer.Records();
    const mo::TableDesc desc = rs->TableDesc();
    for (const auto& [shape, values] : features) {
      rs->AddNew();
      rs->Fields(QStringLiteral("shape")).SetValue(QVariant::fromValue(shape));
      for (int i = 0; i < values.size(); ++i) rs->Fields(desc.FieldName(i)).SetValue(values[i]);
      ASSERT_TRUE(rs->Update());
    }
    ASSERT_TRUE(rs->StopEditing());
  }
  QString LayerPath(const QString& name) const { return link + QLatin1Char('/') + name + QStringLiteral(".shp"); }

  // A document whose story is `lines` (a "\v" in one is a line break) and
  // then, when `table` is not empty, a table of those rows and 4 columns.
  QString Document(const QString& name, const QStringList& lines, const std::vector<QStringList>& table = {}) {
    office::Document d;
    EXPECT_TRUE(d.New());
    for (int i = 0; i < lines.size(); ++i) {
      if (i == 0)
        EXPECT_TRUE(d.TypeText(lines[i]));
      else
        EXPECT_TRUE(d.AppendParagraph(lines[i]));
    }
    if (!table.empty()) {
      EXPECT_TRUE(d.AppendTable(int(table.size()), 4));
      for (int r = 0; r < int(table.size()); ++r)
        for (int c = 0; c < table[size_t(r)].size(); ++c) {
          EXPECT_TRUE(d.SelectCell(1, r + 1, c + 1));
          EXPECT_TRUE(d.TypeText(table[size_t(r)][c]));
        }
    }
    const QString path = root + QLatin1Char('/') + name;
    EXPECT_TRUE(d.SaveAs(path));
    return path;
  }

  QTemporaryDir mDir;
  QString root, link;
  VBDbOper db;
  mo::DataConnection mConn;
};

}  // namespace workbench_fixture
