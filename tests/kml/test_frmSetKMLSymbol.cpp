// "样式设置", the KML style of a layer: what it shows of the record, what
// "确定" writes (the KML part alone, read by the next export and by GDAL)
// and what "返回" leaves (the file byte for byte).
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include "kml/frmSetKMLSymbol.h"
#include "platform/ctl/ImageCombo.h"
#include "platform/ctl/ListView.h"
#include "platform/vb/Screen.h"
#include "tests/kml/KmlFixture.h"
#include "tests/kml/KmlRead.h"
#include "tests/support/ScriptedDialogs.h"

namespace {

using namespace kmltest;
using testing_support::ScriptedDialogs;

QStringList TickedRows(const ctl::ListView* l) {
  QStringList out;
  for (int i = 1; i <= l->ListItems().Count(); ++i)
    if (l->ListItems().Item(i).Checked()) out << l->ListItems().Item(i).Text();
  return out;
}
QStringList RowTexts(const ctl::ListView* l) {
  QStringList out;
  for (int i = 1; i <= l->ListItems().Count(); ++i) out << l->ListItems().Item(i).Text();
  return out;
}

class SetKmlSymbol : public KmlFixture {
 protected:
  void SetUp() override {
    KmlFixture::SetUp();
    InstallSymbols();
  }
  void TearDown() override {
    frmSetKMLSymbol& w = frmSetKMLSymbol::Instance();
    if (w.isVisible()) w.Command5->click();
  }
  QString SymbolFile(const QString& name) const { return mData + QLatin1Char('/') + name + ".xml"; }
  // A layer of the kind with fields 名称 and 照片, its symbol file holding
  // the style given (or the display part alone).
  void Layer(const QString& name, int type, const mo::Shape& shape,
             const std::optional<ORVEXSymbol>& style = std::nullopt) {
    MakeLayer(name, type, {{"名称", mo::moString, 20}, {"照片", mo::moString, 60}},
              {{shape, {{"名称", "一号"}}}}, SysCs(), style);
    if (!style) {
      ORVEXSymbol record;
      ASSERT_TRUE(MoSymbol().WriteMOSymbol(SymbolFile(name), record));
    }
  }
  frmSetKMLSymbol& Open(const QString& name) {
    frmSetKMLSymbol::ShowForm(SymbolFile(name));
    return frmSetKMLSymbol::Instance();
  }
  testing_support::NoLastFolder mNoLastFolder;
  static mo::Polygon Box() {
    mo::Polygon p;
    p.Parts().Add(Pts({{38500000, 4400000}, {38500100, 4400000}, {38500100, 4399900}}));
    return p;
  }
};

TEST_F(SetKmlSymbol, APathWithoutItsShapefileOpensNothing) {
  frmSetKMLSymbol::ShowForm(mData + "/nothing.xml");
  EXPECT_FALSE(frmSetKMLSymbol::Instance().isVisible());
}

// A point layer whose file has no KML part: the defaults, and "返回" after
// edits leaves the file as it was.
TEST_F(SetKmlSymbol, APointLayerShowsTheDefaultsAndReturnWritesNothing) {
  Layer("井", mo::moShapeTypePoint, mo::Point(38500000, 4400000));
  const QByteArray before = ReadBytes(SymbolFile("井"));
  ASSERT_FALSE(before.contains("KMLSymbol"));
  frmSetKMLSymbol& w = Open("井");
  ASSERT_TRUE(w.isVisible());
  EXPECT_EQ(w.windowTitle(), "样式设置");
  EXPECT_FALSE(w.Frame1->isHidden());
  EXPECT_TRUE(w.Frame9->isHidden());
  EXPECT_TRUE(w.Frame7->isHidden());
  EXPECT_EQ(w.Text1->text(), "未知图层");
  EXPECT_EQ(w.Combo1->count(), 40);
  EXPECT_EQ(w.Combo1->itemText(0), "0.0");
  EXPECT_EQ(w.Combo1->itemText(39), "3.9");
  EXPECT_EQ(w.Combo1->currentText(), "1.0");
  EXPECT_EQ(w.Combo3->currentText(), "0.5");
  EXPECT_EQ(w.Combo4->currentText(), "红色");
  EXPECT_EQ(w.Combo2->currentText(), "FeatureID");
  EXPECT_EQ(RowTexts(w.ListView1), QStringList({"FeatureID", "名称", "照片"}));
  EXPECT_EQ(TickedRows(w.ListView1), QStringList({"FeatureID"}));
  EXPECT_TRUE(TickedRows(w.ListView2).isEmpty());
  EXPECT_EQ(w.Text11->text(), "240");
  EXPECT_FALSE(w.Check1->isChecked());
  EXPECT_TRUE(w.Frame5->isHidden());
  EXPECT_EQ(w.FormHeightTwips(), 5950);
  // The icon list starts with the shapes; the preview shows the icon.
  ASSERT_GT(w.ImageCombo1->ComboItems().Count(), 0);
  EXPECT_TRUE(w.ImageCombo1->ComboItems().Item(1).Key().contains("/GoogleSymbolPng/shapes/"));
  EXPECT_EQ(w.ImageCombo1->Text(), "请选择...");
  ASSERT_FALSE(w.Image1->pixmap().isNull());
  EXPECT_EQ(w.Image1->pixmap().size(), QImage(vb::App::Path() + "/GoogleSymbolPng/shapes/man.png").size());

  // The model: the window grows and shrinks back.
  w.Check1->click();
  EXPECT_FALSE(w.Frame5->isHidden());
  EXPECT_EQ(w.FormHeightTwips(), 9645);
  EXPECT_EQ(w.height(), vb::Screen::PxY(9645));
  EXPECT_EQ(RowTexts(w.ListView3).size(), 5);  // texture0 … texture4
  w.Check1->click();
  EXPECT_EQ(w.FormHeightTwips(), 5950);

  w.Text1->setText("改了");
  w.Command8->click();  // 全选: the text fields only
  EXPECT_EQ(TickedRows(w.ListView1).size(), 3);
  EXPECT_TRUE(TickedRows(w.ListView2).isEmpty());
  w.Command5->click();
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(ReadBytes(SymbolFile("井")), before);
}

// "确定" on a point layer: the KML part written, the display part kept
// byte for byte, the model files as listed; the next export follows it.
TEST_F(SetKmlSymbol, OkWritesTheKmlPartAndTheNextExportFollowsIt) {
  ORVEXSymbol stored;
  stored.StyleIconScale = 1.26;
  stored.StyleLabelScale = 4.0;
  stored.StyleLabelField = "没有";
  stored.DescriptionColor = "紫色";
  stored.DescriptionTextFields = {"名称"};
  Layer("井", mo::moShapeTypePoint, mo::Point(38500000, 4400000), stored);
  const QByteArray before = ReadBytes(SymbolFile("井"));
  const auto part = [](const QByteArray& bytes, const char* name) {
    const qsizetype from = bytes.indexOf(QByteArray("<") + name + ">");
    const qsizetype to = bytes.indexOf(QByteArray("</") + name + ">");
    return bytes.mid(from, to - from);
  };
  frmSetKMLSymbol& w = Open("井");
  EXPECT_EQ(w.Combo1->currentText(), "1.3");
  EXPECT_EQ(w.Combo3->currentIndex(), -1);
  EXPECT_EQ(w.Combo2->currentIndex(), -1);
  EXPECT_EQ(w.Combo4->currentIndex(), -1);
  EXPECT_EQ(TickedRows(w.ListView1), QStringList({"名称"}));

  w.Text1->setText("水井");
  w.Combo2->setCurrentText("名称");
  w.Combo3->setCurrentText("1.5");
  w.Combo4->setCurrentText("蓝色");
  ScriptedDialogs dialogs;
  dialogs.Color(0x0000FF);  // the icon red
  w.Picture1->click();
  dialogs.Cancel(ctl::DialogKind::Color);
  w.Picture2->click();  // kept
  // The second icon of the list.
  ASSERT_GT(w.ImageCombo1->ComboItems().Count(), 1);
  const ctl::ComboItem icon = w.ImageCombo1->ComboItems().Item(2);
  w.ImageCombo1->SetSelectedItem(icon);
  Q_EMIT w.ImageCombo1->Click();
  w.Check1->click();
  const QString texture = vb::App::Path() + "/GoogleSymbolPng/Model/住房/texture0.jpg";
  dialogs.Open(QStringList{texture, texture});
  w.Command4->click();
  w.ListView3->SetSelectedItem(ctl::ListItem());
  w.Command3->click();  // nothing selected: nothing removed
  w.Text3->setText("不是数");
  w.Text11->setText("300.5");
  w.Command6->click();
  EXPECT_FALSE(w.isVisible());

  const QByteArray after = ReadBytes(SymbolFile("井"));
  EXPECT_EQ(part(after, "MOSymbol"), part(before, "MOSymbol"));
  const std::optional<ORVEXSymbol> r = MoSymbol().ReadSymbol(SymbolFile("井"));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->KMLLayerName, "水井");
  EXPECT_EQ(r->StyleIconHref, icon.Key());
  EXPECT_DOUBLE_EQ(r->StyleIconScale, 1.3);
  EXPECT_EQ(r->StyleIconColor, 0x0000FF);
  EXPECT_DOUBLE_EQ(r->StyleLabelScale, 1.5);
  EXPECT_EQ(r->StyleLabelColor, stored.StyleLabelColor);
  EXPECT_EQ(r->StyleLabelField, "名称");
  EXPECT_EQ(r->DescriptionColor, "蓝色");
  EXPECT_EQ(r->DescriptionPictureWidth, 300);  // 300.5 to the even neighbour
  EXPECT_EQ(r->UseModel, 1);
  ASSERT_EQ(r->ModelResourceMaps.size(), 7);  // the five, then the one twice
  EXPECT_EQ(r->ModelResourceMaps.mid(0, 5), ORVEXSymbol().ModelResourceMaps);
  EXPECT_EQ(r->ModelResourceMaps[6], texture);
  EXPECT_DOUBLE_EQ(r->ModelLookatAltitude, stored.ModelLookatAltitude);  // not a number: kept

