// The attachments window driven as a clerk and a head would use it, on a
// project made in code: pictures are filed with a household in the format
// they came in, shown again, written out unchanged, renamed and deleted;
// a head only looks; a second opening never files into the first household.

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QInputMethodEvent>
#include <QBuffer>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include "data/UserContext.h"
#include "foundation/VBNormal.h"
#include "foundation/UnsavedEdits.h"
#include "registry/frmMHFJ.h"
#include "tests/registry/ProjectFixture.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/GiveUpEdits.h"
#include "tests/support/ScriptedResponder.h"

using testing_support::ProjectFixture;
using testing_support::ScriptedDialogs;
using testing_support::ScriptedResponder;

namespace {

const QString kHousehold = QStringLiteral("户'甲\"1");
const QString kOther = QStringLiteral("户'乙2");

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class frmMHFJWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(project.Ready());
    ASSERT_TRUE(files.isValid());
    mRole = myUserRole();
    myUserRole() = QStringLiteral("经办人");
    ASSERT_TRUE(ProjectFixture::AddHousehold(kHousehold, QStringLiteral("1501020101"), QStringLiteral("张三")));
    ASSERT_TRUE(ProjectFixture::AddHousehold(kOther, QStringLiteral("1501020101"), QStringLiteral("李四")));
    png = Picture(QStringLiteral("身份证.png"), "PNG", Qt::blue);
    jpg = Picture(QStringLiteral("照片.JPG"), "JPEG", Qt::darkGreen);
  }
  void TearDown() override {
    testing_support::CloseGivingUpEdits(frmMHFJ::Instance());
    myUserRole() = mRole;
  }

  // A small picture file of the given format with a cross on it.
  QString Picture(const QString& name, const char* format, Qt::GlobalColor color) {
    QImage image(120, 90, QImage::Format_RGB32);
    image.fill(color);
    for (int i = 0; i < 90; ++i) image.setPixel(i, i, qRgb(255, 255, 0));
    const QString path = files.path() + QLatin1Char('/') + name;
    EXPECT_TRUE(image.save(path, format));
    return path;
  }

  static frmMHFJ& Window() { return *frmMHFJ::Instance(); }
  static void ClickRow(int row) {
    QTreeView* view = Window().ListView1->View();
    Window().ListView1->Refresh();
    const QRect r = view->visualRect(view->model()->index(row - 1, 1));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
  }
  static QStringList Names() {
    QStringList out;
    for (int i = 1; i <= Window().ListView1->ListItems().Count(); ++i)
      out << Window().ListView1->CellText(i, 0);
    return out;
  }
  static QByteArray StoredBytes(const QString& id) {
    ado::Recordset rs;
    if (!myDbProject().Query(QStringLiteral("select 文件 from 附件 where 编号=?"), QVariantList{id}, rs, false) ||
        rs.Eof())
      return QByteArray();
    return rs.Fields(0).Value().toByteArray();
  }
  static QString Cell(const QString& column, const QString& id) {
    ado::Recordset rs;
    if (!myDbProject().Query(QStringLiteral("select %1 from 附件 where 编号=?").arg(column), QVariantList{id},
                             rs, false) ||
        rs.Eof())
      return QStringLiteral("<none>");
    return myVBNormal().FieldValue(rs.Fields(0));
  }
  // Chinese text arrives from the input method as committed strings.
  static void Type(QWidget* box, const QString& text) {
    for (const QChar ch : text) {
      QInputMethodEvent event;
      event.setCommitString(QString(ch));
      QApplication::sendEvent(box, &event);
    }
  }
  // Browses `file`, types `type` into the type box and saves.
  void Add(ScriptedDialogs& dialogs, const QString& file, const QString& type) {
    dialogs.Open(file);
    QTest::mouseClick(Window().cmdBrowse, Qt::LeftButton);
    Window().cboType->lineEdit()->clear();
    Type(Window().cboType->lineEdit(), type);
    QTest::mouseClick(Window().cmdSave, Qt::LeftButton);
    EXPECT_EQ(Window().lblStatus->text(), QStringLiteral("提示:保存成功！"));
  }

  ProjectFixture project;
  QTemporaryDir files;
  QString png, jpg;

 private:
  QString mRole;
};

