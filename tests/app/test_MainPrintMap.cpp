// 打印地图: the map output window on the main map, opened afresh on every
// use of the command; its picture mode writes the main map, and says nothing
// of a printer (none is needed for a picture).

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include "app/frmMain.h"
#include "output/frmPrintMap.h"
#include "platform/bar/ActiveBar.h"
#include "platform/bar/Band.h"
#include "platform/bar/Tool.h"
#include "platform/ctl/SSTab.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/support/ScriptedResponder.h"

namespace {

using namespace main_window_test;

class MainPrintMap : public MainWindowFixture {};

TEST_F(MainPrintMap, TheCommandOpensTheOutputWindowOnTheMainMap) {
  Load();
  Context(kClerk);
  const QString db = CopyTemplates(mWork.filePath(QStringLiteral("p")));
  main->OpenProjectFile(db, false, false);
  bar::Tool* tool = main->ActiveBar31->Bands(QStringLiteral("输出"))->Tools(QStringLiteral("打印地图"));
  ASSERT_TRUE(tool);

  for (const char* name : {"a.svg", "b.svg"}) {
    SCOPED_TRACE(name);
    const QString path = mWork.filePath(QString::fromUtf8(name));
    testing_support::ScriptedResponder answers;
    answers.Msg(vb::vbOK, QStringLiteral("图片已保存到：\n") + path);
    bool seen = false;
    OnModal(main.get(), QStringLiteral("frmPrintMap"), [&](QWidget* w) {
      auto* d = static_cast<frmPrintMap*>(w);
      seen = true;
      EXPECT_EQ(d->myMap, main->Map1());
      EXPECT_EQ(d->SSTab1->Caption(), QStringLiteral("普通打印"));
      EXPECT_TRUE(d->Text1->text().isEmpty()) << "every opening starts afresh";
      d->SSTab1->SetTab(2);
      d->Text1->setText(path);
      d->Combo1->setCurrentIndex(0);
      d->Command1->click();
      d->Command2->click();
    });
    main->ActiveBar31_ToolClick(tool);
    EXPECT_TRUE(seen);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("<svg"));
  }
}

}  // namespace
