#pragma once
// The attribute join window over a map of shapefile layers made in a folder
// of the test's own, and what its tests read back: a field's values in
// record order, a list's entries, a file written in the system's ANSI code
// page.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QStringList>

#include "maptools/analysis/frmLinkData.h"
#include "platform/mo/MoRecordset.h"
#include "platform/vb/Ansi.h"
#include "platform/vb/Conversion.h"
#include "tests/maptools/thematic/ThemeFixture.h"
#include "tests/maptools/thematic/ValueLayers.h"

namespace link_test {

using theme_test::Pick;
using theme_test::Square;

// The values of `field` of the layer's records, in record order, as text.
inline QStringList Values(const mo::MapLayer& layer, const QString& field) {
  QStringList out;
  auto rs = layer.Records();
  for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) out << vb::CStr(rs->Fields(field).Value());
  return out;
}

inline QStringList Entries(const QComboBox* box) {
  QStringList out;
  for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
  return out;
}

inline void WriteAnsi(const QString& path, const QString& text) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(vb::ansi::Encode(text));
}

// A map with the polygon layer 林班 (编号 text, 序号 long, 名称 text, 面积
// double) of squares 0..4 along the bottom, the keys and numbers given, and
// a window over it.
class LinkWindow : public MapOnForm {
 protected:
  void SetUp() override {
    MapOnForm::SetUp();
    AddStands({"A1", "A2", "O'K", "A1", "B1"});
  }
  void TearDown() override {
    delete window;
    MapOnForm::TearDown();
  }
  void AddStands(const std::vector<const char*>& keys) {
    std::vector<Feature> features;
    int i = 0;
    for (const char* k : keys) {
      features.push_back({Square(i * 20 + 1, 1, 18), {QString::fromUtf8(k), i + 1, QString(), 0.0}});
      ++i;
    }
    stands = ValueLayer(dir.path(), QStringLiteral("林班"), mo::moShapeTypePolygon,
                        TableOf({{"编号", mo::moString, 20}, {"序号", mo::moLong, 9}, {"名称", mo::moString, 20},
                                 {"面积", mo::moDouble, 16, 4}}),
                        features, FillSymbol(0x00FF00));
    ASSERT_TRUE(map.Layers().Add(stands));
    Frame();
    window = MoLinkData::Show(&map, nullptr, QString());
    ASSERT_NE(window, nullptr);
  }

  mo::MapLayer stands;
  frmLinkData* window = nullptr;
};

}  // namespace link_test
