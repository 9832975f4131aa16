// The attribute editors of one field and of a photo path: the buttons that
// follow the kind of shape, the measures and the four boundaries they put in,
// saving with the field's byte width in the layer's code page, the key and
// register fields of the project layers, and the photo shown, browsed,
// cleared and saved without ever being handed to the shell.

#include <gtest/gtest.h>

#include <functional>

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>
#include <QDir>
#include <QTest>
#include <QTimer>

#include "data/UserContext.h"
#include "foundation/UnsavedEdits.h"
#include "platform/mo/Line.h"
#include "platform/mo/MoRecordset.h"
#include "platform/vb/Interaction.h"
#include "platform/vb/Screen.h"
#include "platform/win/Shell.h"
#include "query/frmInfoEdit.h"
#include "query/frmInfoEditPic.h"
#include "tests/query/AttributeFixture.h"
#include "tests/registry/ProjectFixture.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/GiveUpEdits.h"
#include "tests/support/ScriptedResponder.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using attribute_test::FileText;

// The owner window of an editor: counts the reloads of its attribute list.
class Owner : public QWidget {
  Q_OBJECT
 public:
  Q_INVOKABLE void LoadAttInfo() { ++Reloads; }
  int Reloads = 0;
};

// Dialogs here leave no folder behind for the dialogs of other tests.
class NoFolderMemory : public ctl::StartFolderRule {
 public:
  QString StartFolder() override { return QString(); }
  void Used(const QString&) override {}
};

class Editors : public ::testing::Test {
 protected:
  void SetUp() override {
    mRuleBefore = ctl::SetStartFolderRule(&mRule);
    ASSERT_TRUE(mDir.isValid());
    mFolder = mDir.path() + "/";
    attribute_test::MakePatches(mFolder, QStringLiteral("图斑"));
    mLayer = attribute_test::OpenLayer(mFolder, QStringLiteral("图斑"));
    mOwner.resize(100, 100);
    mOwner.show();
    myUserRole() = QStringLiteral("经办人");
  }
  void TearDown() override {
    testing_support::CloseGivingUpEdits(frmInfoEdit::Instance());
    frmInfoEditPic::Instance()->close();
    ctl::SetStartFolderRule(mRuleBefore);
  }

  // The one-field editor on record `index`, field `field`.
  frmInfoEdit* Edit(int index, const QString& field, const QString& kind = QStringLiteral("面")) {
    frmInfoEdit* w = frmInfoEdit::Instance();
    w->mRs = mLayer.Records();
    w->RsIndex = index;
    w->FieldName = field;
    w->FieldValue = QStringLiteral("旧值");
    w->ShapType = kind;
    w->MapLayer1 = mLayer;
    w->OwnerForm = &mOwner;
    w->ProjectLayers = {};
    w->LoadForm();
    return w;
  }
  frmInfoEditPic* EditPhoto(int index, const QString& value) {
    frmInfoEditPic* w = frmInfoEditPic::Instance();
    w->mRs = mLayer.Records();
    w->RsIndex = index;
    w->FieldName = QStringLiteral("照片");
    w->FieldValue = value;
    w->OwnerForm = &mOwner;
    w->ProjectLayers = {};
    w->LoadForm();
    return w;
  }
  QString WritePicture(const QString& name, int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::green);
    const QString path = mFolder + name;
    EXPECT_TRUE(image.save(path));
    return path;
  }

  NoFolderMemory mRule;
  ctl::StartFolderRule* mRuleBefore = nullptr;
  QTemporaryDir mDir;
  QString mFolder;
  mo::MapLayer mLayer;
  Owner mOwner;
};

TEST_F(Editors, TheCalculationButtonsFollowTheKindOfShape) {
  struct Case {
    const char* kind;
    bool lengthShown, areaShown;
    const char* lengthCaption;
  } cases[] = {{"点", false, false, "长度"}, {"线", true, false, "长度"}, {"面", true, true, "周长"}, {"其它", true, false, "长度"}};
  for (const Case& c : cases) {
    frmInfoEdit* w = Edit(0, QStringLiteral("名称"), QString::fromUtf8(c.kind));
    EXPECT_TRUE(w->isVisible()) << c.kind;
    EXPECT_EQ(w->windowTitle(), QStringLiteral("编辑属性"));
    EXPECT_EQ(w->Label1->text(), QStringLiteral("名称："));
    EXPECT_EQ(w->Text1->text(), QStringLiteral("旧值"));
    EXPECT_EQ(w->Text1->selectedText(), QStringLiteral("旧值"));
    EXPECT_EQ(w->Command2->isVisibleTo(w), c.lengthShown) << c.kind;
    EXPECT_EQ(w->Command2->text(), QString::fromUtf8(c.lengthCaption)) << c.kind;
    EXPECT_EQ(w->Command3->isVisibleTo(w), c.areaShown) << c.kind;
    EXPECT_EQ(w->Command6->isVisibleTo(w), c.areaShown) << c.kind;
    EXPECT_TRUE(w->Command5->isVisibleTo(w));
    EXPECT_TRUE(w->Command7->isVisibleTo(w));
  }
}

