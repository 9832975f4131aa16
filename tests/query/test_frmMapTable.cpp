// The attribute table: every record of a layer in a grid, linked to the map
// both ways (a row click shows its feature, a Shift+click on the map brings
// the feature's row up), sorted by header clicks, edited through the
// attribute editors and exported to a workbook; a layer of more rows than a
// 16-bit counter holds.

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "data/UserContext.h"
#include "foundation/UserDocuments.h"
#include "platform/mo/CoordSys.h"
#include "platform/mo/FeatureStore.h"
#include "platform/mo/GeoDataset.h"
#include "platform/mo/Map.h"
#include "platform/mo/MoRecordset.h"
#include "platform/office/Workbook.h"
#include "platform/vb/Screen.h"
#include "platform/win/Shell.h"
#include "query/MapTableModel.h"
#include "query/frmInfoEdit.h"
#include "query/frmInfoEditPic.h"
#include "query/frmMapTable.h"
#include "tests/map/core/OpenerFixtures.h"
#include "tests/query/AttributeFixture.h"
#include "tests/support/PopupPick.h"
#include "tests/support/ScriptedResponder.h"
#include "platform/bar/ActiveBar.h"
#include "platform/bar/Band.h"
#include "platform/bar/Tool.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

class AttributeTable : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mDir.isValid());
    mFolder = mDir.path() + "/";
    attribute_test::MakePatches(mFolder, QStringLiteral("图斑"));
    mLayer = attribute_test::OpenLayer(mFolder, QStringLiteral("图斑"));
    mMap = opener_test::ShownMap();
    mMap->Layers().Add(mLayer);
    mMap->SetExtent(mMap->FullExtent());
    mOwner.resize(100, 100);
    mOwner.show();
    myUserRole() = QStringLiteral("经办人");
  }
  void TearDown() override {
    frmInfoEdit::Instance()->close();
    frmInfoEditPic::Instance()->close();
  }

  frmMapTable* Open(const mo::MapLayer& layer) {
    auto* t = new frmMapTable;
    EXPECT_TRUE(t->ShowForm(mMap.get(), layer, &mOwner));
    return t;
  }
  // The pixel of a map point.
  QPoint At(double x, double y) {
    double tx = 0, ty = 0;
    mMap->FromMapPoint(mo::Point(x, y), &tx, &ty);
    return QPoint(qRound(tx / vb::Screen::TwipsPerPixelX()), qRound(ty / vb::Screen::TwipsPerPixelY()));
  }
  void ShiftClickMap(double x, double y) {
    QTest::mouseClick(mMap.get(), Qt::LeftButton, Qt::ShiftModifier, At(x, y));
  }
  // A mouse press and release on grid row `row` (from 1), column `column`.
  static void ClickCell(frmMapTable* t, int row, int column, Qt::MouseButton button = Qt::LeftButton) {
    const QRect cell = t->MSHFlexGrid1->visualRect(t->Model()->index(row - 1, column));
    QTest::mouseClick(t->MSHFlexGrid1->viewport(), button, {}, cell.center());
  }
  // The press and the release apart: the press shows the feature (with a
  // flash) before the release pops the menu up.
  static void PressCell(frmMapTable* t, int row, int column, Qt::MouseButton button) {
    const QRect cell = t->MSHFlexGrid1->visualRect(t->Model()->index(row - 1, column));
    QTest::mousePress(t->MSHFlexGrid1->viewport(), button, {}, cell.center());
  }
  static void ReleaseCell(frmMapTable* t, int row, int column, Qt::MouseButton button) {
    const QRect cell = t->MSHFlexGrid1->visualRect(t->Model()->index(row - 1, column));
    QTest::mouseRelease(t->MSHFlexGrid1->viewport(), button, {}, cell.center());
  }
  static int SelectedFeature(frmMapTable* t) {
    const auto s = t->Selection();
    return s && !s->Eof() ? s->Fields(QStringLiteral("featureid")).Value().toInt() : -1;
  }
  static QStringList Column(frmMapTable* t, int column) {
    QStringList out;
    for (int r = 0; r < t->Model()->rowCount(); ++r) out << t->Model()->Text(r, column);
    return out;
  }

  QTemporaryDir mDir;
  QString mFolder;
  mo::MapLayer mLayer;
  std::unique_ptr<mo::Map> mMap;
  QWidget mOwner;
};

