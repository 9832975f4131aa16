// The main map and the trees as the user meets them: the wheel zooms the
// map under the pointer whether or not it has the focus, tree labels are
// shown whole, the scale bar's texts stay inside the map, and a certificate
// printed to its last page leaves the list of 待打印 at once.

#include <algorithm>
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QWheelEvent>

#include "app/frmMain.h"
#include "documents/certificate/frmPrintLQZ.h"
#include "map/core/MoShowControl.h"
#include "map/display/MoScaleBar.h"
#include "platform/bar/ActiveBar.h"
#include "platform/bar/Band.h"
#include "platform/ctl/TreeView.h"
#include "platform/mo/Map.h"
#include "platform/mo/Symbol.h"
#include "platform/vb/App.h"
#include "platform/vb/Printer.h"
#include "platform/vb/Screen.h"
#include "tests/app/ProjectMainWindow.h"
#include "tests/registry/ProjectFixture.h"
#include "tests/support/DeepXml.h"
#include "tests/support/ScriptedResponder.h"

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }
QT_END_NAMESPACE

namespace {

using testing_support::ProjectFixture;
using testing_support::ScriptedResponder;

const QString kVillage = QStringLiteral("9901010101");
// A household name long enough to be cut in a page of the usual width.
const QString kLongName = QStringLiteral("冯家沟村第三村民小组集体林场联户经营体");

// Household H1 with the patch P1 of the certificate Z1, approved and
// waiting to be printed; household H2 with the long name and the patch P2
// of the issued certificate Z2.
class MainMapAndTrees : public ProjectMainWindow {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ProjectMainWindow::SetUp());
    ASSERT_TRUE(ProjectFixture::AddVillage(kVillage, QStringLiteral("一村"), QStringLiteral("甲镇")));
    ASSERT_TRUE(ProjectFixture::AddHousehold(QStringLiteral("H1"), kVillage, QStringLiteral("张三")));
    ASSERT_TRUE(ProjectFixture::AddHousehold(QStringLiteral("H2"), kVillage, kLongName));
    ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral(
        "insert into 林权证 (编号,状态,林权证字号,经办人,经办人日期,负责人,负责人日期) values "
        "('Z1','待打印','2025_11','王经办','2025-03-07','李负责','2025-04-19'),"
        "('Z2','正常','2025_12','王经办','2025-03-07','李负责','2025-04-19')")));
    const struct {
      const char *household, *patch, *certificate;
      double x;
    } patches[] = {{"H1", "P1", "Z1", 0}, {"H2", "P2", "Z2", 200}};
    int number = 0;
    for (const auto& p : patches) {
      ASSERT_TRUE(ProjectFixture::Exec(
          QStringLiteral("insert into 图斑 (编号,图斑类型,嘎查村编号,小班号,面积,林地权属,林木权属) "
                         "values ('%1','面','%2',1,12.5,'集体','个人')")
              .arg(QString::fromUtf8(p.patch), kVillage)));
      ASSERT_TRUE(ProjectFixture::Link(QString::fromUtf8(p.household), QString::fromUtf8(p.patch),
                                       ++number, QString::fromUtf8(p.certificate)));
      ASSERT_TRUE(project->AddPolygonFeature(QString::fromUtf8(p.patch), p.x, 0, 100, 100));
    }
    ASSERT_TRUE(mOut.isValid());
    ASSERT_NO_FATAL_FAILURE(OpenMain(-100, -100, 400, 200));
  }
  void TearDown() override {
    if (frmPrintLQZ* w = frmPrintLQZ::Existing()) delete w;
    vb::Printer().SetOutputFileName(QString());
    ProjectMainWindow::TearDown();
  }
  void SetPage(const char* page) {
    bar::Band* nav = main->ActiveBar31->Bands(QStringLiteral("导航栏"));
    nav->SetCurrentPage(nav->ChildBands(QString::fromUtf8(page)));
    Settle();
  }
  static QStringList Tags(ctl::TreeView* tree) {
    QStringList tags;
    for (int i = 1; i <= tree->Nodes().Count(); ++i)
      if (tree->Nodes().Item(i).Image() == 12) tags << tree->Nodes().Item(i).Tag().toString();
    return tags;
  }
  // One wheel notch over the map at the pixel `at`, the pointer moved there
  // first, as the user turns the wheel.
  void WheelAt(const QPoint& at, int delta) {
    QTest::mouseMove(&Map(), at);
    Settle();
    const QPointF global = Map().mapToGlobal(QPointF(at));
    QWheelEvent wheel(QPointF(at), global, QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&Map(), &wheel);
    Settle();
  }

  QTemporaryDir mOut;
};