TEST_F(frmMHFJWindow, ClerkFilesPicturesInTheirOwnFormatAndWritesThemOutUnchanged) {
  ScriptedDialogs dialogs;
  ScriptedResponder responder;
  frmMHFJ::ShowFor(nullptr, kHousehold);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window()));
  EXPECT_EQ(Window().lblStatus->text(), QStringLiteral("提示:-"));

  Add(dialogs, png, QStringLiteral("身份证"));
  EXPECT_EQ(Window().txtName->text(), QStringLiteral("身份证"));  // typing copies the type
  const QString pngId = Window().CurrentID();
  // Picking from the list leaves the name alone.
  dialogs.Open(jpg);
  QTest::mouseClick(Window().cmdBrowse, Qt::LeftButton);
  EXPECT_TRUE(Window().CurrentID().isEmpty());
  EXPECT_FALSE(Window().cmdDelete->isEnabled());
  Window().cboType->setCurrentIndex(Window().cboType->findText(QStringLiteral("户主照片")));
  EXPECT_EQ(Window().txtName->text(), QStringLiteral("身份证"));
  Window().txtName->setText(QStringLiteral("张三'照片"));
  QTest::mouseClick(Window().cmdSave, Qt::LeftButton);
  const QString jpgId = Window().CurrentID();
  ASSERT_NE(jpgId, pngId);

  // Stored as the files' own bytes, under the household, by 类型.
  EXPECT_EQ(StoredBytes(pngId), ReadAll(png));
  EXPECT_EQ(StoredBytes(jpgId), ReadAll(jpg));
  EXPECT_EQ(Cell(QStringLiteral("扩展名"), pngId), QStringLiteral("png"));
  EXPECT_EQ(Cell(QStringLiteral("扩展名"), jpgId), QStringLiteral("JPG"));
  EXPECT_EQ(Cell(QStringLiteral("林户编号"), jpgId), kHousehold);
  ado::Recordset uploaded;
  ASSERT_TRUE(myDbProject().Query(QStringLiteral("select 上传时间 from 附件 where 编号=?"), QVariantList{pngId},
                                  uploaded, false));
  EXPECT_EQ(uploaded.Fields(0).Value().toDate(), QDate::currentDate());
  EXPECT_EQ(Names(), (QStringList{QStringLiteral("张三'照片"), QStringLiteral("身份证")}));

  // Selecting the PNG row shows its picture and fills the boxes.
  ClickRow(2);
  EXPECT_EQ(Window().CurrentID(), pngId);
  EXPECT_EQ(Window().CurrentExpand(), QStringLiteral("png"));
  EXPECT_EQ(Window().cboType->currentText(), QStringLiteral("身份证"));
  ASSERT_FALSE(Window().Image1->pixmap().isNull());
  EXPECT_EQ(Window().Image1->pixmap().toImage().pixelColor(60, 20), QColor(Qt::blue));
  EXPECT_TRUE(Window().ListView1->ListItems().Item(2).Checked());
  EXPECT_FALSE(Window().ListView1->ListItems().Item(1).Checked());

  const QString shotDir = QDir::currentPath() + QStringLiteral("/screenshots");
  QDir().mkpath(shotDir);
  EXPECT_TRUE(Window().grab().save(shotDir + QStringLiteral("/frmMHFJ.png")));

  // Written out byte for byte, offered under its own extension.
  const QString out = files.path() + QStringLiteral("/out.png");
  dialogs.Save(out);
  QTest::mouseClick(Window().cmdSaveAs, Qt::LeftButton);
  EXPECT_EQ(dialogs.Requests().back().title, QStringLiteral("请选择保存文件的位置"));
  EXPECT_EQ(dialogs.Requests().back().filter, QStringLiteral("图片(*.png)|*.png"));
  EXPECT_EQ(ReadAll(out), ReadAll(png));

  // A rename updates the row in place: picture, day and household stay.
  const QString day = Cell(QStringLiteral("上传时间"), pngId);
  Window().txtName->setText(QStringLiteral("新名"));
  QTest::mouseClick(Window().cmdSave, Qt::LeftButton);
  EXPECT_EQ(Window().CurrentID(), pngId);
  EXPECT_EQ(Cell(QStringLiteral("名称"), pngId), QStringLiteral("新名"));
  EXPECT_EQ(Cell(QStringLiteral("上传时间"), pngId), day);
  EXPECT_EQ(Cell(QStringLiteral("林户编号"), pngId), kHousehold);
  EXPECT_EQ(StoredBytes(pngId), ReadAll(png));

  // Delete asks, then removes only the selected row.
  ClickRow(1);
  ASSERT_EQ(Window().CurrentID(), jpgId);
  responder.Msg(vb::vbYes, QStringLiteral("确定要删除吗？"));
  QTest::mouseClick(Window().cmdDelete, Qt::LeftButton);
  EXPECT_EQ(ProjectFixture::Scalar(QStringLiteral("select count(*) from 附件")), QStringLiteral("1"));
  EXPECT_EQ(Cell(QStringLiteral("编号"), jpgId), QStringLiteral("<none>"));
  EXPECT_TRUE(Window().CurrentID().isEmpty());
  EXPECT_TRUE(Window().Image1->pixmap().isNull());
  EXPECT_EQ(Names(), QStringList{QStringLiteral("新名")});
  // With nothing selected delete asks nothing.
  QTest::mouseClick(Window().cmdDelete, Qt::LeftButton);
  EXPECT_EQ(responder.Prompts().size(), 1u);
}

