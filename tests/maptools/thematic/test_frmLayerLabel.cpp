// The layer labels window "图层标注": its layer and field lists, labels put on
// a layer through a label placer (level text, with the height box) or a
// label renderer (rotated text), labels taken off again (a thematic map
// going with them), the font box, the window's one instance, and labelled
// features drawn, compared with a reference picture.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include "maptools/thematic/LabelControls.h"
#include "maptools/thematic/MoLayerLabel.h"
#include "maptools/thematic/frmLayerLabel.h"
#include "platform/mo/ImageLayer.h"
#include "platform/mo/Map.h"
#include "platform/mo/MoRecordset.h"
#include "tests/maptools/furniture/SquareLayer.h"
#include "tests/support/ReferenceImage.h"
#include "tests/support/ScriptedDialogs.h"

using testing_support::ScriptedDialogs;

namespace {

// The directory macro has to be a string literal, because it is joined to the path at compile
// time.
const QString kReferences = QStringLiteral(TARVOKIN_TEST_DATA_DIR "/maptools/thematic");

mo::Symbol Fill(int color) {
  mo::Symbol s;
  s.SetSymbolType(mo::moFillSymbol);
  s.SetColor(color);
  s.SetOutlineColor(0x336633);
  return s;
}

// The polygon layer `name` of the patches, each with its text in 备注.
mo::MapLayer NamedPatches(const QString& folder, const QString& name,
                          const std::vector<std::pair<mo::Shape, QString>>& patches, const mo::Symbol& symbol) {
  std::vector<mo::Shape> shapes;
  for (const auto& patch : patches) shapes.push_back(patch.first);
  mo::MapLayer layer = PolygonLayer(folder, name, shapes, symbol);
  auto rs = layer.Records();
  EXPECT_TRUE(rs);
  // EXPECT only records the failure and ASSERT cannot be used in a function that returns a value,
  // so a layer without records goes back here with no texts written.
  if (!rs) return layer;
  // The records are walked in step with the patches. A text reaches its own shape only as long as
  // the layer keeps the shapes in the order they were passed.
  for (const auto& patch : patches) {
    rs->Edit();
    rs->Fields(QStringLiteral("备注")).SetValue(patch.second);
    EXPECT_TRUE(rs->Update());
    rs->MoveNext();
  }
  EXPECT_TRUE(rs->StopEditing());
  return layer;
}

// A form and a map of 240 × 160 pixels with the layers 影像 (an image, index
// 0), 林带 (1, one named patch) and 林区 (2, three), showing 0 .. 240 by 0 .. 160.
class LayerLabelsWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // Set before any window is shown, so that the labels window gets this form as its parent.
    frmLayerLabel::SetMainWindow(&form);
    map = new mo::Map(&form);
    // A layer added later goes in front at index 0, so the layers are added in reverse: 林区 first
    // ends at index 2, 林带 at 1 and the image at 0. The tests use these indexes as literals.
    ASSERT_TRUE(map->Layers().Add(NamedPatches(dir.path(), QStringLiteral("林区"),
                                               {{Box(10, 90, 110, 150), QStringLiteral("甲")},
                                                {Box(130, 90, 230, 150), QStringLiteral("乙")},
                                                {Box(10, 10, 110, 70), QStringLiteral("丙")}},
                                               Fill(0xCCEECC))));
    ASSERT_TRUE(map->Layers().Add(NamedPatches(dir.path(), QStringLiteral("林带"),
                                               {{Box(130, 10, 230, 70), QStringLiteral("丁")}}, Fill(0xEECCCC))));
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    ASSERT_TRUE(picture.save(dir.filePath(QStringLiteral("影像.png"))));
    QFile world(dir.filePath(QStringLiteral("影像.pgw")));
    ASSERT_TRUE(world.open(QIODevice::WriteOnly));
    // A world file gives the pixel size and the centre of the upper left pixel. With pixels of 1 ×
    // 1 and that centre at 500.5, 499.5, the 4 × 4 picture covers x 500 to 504 and y 496 to 500,
    // so it never shows in the view of 240 × 160.
    world.write("1\n0\n0\n-1\n500.5\n499.5\n");  // far off the view
    // Closed before the image layer is opened, so that the georeference is on disk when it is
    // read.
    world.close();
    mo::ImageLayer image;
    ASSERT_TRUE(image.SetFile(dir.filePath(QStringLiteral("影像.png")))) << image.LastError().toStdString();
    image.SetName(QStringLiteral("影像"));
    ASSERT_TRUE(map->Layers().Add(image));
    form.resize(260, 180);
    map->setGeometry(10, 10, 240, 160);
    map->SetBackColor(0xFFFFFF);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // The arguments run left, top, right, bottom. The extent has the same shape as the control,
    // which makes one map unit one pixel.
    map->SetExtent(mo::Rectangle(0, 160, 240, 0));
  }
  void TearDown() override {
    if (frmLayerLabel* w = frmLayerLabel::Existing()) w->close();
    // No event loop runs between tests, so the deletion that closing the window posts has to be
    // delivered by hand. Otherwise the old instance could still exist when the next test asks for
    // one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    frmLayerLabel::SetMainWindow(nullptr);
  }
  frmLayerLabel& Shown() {
    MoLayerLabel().Show(map);
    frmLayerLabel* w = frmLayerLabel::Existing();
    EXPECT_TRUE(w);
    return *w;
  }
  // The layer chosen as the user chooses it.
  static void Choose(QComboBox* combo, int index) {
    combo->setCurrentIndex(index);
    // Setting the index in code does not emit activated, which Qt keeps for a choice made by the
    // user, so it is emitted here. It also fires when the index stays the same, which lets a test
    // choose the same layer again.
    Q_EMIT combo->activated(index);
  }
  static QStringList Items(const QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
    return items;
  }
  // The feature layer at the index (a copy shares the map's layer).
  mo::MapLayer Features(int index) {
    const mo::Layer layer = map->Layers().Item(index);
    EXPECT_TRUE(layer.AsMapLayer());
    // An image layer has no feature layer behind it: index 0 fails the check and gives an empty
    // layer, so callers pass 1 or 2.
    return layer.AsMapLayer() ? *layer.AsMapLayer() : mo::MapLayer();
  }
  QImage Picture() {
    const QString path = dir.filePath(QStringLiteral("shot.png"));
    EXPECT_TRUE(map->ExportMap(mo::moExportPNG, path, 1.0));
    return QImage(path).convertToFormat(QImage::Format_RGB32);
  }

  QTemporaryDir dir;
  QWidget form;
  // Owned by the form as its Qt child, so it is not deleted here. Members are destroyed in reverse
  // order, so the form and its map go before the folder with the layer files.
  mo::Map* map = nullptr;
};

}  // namespace

