// The thematic maps with their legends drawn offscreen and compared with the
// reference pictures of tests/data/maptools/thematic (a tolerance for font
// rasterisation; a wrong colour or a shifted legend fails): the graduated
// and the unique-value map of nine patches, and a graduated map of the
// patches of a small synthetic county.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include "app/CountyGenerator.h"
#include "data/VBDbOper.h"
#include "map/core/MoNormal.h"
#include "maptools/thematic/MoClassSymbol.h"
#include "maptools/thematic/MoSpecialSymbol.h"
#include "platform/mo/Map.h"
#include "tests/maptools/thematic/ThemeFixture.h"
#include "tests/support/ReferenceImage.h"

using theme_test::Pick;

namespace {

const QString kReferences = QStringLiteral(TARVOKIN_TEST_DATA_DIR "/maptools/thematic");
constexpr int kTolerance = 48;
constexpr int kAllowed = 150;  // antialiased glyph edges

// A form holding a map of 360 × 240 pixels, the nine patches at its right.
class ThemePictures : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    const QString kinds[] = {QStringLiteral("有林地"), QStringLiteral("灌木林"), QStringLiteral("疏林地")};
    std::vector<std::pair<QVariant, QVariant>> values;
    for (int i = 0; i < 9; ++i) values.emplace_back(kinds[(i * 2 + i / 3) % 3], i * 12.5);
    ASSERT_TRUE(map.Layers().Add(theme_test::Patches(QStringLiteral("林区"), values)));
    form.resize(380, 260);
    map.setParent(&form);
    map.setGeometry(10, 10, 360, 240);
    map.SetBackColor(0xFFFFFF);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    map.SetExtent(mo::Rectangle(-300, 320, 330, -100));
  }
  void TearDown() override { map.setParent(nullptr); }
  QImage Picture() {
    const QString path = dir.filePath(QStringLiteral("shot.png"));
    EXPECT_TRUE(map.ExportMap(mo::moExportPNG, path, 1.0));
    return QImage(path).convertToFormat(QImage::Format_RGB32);
  }
  int Differing(const QImage& img, const QString& name) {
    const QImage ref(kReferences + QLatin1Char('/') + name + QStringLiteral(".png"));
    if (ref.size() != img.size()) return img.width() * img.height();
    return DifferingPixels(img, ref.convertToFormat(QImage::Format_RGB32), kTolerance);
  }

  QTemporaryDir dir;
  QWidget form;
  mo::Map map;
};

TEST_F(ThemePictures, TheGraduatedMapInFourClasses) {
  MoClassSymbol opener;
  opener.Show(&map, &form);
  frmClassSymbol& w = frmClassSymbol::Instance();
  Pick(w.comLayName, QStringLiteral("林区"));
  w.Combo1->setEditText(QStringLiteral("4"));
  Pick(w.comFieldName, QStringLiteral("蓄积"));
  w.Command1->click();
  EXPECT_TRUE(MatchesReferenceIn(kReferences, Picture(), QStringLiteral("theme-classes"), kTolerance, kAllowed));
  w.Frame2->Text2->setText(QStringLiteral("450"));  // ten pixels to the right
  EXPECT_GT(Differing(Picture(), QStringLiteral("theme-classes")), kAllowed) << "the legend moved";
}

TEST_F(ThemePictures, TheUniqueValueMap) {
  MoSpecialSymbol opener;
  opener.Show(&map, &form);
  frmSpecialSymbol& w = frmSpecialSymbol::Instance();
  Pick(w.comLayName, QStringLiteral("林区"));
  Pick(w.comFieldName, QStringLiteral("地类"));
  w.Command1->click();
  EXPECT_TRUE(MatchesReferenceIn(kReferences, Picture(), QStringLiteral("theme-values"), kTolerance, kAllowed));
  w.myRenderer->Symbol(1).SetColor(0x0000FF);  // shows at the next redraw, on the map and in the legend
  EXPECT_GT(Differing(Picture(), QStringLiteral("theme-values")), kAllowed) << "value 1 in red";
}

// The patches of a county of 30 households, in five classes of 小班号.
TEST_F(ThemePictures, AGraduatedMapOfACounty) {
  county::Options o;
  o.folder = dir.filePath(QStringLiteral("county"));
  o.households = 30;
  o.seed = 11;
  ASSERT_EQ(county::Generate(o), QString());
  myDbProject().CloseDataBase();
  map.Layers().Clear();
  ASSERT_TRUE(MoNormal().OpenShape(&map, o.folder + QStringLiteral("/林区.shp")));
  map.SetExtent(map.FullExtent());
  MoClassSymbol opener;
  opener.Show(&map, &form);
  frmClassSymbol& w = frmClassSymbol::Instance();
  Pick(w.comLayName, QStringLiteral("林区"));
  w.Combo1->setEditText(QStringLiteral("5"));
  Pick(w.comFieldName, QStringLiteral("小班号"));
  w.Command1->click();
  EXPECT_TRUE(MatchesReferenceIn(kReferences, Picture(), QStringLiteral("theme-county"), kTolerance, kAllowed));
}

}  // namespace