TEST_F(frmMHFJWindow, AFileThatIsNoPictureStoresNothing) {
  ScriptedDialogs dialogs;
  frmMHFJ::ShowFor(nullptr, kHousehold);
  const QString text = files.path() + QStringLiteral("/说明.JPG");
  QFile f(text);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("not a picture");
  f.close();
  dialogs.Open(text);
  QTest::mouseClick(Window().cmdBrowse, Qt::LeftButton);
  EXPECT_TRUE(Window().Image1->pixmap().isNull());
  EXPECT_TRUE(Window().CurrentExpand().isEmpty());
  // Saving a typed type adds a row without a picture.
  Window().cboType->setEditText(QStringLiteral("草原证"));
  QTest::mouseClick(Window().cmdSave, Qt::LeftButton);
  EXPECT_EQ(Window().lblStatus->text(), QStringLiteral("提示:保存成功！"));
  EXPECT_TRUE(StoredBytes(Window().CurrentID()).isEmpty());
  // A save without a type is refused in the status line.
  frmMHFJ::ShowFor(nullptr, kHousehold);
  QTest::mouseClick(Window().cmdSave, Qt::LeftButton);
  EXPECT_EQ(Window().lblStatus->text(), QStringLiteral("提示:请选择附件类型！"));
  EXPECT_EQ(ProjectFixture::Scalar(QStringLiteral("select count(*) from 附件")), QStringLiteral("1"));
}