TEST_F(Editors, AreaPerimeterAndRestorePutTheirTextsIntoTheValueBox) {
  frmInfoEdit* w = Edit(0, QStringLiteral("名称"));  // 40 x 50
  w->Command3->click();
  EXPECT_EQ(w->Text1->text(), QStringLiteral("2000"));
  w->Command6->click();
  EXPECT_EQ(w->Text1->text(), QStringLiteral("3"));
  w->Command2->click();
  EXPECT_EQ(w->Text1->text(), QStringLiteral("180"));
  w->Command5->click();
  EXPECT_EQ(w->Text1->text(), QStringLiteral("旧值"));
  // A "line" that is a polygon in the layer has no length: said, not crashed.
  w = Edit(0, QStringLiteral("名称"), QStringLiteral("线"));
  w->Command2->click();
  EXPECT_EQ(w->Text1->text(), QStringLiteral("旧值"));
  EXPECT_NE(w->Label2->text(), QStringLiteral("提示："));
}

TEST_F(Editors, FourBoundariesTakeTheFirstExtremeVertexAndWriteLatitudeFirst) {
  using mo::Point;
  // Two vertices on the greatest X (101,41 met first) and on the least Y.
  const mo::Polygon ring(mo::Points{Point(100, 40), Point(100, 41.5), Point(101, 41), Point(101, 40)});
  EXPECT_EQ(frmInfoEdit::SiZhiText(mo::Shape(ring), nullptr),
            QStringLiteral("东至:41°0'00\",101°0'00\"\n南至:40°0'00\",100°0'00\"\n"
                           "西至:40°0'00\",100°0'00\"\n北至:41°30'00\",100°0'00\""));
  // A coordinate of exactly 0 has an empty degree text.
  mo::Line line;
  line.Parts().Add(mo::Points{Point(0, 10), Point(5, 10.25)});
  EXPECT_EQ(frmInfoEdit::SiZhiText(mo::Shape(line), nullptr),
            QStringLiteral("东至:10°15'00\",5°0'00\"\n南至:10°0'00\",\n西至:10°0'00\",\n北至:10°15'00\",5°0'00\""));
  EXPECT_EQ(frmInfoEdit::SiZhiText(mo::Shape(Point(1, 1)), nullptr), QString());

  // 四至 of the record: (40,50) is met first on the east; Y 0 gives "".
  frmInfoEdit* w = Edit(0, QStringLiteral("名称"));
  w->Command7->click();
  EXPECT_TRUE(w->Text1->text().startsWith(QStringLiteral("东至:50°0'00\",40°0'00\"")));
}

TEST_F(Editors, ASaveComparesTheTextsBytesInTheLayersCodePageWithTheFieldWidth) {
  struct Case {
    const char* field;
    const char* typed;
    const char* hint;
    const char* inFile;  // what the .dbf holds afterwards
    bool closed;
  } cases[] = {
      {"名称", "林地一号甲", "提示：保存成功！", "林地一号甲", true},       // 10 GBK bytes: fits
      {"名称", "林地一号甲乙", "提示：保存失败！文字长度超出字段宽度。", "林地一号甲", false},  // 12: refused, kept
      {"数量", "12", "提示：保存成功！", "12", true},
      {"数量", "十二", nullptr, "12", false},                          // not a number: the reason, kept
  };
  for (const Case& c : cases) {
    frmInfoEdit* w = Edit(1, QString::fromUtf8(c.field));
    const int reloads = mOwner.Reloads;
    w->Text1->setText(QString::fromUtf8(c.typed));
    w->Command4->click();
    if (c.hint) EXPECT_EQ(w->Label2->text(), QString::fromUtf8(c.hint)) << c.typed;
    else EXPECT_TRUE(w->Label2->text().startsWith(QStringLiteral("提示：“"))) << w->Label2->text().toStdString();
    EXPECT_EQ(w->isVisible(), !c.closed) << c.typed;
    EXPECT_EQ(mOwner.Reloads, reloads + (c.closed ? 1 : 0)) << c.typed;
    EXPECT_EQ(FileText(mFolder, QStringLiteral("图斑"), 1, c.field), QString::fromUtf8(c.inFile)) << c.typed;
  }
  // With 保存完毕后关闭窗口 clear the editor stays.
  frmInfoEdit* w = Edit(2, QStringLiteral("名称"));
  w->Check1->setChecked(false);
  w->Text1->setText(QStringLiteral("丙"));
  w->Command4->click();
  EXPECT_EQ(w->Label2->text(), QStringLiteral("提示：保存成功！"));
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(FileText(mFolder, QStringLiteral("图斑"), 2, "名称"), QStringLiteral("丙"));
  w->Check1->setChecked(true);
}