TEST_F(LayerLabelsWindow, ShowNeedsLayersAndTheWindowListsThemWithNoneChosen) {
  mo::Map empty;
  MoLayerLabel().Show(&empty);
  EXPECT_EQ(frmLayerLabel::Existing(), nullptr);

  frmLayerLabel& w = Shown();
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(w.windowTitle(), QStringLiteral("图层标注"));
  EXPECT_EQ(w.parentWidget(), &form) << "owned by the main window";
  EXPECT_EQ(Items(w.Combo1), (QStringList{"影像", "林带", "林区"}));
  EXPECT_EQ(w.Combo1->currentIndex(), -1);
  EXPECT_EQ(w.Combo2->count(), 0);
  EXPECT_EQ(w.Text2->text(), QStringLiteral("-1"));
  EXPECT_TRUE(w.Option2->isChecked());
  // The font box is not typed into: the focus moves on to the rotation bar.
  QApplication::setActiveWindow(&w);
  // A widget has the focus only in the active window, hence the activation just before.
  w.Text1->setFocus();
  EXPECT_TRUE(w.HScroll1->hasFocus());

  Choose(w.Combo1, 2);
  EXPECT_EQ(Items(w.Combo2), (QStringList{"不标注", "备注"}));
  EXPECT_EQ(w.Combo2->currentIndex(), 0);
  // An image layer offers "不标注" alone, not chosen: 标注 changes nothing.
  Choose(w.Combo1, 0);
  EXPECT_EQ(Items(w.Combo2), (QStringList{"不标注"}));
  EXPECT_EQ(w.Combo2->currentIndex(), -1);
  // Clicked once with no field chosen and once with 不标注 chosen; neither may fail on a layer that
  // cannot carry labels.
  w.Command1->click();
  Choose(w.Combo2, 0);
  w.Command1->click();
  EXPECT_FALSE(Features(2).Renderer());
}

