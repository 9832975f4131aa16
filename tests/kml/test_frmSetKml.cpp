// The export dialog 生成KML文件: what the export puts into it, what each
// button puts back into the export, and the export it leads to; and the
// small text helpers of the writer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

#include "kml/frmSetKml.h"
#include "tests/kml/KmlFixture.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ScriptedResponder.h"

namespace {

using namespace kmltest;
using testing_support::ScriptedDialogs;
using testing_support::ScriptedResponder;

// Runs `act` on the export dialog once it is up as the modal window; a
// dialog still open after five seconds is closed, so a test never hangs.
void OnDialog(QObject* owner, std::function<void(frmSetKml*)> act) {
  auto* poll = new QTimer(owner);
  poll->setInterval(5);
  QObject::connect(poll, &QTimer::timeout, owner, [poll, act] {
    auto* d = qobject_cast<frmSetKml*>(QApplication::activeModalWidget());
    if (!d || !d->isVisible()) return;
    poll->stop();
    poll->deleteLater();
    act(d);
  });
  poll->start();
  QTimer::singleShot(5000, owner, [] {
    if (auto* d = qobject_cast<frmSetKml*>(QApplication::activeModalWidget())) d->done(0);
  });
}

class SetKml : public KmlFixture {
 protected:
  void SetUp() override {
    KmlFixture::SetUp();
    MakeLayer("点", mo::moShapeTypePoint, {{"名称", mo::moString, 20}}, {{mo::Point(1, 1), {}}}, mo::CoordSys());
  }
  QObject mOwner;
};

// An export without a path asks first: the dialog shows the name and the
// copying it was given and an empty path; 确定 exports with what the user
// put in, as typed.
TEST_F(SetKml, AnExportWithoutAPathAsksAndWritesWhatTheUserChose) {
  InstallSymbols();
  bool seen = false;
  OnDialog(&mOwner, [&](frmSetKml* d) {
    seen = true;
    EXPECT_EQ(d->windowTitle(), "生成KML文件");
    EXPECT_TRUE(d->isModal());
    EXPECT_FALSE(d->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(d->windowFlags() & Qt::WindowMinMaxButtonsHint);
    EXPECT_EQ(d->Text1->text(), "Tarvokin");
    EXPECT_EQ(d->Text2->text(), "");
    EXPECT_FALSE(d->Check1->isChecked());
    EXPECT_EQ(d->MoKml1, &kml);
    d->Text1->setText(QStringLiteral(" 林场 "));
    d->Text2->setText(OutPath("forest.kml"));
    d->Check1->setChecked(true);
    d->Command3->click();
  });
  ScriptedResponder answers;
  answers.Msg(vb::vbOK, QStringLiteral("KML文件已保存到：\n") + OutPath("forest.kml"));
  kml.Export1(map.get(), QStringLiteral("Tarvokin"), QString(), false);
  EXPECT_TRUE(seen);
  EXPECT_EQ(kml.ProjectName, " 林场 ");
  EXPECT_EQ(kml.SavePath, OutPath("forest.kml"));
  EXPECT_TRUE(kml.CopyPicture);
  EXPECT_EQ(At(Document(OutPath("forest.kml")).documentElement(), "Document/name"), " 林场 ");
  EXPECT_EQ(FilesBelow(OutPath("forest_Files")), QStringList({"man.png"}));
}

// 返回, and Esc alike, empty the name and the path and keep the copying;
// nothing is written.
TEST_F(SetKml, ReturnWritesNothing) {
  for (bool escape : {false, true}) {
    SCOPED_TRACE(escape ? "Esc" : "返回");
    OnDialog(&mOwner, [escape, this](frmSetKml* d) {
      EXPECT_TRUE(d->Check1->isChecked());
      d->Text2->setText(OutPath("forest.kml"));
      if (escape)
        QTest::keyClick(d, Qt::Key_Escape);
      else
        d->Command2->click();
    });
    kml.Export1(map.get(), QStringLiteral("Tarvokin"), QString(), true);
    EXPECT_EQ(kml.SavePath, "");
    EXPECT_EQ(kml.ProjectName, "");
    EXPECT_TRUE(kml.CopyPicture);
    EXPECT_EQ(FilesBelow(mOut), QStringList());
  }
}

// 确定 with a blank name or path does nothing and leaves the dialog open.
TEST_F(SetKml, ConfirmNeedsANameAndAPath) {
  frmSetKml d;
  d.MoKml1 = &kml;
  kml.SavePath = QStringLiteral("before");
  d.show();
  const struct {
    const char* name;
    const char* path;
  } cases[] = {{"", "/tmp/a.kml"}, {"  ", "/tmp/a.kml"}, {"名称", ""}, {"名称", " "}};
  for (const auto& c : cases) {
    d.Text1->setText(QString::fromUtf8(c.name));
    d.Text2->setText(QString::fromUtf8(c.path));
    d.Command3->click();
    EXPECT_TRUE(d.isVisible()) << c.name << "|" << c.path;
    EXPECT_EQ(kml.SavePath, "before");
  }
}

// 浏览 asks for a KML file and takes the answer; a cancel changes nothing.
TEST_F(SetKml, BrowseTakesTheChosenFile) {
  frmSetKml d;
  d.Text2->setText(QStringLiteral("/old.kml"));
  ScriptedDialogs dialogs;
  dialogs.Save(QStringLiteral("/data/林场.kml")).Cancel(ctl::DialogKind::Save);
  d.Command1->click();
  EXPECT_EQ(d.Text2->text(), "/data/林场.kml");
  d.Command1->click();
  EXPECT_EQ(d.Text2->text(), "/data/林场.kml");
  ASSERT_EQ(dialogs.Requests().size(), 2u);
  EXPECT_EQ(dialogs.Requests()[0].title, "请选择保存文件的位置");
  EXPECT_EQ(dialogs.Requests()[0].filter, "KML文件(*.kml)|*.kml");
  EXPECT_EQ(dialogs.Requests()[0].fileName, "");
  EXPECT_EQ(dialogs.Requests()[0].initDir, "");
}

// 系统目录 puts a file of the program's KML folder, made when missing, into
// the path; an existing file is replaced only when the user says so, and no
// answer changes nothing.
TEST_F(SetKml, SystemFolderNamesAFileOfTheKmlFolder) {
  const QString folder = vb::App::Path() + QStringLiteral("/KML");
  QDir(folder).removeRecursively();
  const QString path = folder + QStringLiteral("/林场.kml");
  const QString question = QStringLiteral("文件[") + path + QStringLiteral("]已经存在,是否替换？");
  frmSetKml d;
  d.Text1->setText(QStringLiteral("  Tarvokin "));
  {
    ScriptedResponder answers;
    answers.CancelInput(QStringLiteral("请输入文件名"));
    d.Text2->setText(QStringLiteral("/old.kml"));
    d.Command4->click();
    EXPECT_EQ(d.Text2->text(), "/old.kml");
    answers.Input(QStringLiteral("林场"), QStringLiteral("请输入文件名"));
    d.Command4->click();
    EXPECT_EQ(d.Text2->text(), path);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    ASSERT_EQ(answers.Prompts().size(), 2u);
    EXPECT_EQ(answers.Prompts()[1].title, "输入");
  }
  QFile existing(path);
  ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
  existing.close();
  for (int answer : {int(vb::vbNo), int(vb::vbYes)}) {
    ScriptedResponder answers;
    answers.Input(QStringLiteral("林场")).Msg(answer, question);
    d.Text2->setText(QStringLiteral("/old.kml"));
    d.Command4->click();
    EXPECT_EQ(d.Text2->text(), answer == vb::vbYes ? path : QString());
    ASSERT_EQ(answers.Prompts().size(), 2u);
    EXPECT_EQ(answers.Prompts()[1].title, "选择");
    EXPECT_EQ(answers.Prompts()[1].buttons & 7, int(vb::vbYesNo));
  }
}

TEST(KmlTexts, ColoursWordsPaddingAndPaths) {
  const struct {
    int value;
    const char* text;
  } colours[] = {{255, "FF0000FF"}, {16711680, "FFFF0000"}, {0, "FF000000"}, {65535, "FF00FFFF"},
                 {int(0x80000005), "FF800000"}, {-1, "FFFFFFFF"}, {0xABCDEF, "FFABCDEF"}};
  for (const auto& c : colours) EXPECT_EQ(MoKml::KmlColor(c.value), c.text) << c.value;

  const struct {
    const char* name;
    const char* word;
  } words[] = {{"红色", "red"}, {"绿色", "green"}, {"蓝色", "blue"}, {"黄色", "yellow"}, {"黑色", "black"},
               {"白色", "white"}, {"紫色", "blue"}, {"红色 ", "blue"}, {"", "blue"}};
  for (const auto& w : words) EXPECT_EQ(MoKml::DescriptionColorWord(QString::fromUtf8(w.name)), w.word) << w.name;

  EXPECT_EQ(MoKml::PadZero("FF", 6), "0000FF");
  EXPECT_EQ(MoKml::PadZero("1234567", 6), "123456");
  EXPECT_EQ(MoKml::PadZero("", 2), "00");

  const struct {
    const char* path;
    const char* file;
    const char* name;
    const char* folder;
  } paths[] = {
      {"/data/out/forest.kml", "forest.kml", "forest", "/data/out/"},
      {"/data/out/a.b.kml", "a.b.kml", "a.b", "/data/out/"},
      {"/data/out.d/plain", "plain", "plain", "/data/out.d/"},
      {"D:\\out\\forest.kml", "forest.kml", "forest", "D:\\out\\"},
      {"D:\\out/mixed\\林场.kml", "林场.kml", "林场", "D:\\out/mixed\\"},
      {"forest.kml", "forest.kml", "forest", ""},
      {"", "", "", ""},
  };
  for (const auto& p : paths) {
    const QString path = QString::fromUtf8(p.path);
    EXPECT_EQ(MoKml::FileNameOfPath(path), QString::fromUtf8(p.file)) << p.path;
    EXPECT_EQ(MoKml::NameOfPath(path), QString::fromUtf8(p.name)) << p.path;
    EXPECT_EQ(MoKml::FolderOfPath(path), QString::fromUtf8(p.folder)) << p.path;
  }
}

}  // namespace
