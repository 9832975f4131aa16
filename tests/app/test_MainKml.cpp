// 导出三维数据: the main map exported as KML through the export dialog,
// which opens with the product's name, an empty path and no copying, on
// every use of the command.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDomDocument>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include "app/frmMain.h"
#include "kml/frmSetKml.h"
#include "platform/bar/ActiveBar.h"
#include "platform/bar/Band.h"
#include "platform/bar/Tool.h"
#include "tests/app/MainWindowFixture.h"

namespace {

using namespace main_window_test;

class MainKml : public MainWindowFixture {};

TEST_F(MainKml, TheCommandExportsTheMainMapThroughTheDialog) {
  Load();
  Context(kClerk);
  const QString db = CopyTemplates(mWork.filePath(QStringLiteral("p")));
  main->OpenProjectFile(db, false, false);
  ASSERT_EQ(Layers(), (QStringList{"林带", "林区", "注册旗县"}));
  bar::Tool* tool = main->ActiveBar31->Bands(QStringLiteral("输出"))->Tools(QStringLiteral("导出三维数据"));
  ASSERT_TRUE(tool);

  for (const char* name : {"a.kml", "b.kml"}) {
    SCOPED_TRACE(name);
    const QString path = mWork.filePath(QString::fromUtf8(name));
    bool seen = false;
    OnModal(main.get(), QStringLiteral("frmSetKml"), [&](QWidget* w) {
      auto* d = static_cast<frmSetKml*>(w);
      seen = true;
      EXPECT_EQ(d->Text1->text(), "Tarvokin");
      EXPECT_EQ(d->Text2->text(), "");
      EXPECT_FALSE(d->Check1->isChecked());
      d->Text2->setText(path);
      d->Command3->click();
    });
    main->ActiveBar31_ToolClick(tool);
    EXPECT_TRUE(seen);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(&file));
    int folders = 0;
    for (QDomElement f = doc.documentElement().firstChildElement("Document").firstChildElement("Folder");
         !f.isNull(); f = f.nextSiblingElement("Folder"))
      ++folders;
    EXPECT_EQ(folders, 3);
  }
}

}  // namespace