TEST_F(LayerLabelsWindow, LevelTextGoesThroughALabelPlacerAndRotatedTextThroughALabelRenderer) {
  frmLayerLabel& w = Shown();
  struct Case {
    int rotation;
    const char* height;
    bool placer;
    double heightSet;  // 0: none
  };
  // The rotation alone decides the kind: 0 gives a placer, 90 and 270 a renderer. A height that is
  // no number leaves the symbol's height at 0.
  const Case cases[] = {
      {0, "12", true, 12},
      {0, "12.5", true, 12},  // halves to even
      {0, "高", true, 0},
      {90, "12", false, 0},   // the height box is not used
      {270, "-1", false, 0},
  };
  QFont font(QStringLiteral("Noto Sans CJK SC"));
  font.setPointSize(11);
  font.setItalic(true);
  w.Text1->SetBoxFont(font);
  w.Text1->SetForeColor(0x0000FF);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rotation);
    SCOPED_TRACE(c.height);
    Choose(w.Combo1, 2);
    Choose(w.Combo2, 1);
    // Rotation and height are set after the layer is chosen, because choosing a layer that already
    // has labels loads their settings into the window. From the second case on, the layer still
    // has the labels of the case before.
    w.HScroll1->setValue(c.rotation);
    w.Text2->setText(QString::fromUtf8(c.height));
    w.Command1->click();
    const mo::RendererPtr r = Features(2).Renderer();
    if (c.placer) {
      // The cast gives null for the other kind of renderer, so it checks which kind was made as
      // well as giving access to it.
      const auto placer = std::dynamic_pointer_cast<mo::LabelPlacer>(r);
      ASSERT_TRUE(placer);
      EXPECT_EQ(placer->Field(), QStringLiteral("备注"));
      EXPECT_TRUE(placer->AllowDuplicates());
      EXPECT_EQ(placer->DefaultSymbol().Height(), c.heightSet);
      EXPECT_EQ(placer->DefaultSymbol().Rotation(), 0);
      EXPECT_EQ(placer->DefaultSymbol().Color(), 0x0000FF);
      EXPECT_EQ(placer->DefaultSymbol().Font().family(), QStringLiteral("Noto Sans CJK SC"));
      EXPECT_TRUE(placer->DefaultSymbol().Font().italic());
    } else {
      const auto labels = std::dynamic_pointer_cast<mo::LabelRenderer>(r);
      ASSERT_TRUE(labels);
      EXPECT_EQ(labels->Field(), QStringLiteral("备注"));
      EXPECT_TRUE(labels->AllowDuplicates());
      EXPECT_EQ(labels->Symbol(0).Height(), c.heightSet);
      EXPECT_EQ(labels->Symbol(0).Rotation(), c.rotation);
      EXPECT_EQ(labels->Symbol(0).Font().pointSizeF(), 11);
    }
  }
}

TEST_F(LayerLabelsWindow, LabelsReplaceAThematicMapAndBothWaysOfClearingTakeEveryRendererOff) {
  auto theme = std::make_shared<mo::ValueMapRenderer>();
  theme->SetField(QStringLiteral("备注"));
  // Put on the layer before the window opens, so the window meets a renderer it did not make.
  Features(2).SetRenderer(theme);
  frmLayerLabel& w = Shown();
  Choose(w.Combo1, 2);
  EXPECT_EQ(w.Text1->text(), QStringLiteral("宋体")) << "a thematic renderer gives no font";
  Choose(w.Combo2, 1);
  w.HScroll1->setValue(45);
  w.Command1->click();
  ASSERT_TRUE(std::dynamic_pointer_cast<mo::LabelRenderer>(Features(2).Renderer()));

  // Chosen again: the labels' font, colour and rotation, the field "不标注".
  w.HScroll1->setValue(0);
  // Font and rotation are moved away from the labels' values and another layer is chosen in
  // between, so that 宋体 and 45 below can only have been read back from the layer.
  w.Text1->SetBoxFont(QFont(QStringLiteral("仿宋")));
  Choose(w.Combo1, 1);
  Choose(w.Combo1, 2);
  EXPECT_EQ(w.Combo2->currentText(), QStringLiteral("不标注"));
  EXPECT_EQ(w.Text1->text(), QStringLiteral("宋体"));
  EXPECT_EQ(w.HScroll1->value(), 45);
  EXPECT_TRUE(w.Option2->isChecked());
  // Choosing the layer again has put the field back to 不标注, so this click removes labels instead
  // of renewing them.
  w.Command1->click();
  EXPECT_FALSE(Features(2).Renderer()) << "标注 with 不标注 takes the labels off";

  // 清除: a thematic map on one layer and labels on another both go.
  Features(1).SetRenderer(std::make_shared<mo::ClassBreaksRenderer>());
  Choose(w.Combo1, 2);
  Choose(w.Combo2, 1);
  w.Command1->click();
  ASSERT_TRUE(Features(2).Renderer());
  // The layer chosen is 林区, yet 林带 must lose its renderer too: this button works on the whole map,
  // not on the choice.
  w.Command3->click();
  EXPECT_FALSE(Features(1).Renderer());
  EXPECT_FALSE(Features(2).Renderer());
}