// A picture the database refuses is no saved attachment: the status says so
// and neither a new row nor a changed name stays.
TEST_F(frmMHFJWindow, APictureThatCannotBeStoredIsAFailedSave) {
  ScriptedDialogs dialogs;
  ScriptedResponder responder;
  frmMHFJ::ShowFor(nullptr, kHousehold);
  Add(dialogs, png, QStringLiteral("身份证"));
  const QString id = Window().CurrentID();
  ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral(
      "create trigger 拒绝图片 before update of 文件 on 附件 begin select raise(abort,'磁盘已满'); end")));

  // A new attachment: no row is left behind.
  dialogs.Open(jpg);
  QTest::mouseClick(Window().cmdBrowse, Qt::LeftButton);
  Window().cboType->setEditText(QStringLiteral("户主照片"));
  QTest::mouseClick(Window().cmdSave, Qt::LeftButton);
  EXPECT_EQ(Window().lblStatus->text(), QStringLiteral("提示:保存失败！"));
  EXPECT_TRUE(Window().CurrentID().isEmpty());
  EXPECT_EQ(ProjectFixture::Scalar(QStringLiteral("select count(*) from 附件")), QStringLiteral("1"));

  // The stored one renamed: its picture cannot be written back, so the name
  // stays as it was. (The new picture that was not saved is given up.)
  responder.Msg(vb::vbYes, UnsavedEdits::Question());
  ClickRow(1);
  ASSERT_EQ(Window().CurrentID(), id);
  Window().txtName->setText(QStringLiteral("新名"));
  QTest::mouseClick(Window().cmdSave, Qt::LeftButton);
  EXPECT_EQ(Window().lblStatus->text(), QStringLiteral("提示:保存失败！"));
  EXPECT_EQ(Cell(QStringLiteral("名称"), id), QStringLiteral("身份证"));
  EXPECT_EQ(StoredBytes(id), ReadAll(png));
}

TEST_F(frmMHFJWindow, OpenedForAnotherHouseholdItNeverFilesIntoTheFirst) {
  ScriptedDialogs dialogs;
  frmMHFJ::ShowFor(nullptr, kHousehold);
  Add(dialogs, png, QStringLiteral("身份证"));
  const QString first = Window().CurrentID();

  frmMHFJ::ShowFor(nullptr, kOther);
  EXPECT_TRUE(Window().CurrentID().isEmpty());
  EXPECT_EQ(Window().ListView1->ListItems().Count(), 0);
  EXPECT_TRUE(Window().Image1->pixmap().isNull());
  Add(dialogs, jpg, QStringLiteral("户主照片"));
  EXPECT_NE(Window().CurrentID(), first);
  EXPECT_EQ(Cell(QStringLiteral("林户编号"), Window().CurrentID()), kOther);
  EXPECT_EQ(Cell(QStringLiteral("名称"), first), QStringLiteral("身份证"));
  EXPECT_EQ(StoredBytes(first), ReadAll(png));
}

// Only a clerk changes attachments: a head, or a role the program does not
// know, sees them and their pictures, and every changing button is shut.
TEST_F(frmMHFJWindow, OnlyAClerkChangesAttachments) {
  {
    ScriptedDialogs dialogs;
    frmMHFJ::ShowFor(nullptr, kHousehold);
    Add(dialogs, png, QStringLiteral("身份证"));
  }
  const QString id = ProjectFixture::Scalar(QStringLiteral("select 编号 from 附件"));
  for (const QString& role : {QStringLiteral("负责人"), QString()}) {
    SCOPED_TRACE(role.toStdString());
    myUserRole() = role;
    ScriptedDialogs dialogs;      // any dialog fails the test
    ScriptedResponder responder;  // any message box fails the test
    frmMHFJ::ShowFor(nullptr, kHousehold);
    for (QPushButton* b : {Window().cmdSave, Window().cmdDelete, Window().cmdBrowse, Window().cmdSaveAs})
      EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    EXPECT_TRUE(Window().cmdReturn->isEnabled());
    ClickRow(1);
    EXPECT_FALSE(Window().Image1->pixmap().isNull());
    EXPECT_FALSE(Window().cmdSave->isEnabled());
    EXPECT_FALSE(Window().cmdDelete->isEnabled());
    // The handlers refuse on their own, not only through the disabled buttons.
    Window().txtName->setText(QStringLiteral("改名"));
    Window().Save();
    Window().Delete();
    Window().Browse();
    Window().SaveAs();
    EXPECT_EQ(Cell(QStringLiteral("名称"), id), QStringLiteral("身份证"));
    EXPECT_EQ(ProjectFixture::Scalar(QStringLiteral("select count(*) from 附件")), QStringLiteral("1"));
  }
}

}  // namespace