// The value opens selected: keys typed into it change the box only. Enter
// (after Delete, Backspace or a typed value) stores nothing and closes
// nothing; only 保存, declared as the window's save and never pressed by
// Enter, writes the value.
TEST_F(Editors, KeysInTheSelectedValueStoreNothingUntilSaveIsPressed) {
  const QString before = FileText(mFolder, QStringLiteral("图斑"), 1, "名称");
  ASSERT_FALSE(before.isEmpty());
  const struct {
    const char* name;
    std::function<void(QLineEdit*)> keys;
  } cases[] = {
      {"Delete, Enter", [](QLineEdit* e) { QTest::keyClick(e, Qt::Key_Delete); }},
      {"Backspace, Enter", [](QLineEdit* e) { QTest::keyClick(e, Qt::Key_Backspace); }},
      {"a typed value, Enter", [](QLineEdit* e) { QTest::keyClicks(e, "xy"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    frmInfoEdit* w = Edit(1, QStringLiteral("名称"));
    ASSERT_EQ(w->Text1->selectedText(), w->FieldValue);
    const int reloads = mOwner.Reloads;
    c.keys(w->Text1);
    QTest::keyClick(w->Text1, Qt::Key_Return);
    QTest::keyClick(w->Text1, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(w->isVisible());
    EXPECT_NE(w->Text1->text(), w->FieldValue);
    EXPECT_EQ(mOwner.Reloads, reloads);
    EXPECT_EQ(FileText(mFolder, QStringLiteral("图斑"), 1, "名称"), before);
    testing_support::CloseGivingUpEdits(w);
  }
  frmInfoEdit* w = Edit(1, QStringLiteral("名称"));
  EXPECT_EQ(vb::DeclaredEffect(w->Command4), vb::Effect::Saves);
  EXPECT_FALSE(w->Command4->isDefault());
  EXPECT_FALSE(w->Command4->autoDefault());
  QTest::keyClick(w->Text1, Qt::Key_Delete);
  w->Command4->click();
  EXPECT_EQ(FileText(mFolder, QStringLiteral("图斑"), 1, "名称"), QString());
}

// The close walk of 编辑属性: a changed value, then each way out asks
// "是否放弃修改？" with 否 as its default; 否 keeps the window and the value,
// 是 lets it go with nothing stored. Unchanged, it goes with no question.
TEST_F(Editors, UnsavedEditsAskOnEveryWayOutOfTheValueEditor) {
  enum class Way { Back, CloseBox, Escape, AltF4, AnotherRecord, MainWindow };
  const struct {
    const char* name;
    Way way;
  } ways[] = {{"返回", Way::Back},   {"close box", Way::CloseBox},
              {"Escape", Way::Escape}, {"Alt+F4", Way::AltF4},
              {"another record", Way::AnotherRecord}, {"the main window's ways out", Way::MainWindow}};
  const QString stored = FileText(mFolder, QStringLiteral("图斑"), 1, "名称");
  for (const auto& c : ways) {
    SCOPED_TRACE(c.name);
    // Leaves the editor; false when the window stays (another record refused).
    const auto leave = [&c, this](frmInfoEdit* w) {
      switch (c.way) {
        case Way::Back: w->Command1->click(); break;
        case Way::CloseBox: w->close(); break;
        case Way::Escape: QTest::keyClick(w->Text1, Qt::Key_Escape); break;
        case Way::AltF4: QTest::keyClick(w->Text1, Qt::Key_F4, Qt::AltModifier); break;
        case Way::AnotherRecord:
          if (w->MayLoadAnother()) Edit(2, QStringLiteral("名称"));
          break;
        case Way::MainWindow: UnsavedEdits::MayLeaveAll(); break;
      }
      QApplication::processEvents();
    };
    frmInfoEdit* w = Edit(1, QStringLiteral("名称"));
    ASSERT_TRUE(w->isVisible());
    w->Text1->setText(QStringLiteral("改了"));
    {
      testing_support::ScriptedResponder no;
      no.Msg(vb::vbNo, UnsavedEdits::Question());
      leave(w);
      ASSERT_EQ(no.Prompts().size(), 1u);
      EXPECT_EQ(vb::DefaultAnswer(no.Prompts()[0].buttons), vb::vbNo);
    }
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->Text1->text(), QStringLiteral("改了"));
    EXPECT_EQ(w->RsIndex, 1);
    {
      testing_support::ScriptedResponder yes;
      yes.Msg(vb::vbYes, UnsavedEdits::Question());
      leave(w);
    }
    if (c.way == Way::AnotherRecord) EXPECT_EQ(w->RsIndex, 2);
    else EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(FileText(mFolder, QStringLiteral("图斑"), 1, "名称"), stored);
    testing_support::CloseGivingUpEdits(w);

    w = Edit(1, QStringLiteral("名称"));
    {
      testing_support::ScriptedResponder none;  // unchanged: no question
      leave(w);
    }
    if (c.way != Way::AnotherRecord) EXPECT_FALSE(w->isVisible());
    testing_support::CloseGivingUpEdits(w);
  }
}

TEST_F(Editors, AUtf8LayerCountsUtf8Bytes) {
  const QString folder = mFolder + "u/";
  QDir().mkpath(folder);
  attribute_test::MakePatches(folder, QStringLiteral("u8"), "UTF-8");
  mLayer = attribute_test::OpenLayer(folder, QStringLiteral("u8"));
  frmInfoEdit* w = Edit(0, QStringLiteral("NAME"));
  w->Text1->setText(QStringLiteral("林地一号"));  // 8 GBK bytes, 12 UTF-8 bytes
  w->Command4->click();
  EXPECT_EQ(w->Label2->text(), QStringLiteral("提示：保存失败！文字长度超出字段宽度。"));
  w->Text1->setText(QStringLiteral("林地一"));  // 9 UTF-8 bytes
  w->Command4->click();
  EXPECT_EQ(w->Label2->text(), QStringLiteral("提示：保存成功！"));
  EXPECT_EQ(FileText(folder, QStringLiteral("u8"), 0, "NAME"), QStringLiteral("林地一"));
}

TEST_F(Editors, ARecordOutOfRangeShowsNothing) {
  for (int index : {-1, 3}) {
    frmInfoEdit* w = Edit(index, QStringLiteral("名称"));
    EXPECT_FALSE(w->isVisible()) << index;
    frmInfoEditPic* p = EditPhoto(index, QString());
    EXPECT_FALSE(p->isVisible()) << index;
  }
}

TEST_F(Editors, PhotoIsFittedIntoTheSquareAndSavedAsItsPath) {
  const QString wide = WritePicture(QStringLiteral("wide.png"), 200, 100);
  const QString square = WritePicture(QStringLiteral("square.png"), 50, 50);
  frmInfoEditPic* w = EditPhoto(0, wide);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), QStringLiteral("编辑照片属性"));
  EXPECT_EQ(w->Label1->text(), QStringLiteral("照片："));
  EXPECT_EQ(w->Image1->size(), QSize(vb::Screen::PxX(6500), vb::Screen::PxY(3250)));
  // The path box takes most of the window's width, so a path can be read.
  EXPECT_GE(w->Text1->width(), w->width() * 3 / 4) << w->Text1->width() << " of " << w->width();
  EXPECT_TRUE(w->Command1->isVisible() && w->Command1->geometry().right() <= w->width());

  testing_support::ScriptedDialogs dialogs;
  dialogs.Open(square);
  w->Command8->click();
  EXPECT_EQ(w->Text1->text(), square);
  EXPECT_EQ(w->Image1->size(), QSize(vb::Screen::PxX(6500), vb::Screen::PxY(6500)));
  ASSERT_EQ(dialogs.Requests().size(), 1u);
  EXPECT_EQ(dialogs.Requests()[0].title, QStringLiteral("选择照片文件"));

  testing_support::ScriptedResponder boxes;
  boxes.Msg(vb::vbOK, QStringLiteral("保存成功！"));
  w->Command4->click();
  EXPECT_TRUE(w->isVisible());  // the photo editor stays open
  EXPECT_EQ(FileText(mFolder, QStringLiteral("图斑"), 0, "照片"), square);
  EXPECT_EQ(mOwner.Reloads, 1);

  // 删除 and save: an empty path.
  boxes.Msg(vb::vbOK, QStringLiteral("保存成功！"));
  w->Command7->click();
  EXPECT_TRUE(w->Text1->text().isEmpty());
  EXPECT_TRUE(w->Image1->pixmap().isNull());
  w->Command4->click();
  EXPECT_EQ(FileText(mFolder, QStringLiteral("图斑"), 0, "照片"), QString());

  // A path longer than the field: refused, the file keeps its value.
  boxes.Msg(vb::vbOK, QStringLiteral("保存失败:照片路径字符串长度超出字段宽度！"));
  w->Text1->setText(QStringLiteral("/很长的文件夹名称/很长的文件夹名称/照片.jpg"));
  w->Command4->click();
  EXPECT_EQ(FileText(mFolder, QStringLiteral("图斑"), 0, "照片"), QString());
}

TEST_F(Editors, AMissingOrForeignPhotoIsSaidAndNeverHandedToTheShell) {
  QList<QUrl> opened;
  const win::ShellHandler before = win::SetShellHandler([&](const QUrl& u) {
    opened << u;
    return true;
  });
  // A script named as the photo: read as a picture only, which it is not.
  const QString script = mFolder + QStringLiteral("run.sh");
  QFile f(script);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("#!/bin/sh\necho x\n");
  f.close();
  f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
  testing_support::ScriptedResponder boxes;
  boxes.Msg(vb::vbOK);
  frmInfoEditPic* w = EditPhoto(0, script);
  EXPECT_TRUE(boxes.PromptTexts().value(0).startsWith(QStringLiteral("错误提示：")));

  // 浏览 cancelled with a missing file in the box: the load error is said.
  testing_support::ScriptedDialogs dialogs;
  dialogs.Cancel(ctl::DialogKind::Open);
  boxes.Msg(vb::vbOK);
  w->Text1->setText(mFolder + QStringLiteral("没有.jpg"));
  w->Command8->click();
  EXPECT_TRUE(boxes.PromptTexts().value(1).startsWith(QStringLiteral("错误提示：")));

  // 恢复 of a missing file restores the text and keeps the picture shown.
  const QString wide = WritePicture(QStringLiteral("wide.png"), 200, 100);
  dialogs.Open(wide);
  w->Command8->click();
  w->FieldValue = mFolder + QStringLiteral("没有.jpg");
  w->Command2->click();
  EXPECT_EQ(w->Text1->text(), w->FieldValue);
  EXPECT_FALSE(w->Image1->pixmap().isNull());
  EXPECT_TRUE(opened.isEmpty());
  win::SetShellHandler(before);
}

// The project layers: the patch key and the fields the register fills are
// not written here, and only a clerk writes at all.
TEST(ProjectLayerEditors, TheKeyFieldIsKeptAndAnUnknownRoleIsRefused) {
  testing_support::ProjectFixture project;
  ASSERT_TRUE(project.Ready());
  ASSERT_TRUE(project.AddPolygonFeature(QStringLiteral("P1"), 0, 0, 40, 50));
  MapWindowLink link;
  link.PolygonLayer = [&] { return &*project.Polygon; };
  link.LineLayer = [&] { return &*project.Line; };
  struct Case {
    const char* role;
    const char* field;
    const char* hint;   // nullptr: saved
    const char* value;  // in the file afterwards
  } cases[] = {
      {"经办人", "图斑编号", "提示：图斑编号是小班的关键字段，不能修改！", "P1"},
      {"访客", "小地名", nullptr, ""},
      {"负责人", "小地名", "提示：保存成功！", "P2"},
      {"经办人", "小地名", "提示：保存成功！", "P2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.role);
    myUserRole() = QString::fromUtf8(c.role);
    frmInfoEdit* w = frmInfoEdit::Instance();
    w->mRs = project.Polygon->Records();
    w->RsIndex = 0;
    w->FieldName = QString::fromUtf8(c.field);
    w->FieldValue = QString();
    w->ShapType = QStringLiteral("面");
    w->MapLayer1 = *project.Polygon;
    w->OwnerForm = nullptr;
    w->ProjectLayers = link;
    w->setModal(false);
    // Without an owner the editor is modal: drive it from inside.
    QTimer::singleShot(0, [w, c] {
      w->Text1->setText(QStringLiteral("P2"));
      w->Command4->click();
      if (c.hint) EXPECT_EQ(w->Label2->text(), QString::fromUtf8(c.hint)) << c.field;
      else EXPECT_NE(w->Label2->text(), QStringLiteral("提示：保存成功！")) << c.role;
      if (w->isVisible()) testing_support::CloseGivingUpEdits(w);
    });
    w->LoadForm();
    EXPECT_EQ(FileText(project.Folder, QStringLiteral("林区"), 0, c.field), QString::fromUtf8(c.value))
        << c.field;
  }
  myUserRole() = QStringLiteral("经办人");
}

}  // namespace

#include "test_frmInfoEdit.moc"