// The pointer over the map is enough: the household tree keeps the focus
// and the wheel still zooms the map about the point under the pointer,
// which stays under it; turned back, the map shows its scale again.
TEST_F(MainMapAndTrees, TheWheelZoomsTheMapUnderThePointerWithoutTheFocus) {
  main->activateWindow();
  main->TreeView1->View()->setFocus();
  Settle();
  ASSERT_FALSE(Map().hasFocus());
  const int scale = main->MoShowControl1->CurrentScale();
  const double width = Map().Extent().Width();
  const QPoint at = Pixel(50, 50);
  double tx = 0, ty = 0;
  const mo::Point before(50, 50);

  WheelAt(at, -120);
  EXPECT_LT(main->MoShowControl1->CurrentScale(), scale);
  EXPECT_NEAR(Map().Extent().Width(), width * 0.8, width * 0.01);
  Map().FromMapPoint(before, &tx, &ty);
  EXPECT_NEAR(tx / vb::Screen::TwipsPerPixelX(), at.x(), 2);
  EXPECT_NEAR(ty / vb::Screen::TwipsPerPixelY(), at.y(), 2);
  EXPECT_FALSE(Map().hasFocus());

  WheelAt(at, 120);
  EXPECT_NEAR(Map().Extent().Width(), width, width * 0.01);

  // Out of the map again, the wheel is the tree's: the map stays.
  QTest::mouseMove(main->TreeView1->View()->viewport(), QPoint(5, 5));
  Settle();
  const double kept = Map().Extent().Width();
  QWheelEvent wheel(QPointF(at), Map().mapToGlobal(QPointF(at)), QPoint(), QPoint(0, -120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(main->TreeView1->View()->viewport(), &wheel);
  Settle();
  EXPECT_DOUBLE_EQ(Map().Extent().Width(), kept);
}

// Every label of the household tree and of a certificate tree is shown
// whole in its page, though the longest is wider than the page: the tree
// scrolls sideways instead of cutting it.
TEST_F(MainMapAndTrees, TreeLabelsAreShownWholeInTheirPage) {
  for (const char* page : {"林户列表", "正常"}) {
    SCOPED_TRACE(page);
    SetPage(page);
    ctl::TreeView* tree = main->TreeOfPage(frmMain::TreePageNumber(QString::fromUtf8(page)));
    for (int i = 1; i <= tree->Nodes().Count(); ++i) tree->Nodes().Item(i).EnsureVisible();
    Settle();
    QTreeView* view = tree->View();
    view->scrollToTop();
    Settle();
    int rows = 0, widest = 0;
    for (QModelIndex index = view->indexAt(QPoint(1, 1)); index.isValid();
         index = view->indexBelow(index)) {
      ++rows;
      QStyleOptionViewItem option;
      option.initFrom(view);
      option.font = view->font();
      option.decorationSize = view->iconSize();
      const QRect shown = view->visualRect(index);
      const int needed = view->itemDelegate()->sizeHint(option, index).width();
      widest = std::max(widest, shown.left() + needed);
      EXPECT_GE(shown.width(), needed) << index.data().toString().toStdString();
    }
    EXPECT_EQ(rows, tree->Nodes().Count());
    ASSERT_GT(widest, view->viewport()->width()) << "the page is wide enough for every label";
    EXPECT_GT(view->horizontalScrollBar()->maximum(), 0);
  }
}

// The scale bar at the bottom right keeps all its texts inside the map,
// the last number under the bar's end included, at every zoom; its bar
// still reads as a bar of whole segments.
TEST_F(MainMapAndTrees, TheScaleBarsTextsStayInsideTheMap) {
  MoScaleBar* bar = main->ScaleBar();
  ASSERT_TRUE(bar);
  const double widthTwips = Map().WidthTwips();
  for (double width : {480.0, 5003.0, 12345.0, 60000.0, 250000.0, 7.5}) {
    SCOPED_TRACE(width);
    Map().SetExtent(mo::Rectangle(0, width, width, 0));
    Map().TrackingLayer().Refresh(true);
    Settle();
    Map().grab();
    int texts = 0;
    std::vector<std::pair<double, double>> numbers;  // left and right of each number
    for (const MoScaleBar::Drawn& d : bar->LastDrawing()) {
      if (d.text.isEmpty()) continue;
      ++texts;
      double x = 0, y = 0;
      Map().FromMapPoint(d.anchor, &x, &y);
      const QFont font = d.text.startsWith(QStringLiteral("比例尺")) ? bar->Settings().TextFont
                                                                   : mo::TextSymbol().Font();
      const double half = QFontMetricsF(font).horizontalAdvance(d.text) * vb::Screen::TwipsPerPixelX() / 2;
      // The unit label stands at the bar's left end, left-aligned or centred.
      EXPECT_LE(x + half, widthTwips) << d.text.toStdString();
      EXPECT_GE(x - half, 0) << d.text.toStdString();
      bool isNumber = false;
      d.text.toDouble(&isNumber);
      if (isNumber) numbers.emplace_back(x - half, x + half);
    }
    EXPECT_GE(texts, 3);
    // The numbers under the bar never run into each other.
    std::sort(numbers.begin(), numbers.end());
    for (size_t i = 1; i < numbers.size(); ++i)
      EXPECT_LT(numbers[i - 1].second, numbers[i].first) << i;
  }
}

// 打印林权证 on the certificate of 待打印, printed page by page to the last:
// the certificate leaves the tree of 待打印 and is listed under 正常 at once.
TEST_F(MainMapAndTrees, APrintedCertificateMovesFrom待打印To正常AtOnce) {
  SetPage("待打印");
  ASSERT_EQ(Tags(main->TreeView4), QStringList{"Z1"});
  ASSERT_EQ(Tags(main->TreeView5), QStringList{"Z2"});
  const ctl::Node node = main->TreeView4->Nodes().ItemsByTag(QStringLiteral("Z1")).front();
  node.EnsureVisible();
  main->TreeView4->SetSelectedItem(node);
  main->RunCommand(QStringLiteral("打印林权证"));
  frmPrintLQZ* w = frmPrintLQZ::Existing();
  ASSERT_TRUE(w);
  ASSERT_TRUE(w->isVisible());
  w->Text1->setText(QStringLiteral("0000012345"));
  // A one-patch booklet: pages 6 and 1.
  const auto print = [&](int page) {
    w->Command4->click();
    for (int i = 1; i < page; ++i) w->Command3->click();
    vb::Printer().SetOutputFileName(mOut.filePath(QStringLiteral("page%1.pdf").arg(page)));
    ScriptedResponder answers;
    answers.Msg(vb::vbYes, QStringLiteral("是否打印成功？"));
    w->Command2->click();
  };
  print(6);
  EXPECT_EQ(Tags(main->TreeView4), QStringList{"Z1"}) << "a page is left to print";
  print(1);
  EXPECT_EQ(ProjectFixture::Scalar(QStringLiteral("select 状态 from 林权证 where 编号='Z1'")),
            QStringLiteral("正常"));
  EXPECT_TRUE(Tags(main->TreeView4).isEmpty());
  EXPECT_EQ(Tags(main->TreeView5), (QStringList{"Z1", "Z2"}));

  // Voided and to be printed again: back under 待打印.
  w->Command6->click();
  EXPECT_EQ(Tags(main->TreeView4), QStringList{"Z1"});
  EXPECT_EQ(Tags(main->TreeView5), QStringList{"Z2"});
}

}  // namespace

namespace {

// The main window on settings and symbol files of 1.4 MB with 200,000 nested
// elements each, which kept its start and the project's opening busy for
// minutes: each file is told once and its defaults are used. The program
// folder's own files come back afterwards.
class DeepSettingsFiles : public ProjectMainWindow {
 protected:
  void TearDown() override {
    ProjectMainWindow::TearDown();
    for (const auto& [path, bytes] : mKept) {
      QFile f(path);
      if (f.open(QIODevice::WriteOnly)) f.write(bytes);
      QFile::remove(path + QStringLiteral(".bad"));
    }
  }
  void Replace(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) mKept.emplace_back(path, f.readAll());
    f.close();
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
  }
  std::vector<std::pair<QString, QByteArray>> mKept;
};

TEST_F(DeepSettingsFiles, TheStartAndTheOpeningTellEachFileAndGoOnWithTheDefaults) {
  const QString model = vb::App::Path() + QStringLiteral("/Model/");
  ASSERT_NO_FATAL_FAILURE(Replace(model + "ScaleBarSymbol.XML", testing_support::NestedXml("ScaleBarSymbol", 200000)));
  ASSERT_NO_FATAL_FAILURE(Replace(model + "CompassSymbol.XML", testing_support::NestedXml("CompassSymbol", 200000)));
  const QString symbols = project->Folder + QStringLiteral("林区.xml");
  QFile::remove(symbols);
  {
    QFile f(symbols);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(testing_support::NestedXml("ORVEX", 200000));
  }
  testing_support::ScriptedResponder boxes;
  for (int i = 0; i < 3; ++i) boxes.Msg(vb::vbOK);
  ASSERT_NO_FATAL_FAILURE(OpenMain(-100, -100, 400, 200));
  ASSERT_EQ(boxes.Prompts().size(), 3u);
  const QStringList files{"ScaleBarSymbol.XML", "CompassSymbol.XML", "林区.xml"};
  for (int i = 0; i < 3; ++i) {
    const QString said = boxes.Prompts()[size_t(i)].prompt;
    EXPECT_TRUE(said.contains(files[i] + QStringLiteral("”大于1 MB")) && said.contains(QStringLiteral("没有读取")))
        << said.toStdString();
  }
  EXPECT_FALSE(main->ScaleBar()->Settings().ShowText) << "the scale bar's zero values";
  EXPECT_EQ(main->ProjectMapLayerPolygon->Symbol().SymbolType(), mo::moFillSymbol);
  EXPECT_TRUE(QFile::exists(symbols + QStringLiteral(".bad")));
}

}  // namespace