  // The next export: the folder's name and style, read back by LIBKML.
  Export(OutPath("after.kml"));
  const std::vector<ReadLayer> layers = ReadWithLibkml(OutPath("after.kml"));
  ASSERT_EQ(layers.size(), 1u);
  EXPECT_EQ(layers[0].name, "水井");
  ASSERT_FALSE(layers[0].features.empty());
  EXPECT_EQ(layers[0].features[0].name, "一号");
  const QDomDocument doc = Document(OutPath("after.kml"));
  const QDomElement style = Folders(doc).at(0).firstChildElement("Style");
  EXPECT_EQ(At(style, "IconStyle/Icon/href"), icon.Key());
  EXPECT_EQ(At(style, "IconStyle/color"), "FF0000FF");
  EXPECT_EQ(At(style, "IconStyle/scale"), "1.3");
}

TEST_F(SetKmlSymbol, PolygonAndLineGroupsCollectTheirOwnControls) {
  ORVEXSymbol stored;
  stored.StylePolygonFill = 0;
  stored.StylePolygonOutLine = 0;
  stored.DescriptionTextFields = {};
  Layer("林地", mo::moShapeTypePolygon, Box(), stored);
  frmSetKMLSymbol& w = Open("林地");
  EXPECT_FALSE(w.Frame7->isHidden());
  EXPECT_TRUE(w.Frame1->isHidden());
  EXPECT_EQ(w.Combo6->currentText(), "轮廓");
  EXPECT_TRUE(TickedRows(w.ListView4).isEmpty());
  w.ListView5->ListItems().Item(3).SetChecked(true);
  w.Text7->setText("林地图层");
  w.Command6->click();
  std::optional<ORVEXSymbol> r = MoSymbol().ReadSymbol(SymbolFile("林地"));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->StylePolygonFill, 0);
  EXPECT_EQ(r->StylePolygonOutLine, 1);
  EXPECT_TRUE(r->DescriptionTextFields.isEmpty());
  EXPECT_EQ(r->DescriptionPictureFields, QStringList({"照片"}));
  EXPECT_EQ(r->KMLLayerName, "林地图层");

  // The fill style both ways.
  const struct {
    int fill, outline;
    const char* shown;
    int index;  // picked before 确定
    int storedFill, storedOutline;
  } cases[] = {{1, 0, "填充", 2, 1, 1}, {1, 1, "填充+轮廓", 1, 1, 0}, {0, 1, "轮廓", 0, 0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    r->StylePolygonFill = c.fill;
    r->StylePolygonOutLine = c.outline;
    ASSERT_TRUE(MoSymbol().WriteKMLSymbol(SymbolFile("林地"), *r));
    frmSetKMLSymbol& again = Open("林地");
    EXPECT_EQ(again.Combo6->currentText(), c.shown);
    again.Combo6->setCurrentIndex(c.index);
    again.Command6->click();
    r = MoSymbol().ReadSymbol(SymbolFile("林地"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->StylePolygonFill, c.storedFill);
    EXPECT_EQ(r->StylePolygonOutLine, c.storedOutline);
  }

  mo::Line road;
  road.Parts().Add(Pts({{38500000, 4400000}, {38500100, 4400100}}));
  Layer("道路", mo::moShapeTypeLine, road);
  frmSetKMLSymbol& line = Open("道路");
  EXPECT_FALSE(line.Frame9->isHidden());
  EXPECT_EQ(line.Combo9->currentText(), "1.0");
  line.Combo9->setCurrentText("2.5");
  line.Text8->setText("林道");
  line.Command12->click();
  line.Command6->click();
  r = MoSymbol().ReadSymbol(SymbolFile("道路"));
  ASSERT_TRUE(r);
  EXPECT_DOUBLE_EQ(r->StyleLineWidth, 2.5);
  EXPECT_EQ(r->KMLLayerName, "林道");
  EXPECT_EQ(r->DescriptionTextFields, QStringList({"FeatureID", "名称", "照片"}));

  // Both layers exported: each folder by its name with its own style.
  Export(OutPath("both.kml"));
  const std::vector<ReadLayer> layers = ReadWithLibkml(OutPath("both.kml"));
  ASSERT_EQ(layers.size(), 2u);
  EXPECT_EQ(layers[0].name, "林道");
  EXPECT_EQ(layers[1].name, "林地图层");
}

// Opened for another layer while open: filled for that layer, and "确定"
// writes that layer's file alone; opened again for the same layer, the
// edits stay.
TEST_F(SetKmlSymbol, OpeningForAnotherLayerFillsTheWindowForIt) {
  Layer("井", mo::moShapeTypePoint, mo::Point(38500000, 4400000));
  Layer("林地", mo::moShapeTypePolygon, Box());
  const QByteArray well = ReadBytes(SymbolFile("井"));
  frmSetKMLSymbol& w = Open("井");
  w.Text1->setText("水井");
  EXPECT_EQ(&Open("井"), &w);
  EXPECT_EQ(w.Text1->text(), "水井");
  Open("林地");
  EXPECT_EQ(w.SymbolPath(), SymbolFile("林地"));
  EXPECT_TRUE(w.Frame1->isHidden());
  EXPECT_FALSE(w.Frame7->isHidden());
  w.Text7->setText("林地图层");
  w.Command6->click();
  EXPECT_EQ(ReadBytes(SymbolFile("井")), well);
  const std::optional<ORVEXSymbol> r = MoSymbol().ReadSymbol(SymbolFile("林地"));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->KMLLayerName, "林地图层");
}

}  // namespace