TEST_F(AttributeTable, ShowsEveryRecordWithItsIdAndFieldsUnderACaptionWithTheCount) {
  frmMapTable* t = Open(mLayer);
  EXPECT_TRUE(t->isVisible());
  EXPECT_EQ(t->parentWidget(), &mOwner);
  EXPECT_EQ(t->windowTitle(), QStringLiteral("属性表格[图斑],共3条记录,提示:Shift+点击地图将选择"));
  const MapTableModel* m = t->Model();
  ASSERT_EQ(m->columnCount(), 6);
  EXPECT_EQ((QStringList{m->Header(1), m->Header(2), m->Header(3), m->Header(4), m->Header(5)}),
            (QStringList{"FeatureID", "ID", "名称", "数量", "照片"}));
  EXPECT_TRUE(t->MSHFlexGrid1->isColumnHidden(1));
  EXPECT_EQ(Column(t, 2), (QStringList{"1", "2", "3"}));
  EXPECT_EQ(Column(t, 3), (QStringList{"甲", "b", "C"}));
  EXPECT_EQ(Column(t, 5), (QStringList{"", "", ""}));  // NULL as an empty cell
  t->close();

  // A layer without records: the header row only, the count 0.
  mo::MapLayer empty;
  empty.SetGeoDataset(mo::GeoDataset::FromStore(
      mo::FeatureStore::InMemory(mo::moShapeTypePoint, TableOf({{"NO", mo::moLong, 8}}), {}, {}),
      QStringLiteral("空")));
  empty.SetName(QStringLiteral("空"));
  t = Open(empty);
  EXPECT_EQ(t->windowTitle(), QStringLiteral("属性表格[空],共0条记录,提示:Shift+点击地图将选择"));
  EXPECT_EQ(t->Model()->rowCount(), 0);
  EXPECT_EQ(t->Model()->Header(3), QStringLiteral("NO"));
  t->close();

  // No owner or no map: nothing shown.
  auto* none = new frmMapTable;
  EXPECT_FALSE(none->ShowForm(mMap.get(), mLayer, nullptr));
  auto* noMap = new frmMapTable;
  EXPECT_FALSE(noMap->ShowForm(nullptr, mLayer, &mOwner));
}

TEST_F(AttributeTable, ARowClickShowsItsFeatureAndAShiftClickOnTheMapBringsItsRowUp) {
  frmMapTable* t = Open(mLayer);
  ClickCell(t, 2, 3);
  EXPECT_EQ(SelectedFeature(t), 1);
  EXPECT_EQ(t->HighlightedRow(), 2);

  // Sorted by 名称 (text, any case: b, C, 甲), a pick on the map still finds
  // the row by the record's number.
  t->MSHFlexGrid1->horizontalHeader()->sectionClicked(3);
  EXPECT_EQ(Column(t, 3), (QStringList{"b", "C", "甲"}));
  EXPECT_EQ(t->HighlightedRow(), 0);  // a header click clears the highlight
  ShiftClickMap(20, 25);              // inside 甲
  EXPECT_EQ(SelectedFeature(t), 0);
  EXPECT_EQ(t->HighlightedRow(), 3);
  EXPECT_EQ(t->MSHFlexGrid1->selectionModel()->selectedRows().value(0).row(), 2);

  // A plain click on the map picks nothing; a Shift+click on empty ground
  // clears the feature shown and keeps the highlighted row.
  QTest::mouseClick(mMap.get(), Qt::LeftButton, {}, At(110, 10));
  EXPECT_EQ(SelectedFeature(t), 0);
  ShiftClickMap(80, 40);
  EXPECT_EQ(SelectedFeature(t), -1);
  EXPECT_EQ(t->HighlightedRow(), 3);

  // Two tables select each in its own layer.
  frmMapTable* second = Open(mLayer);
  ShiftClickMap(110, 10);
  EXPECT_EQ(SelectedFeature(t), 1);
  EXPECT_EQ(SelectedFeature(second), 1);
  EXPECT_EQ(second->HighlightedRow(), 2);

  // Closing a table ends its selection.
  QPointer<frmMapTable> gone(t);
  t->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(gone.isNull());
  second->close();
}

