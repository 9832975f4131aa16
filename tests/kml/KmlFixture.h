#pragma once
// Shared by the KML tests: layers made in a temporary folder (shapefiles
// with a few fields, their style records in their symbol files), a map
// holding them, the export and the document it wrote read back.

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <vector>

#include "coords/MoProjection.h"
#include "kml/MoKml.h"
#include "map/display/MoSymbol.h"
#include "map/display/ORVEXSymbol.h"
#include "platform/mo/DataConnection.h"
#include "platform/mo/GeoDataset.h"
#include "platform/mo/Map.h"
#include "platform/mo/MoRecordset.h"
#include "platform/vb/App.h"
#include "tests/support/MoTables.h"

namespace kmltest {

// One record of a fixture layer: its shape and its field values by name.
struct Row {
  mo::Shape shape;
  std::vector<std::pair<const char*, QVariant>> values;
};

inline mo::Points Pts(std::initializer_list<std::pair<double, double>> xy) {
  mo::Points pts;
  for (auto [x, y] : xy) pts.Add(mo::Point(x, y));
  return pts;
}

// The system coordinate system of the shipped Model (a 3-degree
// Gauss-Krüger zone of CGCS2000).
inline QString SysPrj() { return vb::App::Path() + QStringLiteral("/Model/SysProjection.prj"); }
inline mo::CoordSys SysCs() { return myMoProjection().ReadCoordinateSystemFile(SysPrj()); }

inline QByteArray ReadBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The element children of `e`, by tag name, in document order.
inline QStringList ChildNames(const QDomElement& e) {
  QStringList names;
  for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
    names << c.tagName();
  return names;
}

inline std::vector<QDomElement> Children(const QDomElement& e, const QString& name) {
  std::vector<QDomElement> out;
  for (QDomElement c = e.firstChildElement(name); !c.isNull(); c = c.nextSiblingElement(name))
    out.push_back(c);
  return out;
}

// The text of the element at a path of child names below `e` ("a/b/c");
// a null text when one of them is missing.
inline QString At(const QDomElement& e, const QString& path) {
  QDomElement c = e;
  for (const QString& name : path.split(QLatin1Char('/'))) {
    c = c.firstChildElement(name);
    if (c.isNull()) return QString();
  }
  return c.text().isNull() ? QStringLiteral("") : c.text();
}

class KmlFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mDir.isValid());
    mData = mDir.filePath(QStringLiteral("data"));
    mOut = mDir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(mData));
    ASSERT_TRUE(QDir().mkpath(mOut));
    mConn.SetDatabase(mData + QLatin1Char('/'));
    ASSERT_TRUE(mConn.Connect());
    map = std::make_unique<mo::Map>();
    map->resize(400, 400);
  }

  // A shapefile layer `name` of `type` with the fields and records given,
  // in `cs` (Nothing: no system), added on top of the map unless `add` is
  // false. With `style` its symbol file holds that record.
  mo::MapLayer MakeLayer(const QString& name, int type, std::initializer_list<FieldSpec> fields,
                         const std::vector<Row>& rows, const mo::CoordSys& cs,
                         const std::optional<ORVEXSymbol>& style = std::nullopt, bool add = true) {
    auto dataset = mConn.AddGeoDataset(name, type, TableOf(fields));
    EXPECT_TRUE(dataset) << name.toStdString();
    mo::MapLayer layer;
    if (!dataset) return layer;
    layer.SetGeoDataset(dataset);
    layer.SetName(name);
    layer.SetTag(mData + QLatin1Char('/'));
    if (!cs.IsNothing()) layer.SetCoordinateSystem(cs);
    std::shared_ptr<mo::Recordset> rs = layer.Records();
    for (const Row& row : rows) {
      rs->AddNew();
      rs->Fields(QStringLiteral("shape")).SetValue(QVariant::fromValue(row.shape));
      for (const auto& [field, value] : row.values) rs->Fields(QString::fromUtf8(field)).SetValue(value);
      EXPECT_TRUE(rs->Update());
    }
    EXPECT_TRUE(rs->StopEditing());
    if (style) {
      ORVEXSymbol record = *style;
      record.MoSymbol = layer.Symbol();
      EXPECT_TRUE(MoSymbol().WriteSymbol(layer.Tag() + name + QStringLiteral(".xml"), record));
    }
    if (add) {
      EXPECT_TRUE(map->Layers().Add(layer));
    }
    return layer;
  }

  // The icons and the model of the program's installation into the
  // program folder of the tests.
  static void InstallSymbols() {
    const QString from = QStringLiteral(TARVOKIN_TEST_SYMBOLS_DIR);
    const QString to = vb::App::Path() + QStringLiteral("/GoogleSymbolPng");
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString file = it.next();
      const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(file);
      QDir().mkpath(QFileInfo(target).absolutePath());
      if (!QFileInfo::exists(target)) {
        ASSERT_TRUE(QFile::copy(file, target)) << target.toStdString();
      }
    }
    ASSERT_TRUE(QFileInfo::exists(to + QStringLiteral("/shapes/man.png")));
  }

  QString OutPath(const QString& name) const { return mOut + QLatin1Char('/') + name; }

  // Exports the map to `path` without the dialog.
  void Export(const QString& path, bool copy = false, const QString& name = QStringLiteral("Tarvokin")) {
    kml.Export1(map.get(), name, path, copy);
  }

  // The document at `path`, parsed; a null document (with a failure) when
  // it is missing or not well-formed.
  static QDomDocument Document(const QString& path) {
    QDomDocument doc;
    const QByteArray bytes = ReadBytes(path);
    QString error;
    int line = 0, column = 0;
    if (bytes.isEmpty() || !doc.setContent(bytes, &error, &line, &column)) {
      ADD_FAILURE() << "no document at " << path.toStdString() << ": " << error.toStdString()
                    << " (" << line << ":" << column << ")";
      return QDomDocument();
    }
    return doc;
  }
  static std::vector<QDomElement> Folders(const QDomDocument& doc) {
    return Children(doc.documentElement().firstChildElement(QStringLiteral("Document")),
                    QStringLiteral("Folder"));
  }
  static std::vector<QDomElement> Placemarks(const QDomElement& folder) {
    return Children(folder, QStringLiteral("Placemark"));
  }

  // The files below `folder`, relative to it, sorted.
  static QStringList FilesBelow(const QString& folder) {
    QStringList out;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) out << QDir(folder).relativeFilePath(it.next());
    out.sort();
    return out;
  }

  QTemporaryDir mDir;
  QString mData, mOut;
  mo::DataConnection mConn;
  std::unique_ptr<mo::Map> map;
  MoKml kml;
};

}  // namespace kmltest
