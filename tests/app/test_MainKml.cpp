// 导出三维数据: the main map exported as KML through the export dialog,
// which opens with the project's name, an empty path and no copying, on
// every use of the command. KML阅读器 over the main map, and the style
// dialog's "KML样式" opening the KML style window.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QDomDocument>
#include <QFileInfo>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include "app/frmMain.h"
#include "kml/frmKMLReader.h"
#include "kml/frmSetKMLSymbol.h"
#include "kml/frmSetKml.h"
#include "map/display/MoSymbol.h"
#include "map/display/frmLegend.h"
#include "map/display/frmSetMOSymbol.h"
#include "platform/bar/ActiveBar.h"
#include "platform/ctl/ListView.h"
#include "platform/bar/Band.h"
#include "platform/bar/Tool.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ScriptedResponder.h"

namespace {

using namespace main_window_test;

class MainKml : public MainWindowFixture {};

// The dialog proposes the open project's name, as the document's name and,
// in 浏览, as the file's name in the project's folder; the user is told
// where the file went.
TEST_F(MainKml, TheCommandExportsTheMainMapThroughTheDialog) {
  Load();
  Context(kClerk);
  const QString db = CopyTemplates(mWork.filePath(QStringLiteral("林场一")));
  main->OpenProjectFile(db, false, false);
  ASSERT_EQ(Layers(), (QStringList{"林带", "林区", "注册旗县"}));
  bar::Tool* tool = main->ActiveBar31->Bands(QStringLiteral("输出"))->Tools(QStringLiteral("导出三维数据"));
  ASSERT_TRUE(tool);

  for (bool browse : {true, false}) {
    SCOPED_TRACE(browse ? "浏览" : "typed");
    const QString path = mWork.filePath(browse ? QStringLiteral("林场一/林场一.kml") : QStringLiteral("b.kml"));
    testing_support::ScriptedDialogs dialogs;
    if (browse) dialogs.Save(path);
    testing_support::ScriptedResponder answers;
    answers.Msg(vb::vbOK, QStringLiteral("KML文件已保存到：\n") + path);
    bool seen = false;
    OnModal(main.get(), QStringLiteral("frmSetKml"), [&](QWidget* w) {
      auto* d = static_cast<frmSetKml*>(w);
      seen = true;
      EXPECT_EQ(d->Text1->text(), QStringLiteral("林场一"));
      EXPECT_EQ(d->Text2->text(), "");
      EXPECT_FALSE(d->Check1->isChecked());
      if (browse)
        d->Command1->click();
      else
        d->Text2->setText(path);
      d->Command3->click();
    });
    main->ActiveBar31_ToolClick(tool);
    EXPECT_TRUE(seen);
    if (browse) {
      ASSERT_EQ(dialogs.Requests().size(), 1u);
      EXPECT_EQ(dialogs.Requests()[0].fileName, QStringLiteral("林场一.kml"));
      EXPECT_EQ(dialogs.Requests()[0].initDir, mWork.filePath(QStringLiteral("林场一")));
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(&file));
    const QDomElement document = doc.documentElement().firstChildElement("Document");
    EXPECT_EQ(document.firstChildElement("name").text(), QStringLiteral("林场一"));
    int folders = 0;
    for (QDomElement f = document.firstChildElement("Folder"); !f.isNull(); f = f.nextSiblingElement("Folder"))
      ++folders;
    EXPECT_EQ(folders, 3);
  }

  // A file that cannot be written says so: in a folder that is not there,
  // or where a folder of that name stands in the way.
  const QString taken = mWork.filePath(QStringLiteral("taken.kml"));
  ASSERT_TRUE(QDir().mkpath(taken));
  for (const QString& nowhere : {mWork.filePath(QStringLiteral("no/such/x.kml")), taken}) {
    SCOPED_TRACE(nowhere.toStdString());
    testing_support::ScriptedResponder answers;
    answers.Msg(vb::vbOK, QStringLiteral("KML文件“%1”不能写入。").arg(nowhere));
    OnModal(main.get(), QStringLiteral("frmSetKml"), [&](QWidget* w) {
      auto* d = static_cast<frmSetKml*>(w);
      d->Text2->setText(nowhere);
      d->Command3->click();
    });
    main->ActiveBar31_ToolClick(tool);
    EXPECT_FALSE(QFileInfo(nowhere).isFile());
  }
  EXPECT_TRUE(QFileInfo(taken).isDir());

  // Without a project the product's name is proposed.
  main->CloseProject();
  OnModal(main.get(), QStringLiteral("frmSetKml"), [&](QWidget* w) {
    auto* d = static_cast<frmSetKml*>(w);
    EXPECT_EQ(d->Text1->text(), QStringLiteral("Tarvokin"));
    d->Command2->click();
  });
  main->ActiveBar31_ToolClick(tool);
}

// KML阅读器 shows the one reader window over the main map, owned by the
// main window; its rows stay while it stays open.
TEST_F(MainKml, TheReaderCommandShowsTheReaderOverTheMainMap) {
  Load();
  Context(kClerk);
  bar::Tool* tool = main->ActiveBar31->Bands(QStringLiteral("工具"))->Tools(QStringLiteral("KML阅读器"));
  ASSERT_TRUE(tool);
  main->ActiveBar31_ToolClick(tool);
  auto* reader = main->findChild<frmKMLReader*>();
  ASSERT_TRUE(reader);
  EXPECT_TRUE(reader->isVisible());
  EXPECT_EQ(reader->Map1, main->Map1());
  const QString kml = mWork.filePath(QStringLiteral("p.kml"));
  QFile f(kml);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("<kml><Document><Placemark><Point><coordinates>114,30</coordinates></Point></Placemark></Document></kml>");
  f.close();
  reader->LoadKmlFile(kml);
  main->ActiveBar31_ToolClick(tool);
  EXPECT_EQ(main->findChildren<frmKMLReader*>().size(), 1);
  EXPECT_EQ(reader->ListView1->ListItems().Count(), 1);
  reader->Unload();
}

// The style dialog's KML button opens the KML style window of the layer
// whose symbol file it names.
TEST_F(MainKml, TheStyleDialogsKmlButtonOpensTheKmlStyleWindow) {
  Load();
  Context(kClerk);
  const QString db = CopyTemplates(mWork.filePath(QStringLiteral("林场一")));
  main->OpenProjectFile(db, false, false);
  const QString symbols = mWork.filePath(QStringLiteral("林场一/林区.xml"));
  ASSERT_TRUE(QFileInfo::exists(symbols));
  std::optional<mo::MapLayer> layer = frmSetMOSymbol::OpenShapeLayer(mWork.filePath(QStringLiteral("林场一/林区.shp")));
  ASSERT_TRUE(layer);
  mo::Symbol* symbol = nullptr;
  frmSetMOSymbol& style = myfrmSetMOSymbol();
  style.ShowForm(nullptr, main->Map1(), &*layer, symbol);
  ASSERT_TRUE(style.Command3->isEnabled());
  style.Command3->click();
  frmSetKMLSymbol& kml = frmSetKMLSymbol::Instance();
  EXPECT_TRUE(kml.isVisible());
  EXPECT_EQ(kml.SymbolPath(), symbols);
  EXPECT_FALSE(kml.Frame7->isHidden());  // 林区 is a polygon layer
  kml.Command5->click();
  style.close();
}

// The style dialog, opened by a double click in the layer list, names the
// layer standard that the layer satisfies in its caption, and 确定 keeps that
// name as the symbol file's LayerName; a layer of no standard reads and
// keeps "未知图层".
TEST_F(MainKml, TheStyleDialogNamesTheLayersStandard) {
  Load();
  Context(kClerk);
  const QString folder = mWork.filePath(QStringLiteral("林场一"));
  const QString db = CopyTemplates(folder);
  main->OpenProjectFile(db, false, false);
  opener_test::MakeShapefile(folder + QStringLiteral("/"), QStringLiteral("样点"), mo::moShapeTypePoint);
  ASSERT_TRUE(Map().Layers().Add(opener_test::LayerOf(folder + QStringLiteral("/"), QStringLiteral("样点"))));
  struct Case {
    const char* layer;
    const char* caption;
    const char* layerName;  // in the symbol file after 确定
  };
  const Case cases[] = {
      {"林区", "样式设置(图层标准:林相图层)", "林相图层"},
      {"林带", "样式设置(图层标准:林相图层)", "林相图层"},
      {"样点", "样式设置(图层标准:未知图层)", "未知图层"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layer);
    int row = -1;
    for (int i = 0; i < Map().Layers().Count(); ++i)
      if (Map().Layers().Item(i).Name() == QString::fromUtf8(c.layer)) row = i;
    ASSERT_GE(row, 0);
    main->frmLegend1()->Legend1_LayerDblClick(row);
    frmSetMOSymbol& style = myfrmSetMOSymbol();
    ASSERT_TRUE(style.isVisible());
    EXPECT_EQ(style.windowTitle(), QString::fromUtf8(c.caption));
    style.Command2->click();
    const std::optional<ORVEXSymbol> saved =
        MoSymbol().ReadSymbol(folder + QStringLiteral("/") + QString::fromUtf8(c.layer) + QStringLiteral(".xml"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->LayerName, QString::fromUtf8(c.layerName));
  }
}

}  // namespace