TEST_F(LayerLabelsWindow, AFontChosenOrCancelledResetsTheHeightBox) {
  frmLayerLabel& w = Shown();
  w.Text1->SetBoxFont(QFont(QStringLiteral("宋体"), 11));
  w.Text2->setText(QStringLiteral("30"));
  {
    // Kept in its own block so that this script has ended before the next one is set up.
    ScriptedDialogs dialogs;
    dialogs.Cancel(ctl::DialogKind::Font);
    QTest::mouseDClick(w.Text1, Qt::LeftButton);
  }
  EXPECT_EQ(w.Text2->text(), QStringLiteral("-1"));
  // Changed again, so that the second reset is proved by itself and is not left over from the
  // cancelled dialog.
  w.Text2->setText(QStringLiteral("30"));
  ScriptedDialogs dialogs;
  dialogs.Font(QStringLiteral("黑体"), 16, true, false, false, false, 0x00FF00);
  QTest::mouseDClick(w.Text1, Qt::LeftButton);
  EXPECT_EQ(w.Text1->text(), QStringLiteral("黑体"));
  EXPECT_EQ(w.Text1->ForeColor(), 0x00FF00);
  EXPECT_EQ(w.Text2->text(), QStringLiteral("-1"));

  w.Option1->click();
  EXPECT_EQ(w.HScroll1->value(), 270);
  w.Option2->click();
  EXPECT_EQ(w.HScroll1->value(), 0);
  // Pressing, moving and releasing the slider imitates a drag, with the signals a plain setValue
  // does not send. The 20 matches neither the 270 of Option1 nor the 0 of Option2, so Option3
  // becomes checked.
  w.HScroll1->setSliderDown(true);
  w.HScroll1->setSliderPosition(20);
  w.HScroll1->setSliderDown(false);
  EXPECT_TRUE(w.Option3->isChecked());
}

TEST_F(LayerLabelsWindow, TheWindowIsOneInstanceLoadedAnewAfterItCloses) {
  frmLayerLabel& w = Shown();
  // A choice that a freshly loaded window would not have, which shows below whether the second
  // call loaded it again.
  Choose(w.Combo1, 1);
  MoLayerLabel().Show(map);
  EXPECT_EQ(frmLayerLabel::Existing(), &w);
  EXPECT_EQ(w.Combo1->currentIndex(), 1) << "shown again unchanged";

  w.Command2->click();  // 返回
  // The closed window is destroyed here, so w must not be used from this point on.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(frmLayerLabel::Existing(), nullptr);
  frmLayerLabel& again = Shown();
  EXPECT_EQ(again.Combo1->currentIndex(), -1);

  // For another map the window is loaded for that map.
  mo::Map other;
  ASSERT_TRUE(other.Layers().Add(PolygonLayer(dir.path(), QStringLiteral("其它"), {Box(0, 0, 1, 1)}, Fill(0))));
  MoLayerLabel().Show(&other);
  // Fetched anew, because the window opened for the first map may be gone and its reference is no
  // longer to be used.
  frmLayerLabel* forOther = frmLayerLabel::Existing();
  ASSERT_TRUE(forOther);
  EXPECT_EQ(forOther->myMap, &other);
  EXPECT_EQ(Items(forOther->Combo1), (QStringList{"其它"}));
  // Closed while its map still exists: the window holds a plain pointer to a local of this test.
  forOther->close();
}

TEST_F(LayerLabelsWindow, LabelledFeaturesAreDrawnByTheMap) {
  frmLayerLabel& w = Shown();
  QFont font(QStringLiteral("Noto Sans CJK SC"));
  font.setPointSize(14);
  font.setBold(true);
  w.Text1->SetBoxFont(font);
  w.Text1->SetForeColor(0x0000C0);
  Choose(w.Combo1, 2);
  Choose(w.Combo2, 1);
  // The rotation is still 0, so these labels come from a placer. Those of 林带 below come from a
  // renderer, and one picture covers both ways of drawing.
  w.Command1->click();  // level names on 林区
  Choose(w.Combo1, 1);
  Choose(w.Combo2, 1);
  // Changed only after the 林区 labels are applied, so the two layers are labelled in different
  // colours.
  w.Text1->SetForeColor(0x800000);
  w.HScroll1->setValue(90);
  w.Command1->click();  // names of 林带 turned a quarter
  EXPECT_TRUE(MatchesReferenceIn(kReferences, Picture(), QStringLiteral("marks-layer-labels"), 48, 120));
}