TEST_F(AttributeTable, AShiftClickFindsTheFeatureOfALayerInAnotherSystemThanTheMap) {
  // The layer's numbers are Xian 1980 / zone 38 without the zone number
  // (EPSG:2383); the map shows it carried into CGCS2000 zone 38 (EPSG:4526).
  mo::ProjCoordSys xian80, cgcs38;
  ASSERT_TRUE(xian80.SetType(2383));
  ASSERT_TRUE(cgcs38.SetType(4526));
  mLayer.SetCoordinateSystem(xian80);
  mMap->SetCoordinateSystem(cgcs38);
  mMap->SetExtent(mMap->FullExtent());
  frmMapTable* t = Open(mLayer);
  const mo::Shape inB = mo::Transform(xian80, cgcs38, mo::Point(110, 10));
  ASSERT_NE(inB.AsPoint(), nullptr);
  ASSERT_GT(inB.AsPoint()->X(), 38000000) << "the map's numbers";
  ShiftClickMap(inB.AsPoint()->X(), inB.AsPoint()->Y());
  EXPECT_EQ(SelectedFeature(t), 1);
  EXPECT_EQ(t->HighlightedRow(), 2);
  t->close();
  mMap->SetCoordinateSystem(mo::CoordSys());
}

TEST_F(AttributeTable, ADoubleClickZoomsToTheFeature) {
  frmMapTable* t = Open(mLayer);
  const QRect cell = t->MSHFlexGrid1->visualRect(t->Model()->index(2, 3));
  QTest::mouseDClick(t->MSHFlexGrid1->viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_EQ(SelectedFeature(t), 2);
  const mo::Rectangle e = mMap->Extent();
  EXPECT_LT(e.Width(), 100);  // from the whole layer to about the 30 x 10 patch
  EXPECT_TRUE(e.Left() <= 200 && e.Right() >= 230);
  t->close();
}

TEST_F(AttributeTable, HeaderClicksSortNumbersAsNumbersAndReverseOnTheSecondClick) {
  frmMapTable* t = Open(mLayer);
  auto* header = t->MSHFlexGrid1->horizontalHeader();
  // 数量 1, 2, 3 -> ascending, then reversed.
  header->sectionClicked(4);
  EXPECT_EQ(Column(t, 4), (QStringList{"1", "2", "3"}));
  header->sectionClicked(4);
  EXPECT_EQ(Column(t, 4), (QStringList{"3", "2", "1"}));
  // Each column keeps its own state: 名称 starts ascending.
  header->sectionClicked(3);
  EXPECT_EQ(Column(t, 3), (QStringList{"b", "C", "甲"}));
  header->sectionClicked(3);
  EXPECT_EQ(Column(t, 3), (QStringList{"甲", "C", "b"}));
  // The row numbers of load order go with their rows.
  EXPECT_EQ(Column(t, 2), (QStringList{"1", "3", "2"}));
  t->close();
}

TEST(AttributeTableModel, ATextColumnOfNumbersSortsNumerically) {
  // "10" after "9" only when compared as numbers; blanks first.
  const mo::TableDesc table = TableOf({{"NO", mo::moString, 10}});
  std::vector<mo::shp::Geometry> shapes(4);
  std::vector<QVariantList> rows = {{QStringLiteral("10")}, {QStringLiteral("9")}, {QString()}, {QStringLiteral("100")}};
  MapTableModel m(mo::FeatureStore::InMemory(mo::moShapeTypePoint, table, shapes, rows), {0, 1, 2, 3});
  m.SortBy(3);
  EXPECT_EQ((QStringList{m.Text(0, 3), m.Text(1, 3), m.Text(2, 3), m.Text(3, 3)}),
            (QStringList{"", "9", "10", "100"}));
  EXPECT_EQ(m.RowOfFeature(3), 3);
  EXPECT_EQ(m.RowOfFeature(7), -1);
}

TEST(AttributeTableModel, ADateColumnSortsByTime) {
  const mo::TableDesc table = TableOf({{"DAY", mo::moDate, 8}});
  std::vector<mo::shp::Geometry> shapes(4);
  std::vector<QVariantList> rows = {{QDate(2024, 1, 10)}, {QDate(2023, 12, 31)}, {QVariant()}, {QDate(2024, 1, 2)}};
  MapTableModel m(mo::FeatureStore::InMemory(mo::moShapeTypePoint, table, shapes, rows), {0, 1, 2, 3});
  m.SortBy(3);
  EXPECT_EQ((QStringList{m.Text(0, 2), m.Text(1, 2), m.Text(2, 2), m.Text(3, 2)}),
            (QStringList{"3", "2", "4", "1"}));
  m.SortBy(3);
  EXPECT_EQ((QStringList{m.Text(0, 2), m.Text(1, 2), m.Text(2, 2), m.Text(3, 2)}),
            (QStringList{"1", "4", "2", "3"}));
}

TEST_F(AttributeTable, HoldsMoreRowsThanASixteenBitCounter) {
  constexpr int kRows = 40000;
  const mo::TableDesc table = TableOf({{"NO", mo::moLong, 8}});
  std::vector<mo::shp::Geometry> shapes(kRows);
  std::vector<QVariantList> rows;
  for (int i = 0; i < kRows; ++i) rows.push_back({kRows - i});
  mo::MapLayer big;
  big.SetGeoDataset(mo::GeoDataset::FromStore(
      mo::FeatureStore::InMemory(mo::moShapeTypePoint, table, std::move(shapes), std::move(rows)),
      QStringLiteral("大")));
  big.SetName(QStringLiteral("大"));
  frmMapTable* t = Open(big);
  EXPECT_EQ(t->windowTitle(), QStringLiteral("属性表格[大],共40000条记录,提示:Shift+点击地图将选择"));
  EXPECT_EQ(t->Model()->rowCount(), kRows);
  EXPECT_EQ(t->Model()->Text(kRows - 1, 2), QStringLiteral("40000"));
  t->MSHFlexGrid1->horizontalHeader()->sectionClicked(3);
  EXPECT_EQ(t->Model()->Text(0, 3), QStringLiteral("1"));
  EXPECT_EQ(t->Model()->Text(0, 2), QStringLiteral("40000"));
  EXPECT_EQ(t->Model()->RowOfFeature(0), kRows - 1);
  t->close();
}

TEST_F(AttributeTable, TheRightButtonOnAFieldCellEditsItThroughTheEditorAndTheRowFollows) {
  frmMapTable* t = Open(mLayer);
  // Column 2 (ID): no menu; a field cell: 修改.
  ClickCell(t, 1, 2, Qt::RightButton);
  EXPECT_EQ(t->EditCol(), 2);
  QMenu* shown = nullptr;
  bar::Band* popup = t->ActiveBar31->Bands(QStringLiteral("右键菜单"));
  ASSERT_NE(popup, nullptr);
  QAction* edit = popup->Tools(QStringLiteral("修改"))->Actions().first();
  PressCell(t, 2, 3, Qt::RightButton);
  testing_support::PickFromPopupSoon(edit, &shown);
  ReleaseCell(t, 2, 3, Qt::RightButton);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(SelectedFeature(t), 1);
  frmInfoEdit* editor = frmInfoEdit::Instance();
  ASSERT_TRUE(editor->isVisible());
  EXPECT_EQ(editor->FieldName, QStringLiteral("名称"));
  EXPECT_EQ(editor->Text1->text(), QStringLiteral("b"));
  EXPECT_EQ(editor->ShapType, QStringLiteral("面"));
  editor->Text1->setText(QStringLiteral("乙"));
  editor->Command4->click();
  EXPECT_EQ(t->Model()->Text(1, 3), QStringLiteral("乙"));
  EXPECT_EQ(attribute_test::FileText(mFolder, QStringLiteral("图斑"), 1, "名称"), QStringLiteral("乙"));

  // A field with 照片 in its name goes to the photo editor.
  PressCell(t, 3, 5, Qt::RightButton);
  testing_support::PickFromPopupSoon(edit, &shown);
  ReleaseCell(t, 3, 5, Qt::RightButton);
  EXPECT_TRUE(frmInfoEditPic::Instance()->isVisible());
  EXPECT_EQ(frmInfoEditPic::Instance()->FieldName, QStringLiteral("照片"));
  t->close();
}

TEST_F(AttributeTable, TheExportWritesTheGridInItsOrderAndOpensTheWorkbook) {
  QList<QUrl> opened;
  const win::ShellHandler before = win::SetShellHandler([&](const QUrl& u) {
    opened << u;
    return true;
  });
  frmMapTable* t = Open(mLayer);
  t->MSHFlexGrid1->horizontalHeader()->sectionClicked(3);  // b, C, 甲
  t->ActiveBar31->Tools(QStringLiteral("导出到Excel"))->Actions().first()->trigger();
  ASSERT_FALSE(t->LastExport().isEmpty());
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened[0].toLocalFile(), t->LastExport());
  EXPECT_EQ(QFileInfo(t->LastExport()).path(), UserDocumentFolder()) << "kept where the next start leaves it";
  office::Workbook book;
  ASSERT_TRUE(book.Open(t->LastExport()));
  office::Sheet* s = book.SheetAt(1);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ((QStringList{s->Text(1, 1), s->Text(1, 2), s->Text(1, 3), s->Text(1, 4)}),
            (QStringList{"ID", "名称", "数量", "照片"}));
  EXPECT_EQ((QStringList{s->Text(2, 1), s->Text(2, 2), s->Text(3, 2), s->Text(4, 2), s->Text(4, 3)}),
            (QStringList{"2", "b", "C", "甲", "1"}));
  EXPECT_EQ(s->Style(2, 3).numberFormat, QStringLiteral("@"));
  EXPECT_EQ(s->MaxColumn(), 4);  // the hidden FeatureID is not written
  EXPECT_EQ(s->MaxRow(), 4);

  // With no program to take it, the user is told where the workbook is.
  win::SetShellHandler([&](const QUrl&) { return false; });
  const QString first = t->LastExport();
  {
    testing_support::ScriptedResponder told;
    told.Msg(vb::vbOK);
    t->ActiveBar31->Tools(QStringLiteral("导出到Excel"))->Actions().first()->trigger();
    ASSERT_NE(t->LastExport(), first) << "a second file beside the first";
    EXPECT_TRUE(QFileInfo::exists(t->LastExport()));
    ASSERT_EQ(told.Prompts().size(), 1u);
    EXPECT_EQ(told.Prompts()[0].prompt, QStringLiteral("表格已保存为：\n") + QDir::toNativeSeparators(t->LastExport()) +
                                            QStringLiteral("\n没有能打开它的应用程序，请用Excel或WPS打开它。"));
  }
  t->ActiveBar31->Tools(QStringLiteral("返回"))->Actions().first()->trigger();
  EXPECT_FALSE(t->isVisible());
  win::SetShellHandler(before);
}

}  // namespace
