// "选择图层", the KML files of the program folder's KML folder: the entries
// and their ticks from Opens.ini, what closing writes back, the load into
// the globe client (order, camera, Temporary Places), import, export and
// delete.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>

#include "kml/MoGoogleEarth.h"
#include "kml/frmOpenKML.h"
#include "platform/ctl/ListView.h"
#include "platform/vb/Ansi.h"
#include "platform/vb/App.h"
#include "tests/kml/FakeEarth.h"
#include "tests/support/ReadOnlyPath.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ScriptedResponder.h"

namespace {

using testing_support::ScriptedDialogs;
using testing_support::ScriptedResponder;

QByteArray Bytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool Write(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A KML document named `name` whose own view looks at `longitude`.
QByteArray Document(const QString& name, double longitude) {
  return QStringLiteral(
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?><kml xmlns=\"http://www.opengis.net/kml/2.2\">"
             "<Document><name>%1</name><LookAt><longitude>%2</longitude><latitude>40</latitude>"
             "<range>900</range></LookAt></Document></kml>")
      .arg(name)
      .arg(longitude)
      .toUtf8();
}

class OpenKml : public ::testing::Test {
 protected:
  void SetUp() override {
    QDir(frmOpenKML::KmlFolder()).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(frmOpenKML::KmlFolder()));
    ASSERT_TRUE(mOut.isValid());
    MoGoogleEarth::SetClientFactory([this] {
      auto fake = std::make_unique<FakeEarth>();
      fake_ = fake.get();
      return std::unique_ptr<earth::ApplicationGE>(std::move(fake));
    });
  }
  void TearDown() override {
    if (w && w->IsLoaded()) w->close();
    myMoGoogleEarth().Quit();
    MoGoogleEarth::SetClientFactory(nullptr);
    QDir(frmOpenKML::KmlFolder()).removeRecursively();
  }
  static QString InFolder(const QString& name) { return frmOpenKML::KmlFolder() + QLatin1Char('/') + name; }
  // Files of the KML folder, each a document named after the file.
  static void Files(std::initializer_list<const char*> names, double longitude = 111) {
    for (const char* n : names) {
      const QString name = QString::fromUtf8(n);
      ASSERT_TRUE(Write(InFolder(name), Document(QFileInfo(name).completeBaseName(), longitude)));
    }
  }
  static void Opens(const QByteArray& bytes) { ASSERT_TRUE(Write(frmOpenKML::OpenListPath(), bytes)); }
  frmOpenKML* Open() {
    w = frmOpenKML::ShowForm(nullptr);
    return w;
  }
  QStringList Entries() const {
    QStringList out;
    for (int i = 1; i <= w->ListView1->ListItems().Count(); ++i) out << w->ListView1->ListItems().Item(i).Text();
    return out;
  }
  QList<bool> Ticks() const {
    QList<bool> out;
    for (int i = 1; i <= w->ListView1->ListItems().Count(); ++i) out << w->ListView1->ListItems().Item(i).Checked();
    return out;
  }
  void Tick(int index, bool on) { w->ListView1->ListItems().Item(index).SetChecked(on); }
  void Select(int index) { w->ListView1->SetSelectedItem(w->ListView1->ListItems().Item(index)); }
  // Starts the globe client of the shared driver.
  void StartClient() {
    myMoGoogleEarth().SetControl(nullptr, nullptr);
    ASSERT_NE(fake_, nullptr);
  }
  // Names of the documents under Temporary Places, in load order.
  QStringList Loaded() const {
    QStringList out;
    for (const auto& doc : fake_->GetTemporaryPlaces()->Children()) out << doc->Name();
    return out;
  }

  frmOpenKML* w = nullptr;
  FakeEarth* fake_ = nullptr;
  QTemporaryDir mOut;
  testing_support::NoLastFolder mNoLastFolder;
};

TEST_F(OpenKml, EntriesAreTheFileNamesWithoutTheirLastExtension) {
  Files({"b.kml", "a.kml", "c.d.kml"});
  ASSERT_TRUE(Write(InFolder("notes.txt"), "x"));
  Open();
  EXPECT_EQ(w->windowTitle(), "选择图层");
  EXPECT_EQ(w->ListView1->ColumnHeaders().Item(1).Text(), "图层名称");
  EXPECT_TRUE(w->ListView1->Checkboxes());
  EXPECT_FALSE(w->Check1->isChecked());
  EXPECT_EQ(Entries(), QStringList({"a", "b", "c.d"}));
  EXPECT_EQ(frmOpenKML::EntryPath(w->ListView1->ListItems().Item(3)), InFolder("c.d.kml"));
  EXPECT_EQ(Ticks(), QList<bool>({false, false, false}));
}

// Lines check entries by the exact, case-sensitive name; the file is GBK
// with CR LF, and closing writes the checked entries alone.
TEST_F(OpenKml, StoredLinesCheckExactNamesAndClosingWritesTheCheckedOnes) {
  Files({"a.kml", "b.kml", "林地.kml"});
  Opens("a\r\nB\r\n" + vb::ansi::Encode(QStringLiteral("林地")) + "\r\n旧\r\n");
  Open();
  EXPECT_EQ(Ticks(), QList<bool>({true, false, true}));
  w->Command2->click();
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(Bytes(frmOpenKML::OpenListPath()), "a\r\n" + vb::ansi::Encode(QStringLiteral("林地")) + "\r\n");
}

TEST_F(OpenKml, NothingCheckedAtCloseLeavesOneEmptyLine) {
  Files({"a.kml"});
  Opens("a\r\n");
  Open();
  w->Command6->click();  // 不选
  w->close();
  EXPECT_EQ(Bytes(frmOpenKML::OpenListPath()), "\r\n");
}

TEST_F(OpenKml, AMissingFolderGivesAnEmptyListAndNothingIsWritten) {
  QDir(frmOpenKML::KmlFolder()).removeRecursively();
  Open();
  EXPECT_EQ(w->ListView1->ListItems().Count(), 0);
  w->close();
  EXPECT_FALSE(QFileInfo::exists(frmOpenKML::KmlFolder()));
}

TEST_F(OpenKml, SelectAllNoneAndInvert) {
  Files({"1.kml", "2.kml", "3.kml"});
  Opens("1\r\n3\r\n");
  Open();
  w->Command7->click();  // 反选
  EXPECT_EQ(Ticks(), QList<bool>({false, true, false}));
  w->Command5->click();  // 全选
  EXPECT_EQ(Ticks(), QList<bool>({true, true, true}));
  w->Command6->click();  // 不选
  EXPECT_EQ(Ticks(), QList<bool>({false, false, false}));
}

// The window closed and shown again reads the folder and the list file
// again, with "鸟瞰" unticked; shown while open it stays as it is.
TEST_F(OpenKml, ReopeningLoadsAgainAndShowingWhileOpenKeepsTheTicks) {
  Files({"a.kml"});
  Open();
  Tick(1, true);
  w->Check1->setChecked(true);
  EXPECT_EQ(frmOpenKML::ShowForm(nullptr), w);
  EXPECT_EQ(Ticks(), QList<bool>({true}));
  w->close();
  Files({"b.kml"});
  Open();
  EXPECT_EQ(Entries(), QStringList({"a", "b"}));
  EXPECT_EQ(Ticks(), QList<bool>({true, false}));
  EXPECT_FALSE(w->Check1->isChecked());
}

// Entries 1 and 3 checked: 3 opens first, then 1; Temporary Places (what
// was loaded before) is hidden; without "鸟瞰" the camera is put back after
// each file at speed 2.
TEST_F(OpenKml, LoadOpensTheCheckedLastToFirstAndKeepsTheView) {
  Files({"1.kml", "2.kml", "3.kml"});
  StartClient();
  earth::CameraInfoGE before;
  before.FocusPointLongitude = 100;
  before.Range = 5000;
  fake_->Place(before);
  ASSERT_TRUE(fake_->LoadKmlData(QStringLiteral(
      "<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document><name>旧</name></Document></kml>")));
  Open();
  Tick(1, true);
  Tick(3, true);
  w->Command1->click();
  EXPECT_EQ(Loaded(), QStringList({"旧", "3", "1"}));
  // What was loaded before is hidden; the files just opened show.
  const auto places = fake_->GetTemporaryPlaces()->Children();
  ASSERT_EQ(places.size(), 3);
  EXPECT_FALSE(places[0]->Showing());
  EXPECT_TRUE(places[1]->Showing());
  EXPECT_TRUE(places[2]->Showing());
  // Each opened file is flown to (its view), and the view put back.
  ASSERT_EQ(fake_->cameras.size(), 4);
  for (int i = 0; i < 4; i += 2) {
    EXPECT_EQ(fake_->cameras[i].camera.Range, 900);
    const FakeEarth::Camera& c = fake_->cameras[i + 1];
    EXPECT_EQ(c.camera.FocusPointLongitude, 100);
    EXPECT_EQ(c.camera.Range, 5000);
    EXPECT_EQ(c.speed, 2.0);
  }
  EXPECT_EQ(fake_->GetCamera(2).FocusPointLongitude, 100);
  EXPECT_TRUE(w->isVisible());
}

// A file gone since the list was made ends the load; what was opened
// before stays loaded.
TEST_F(OpenKml, AFileGoneSinceListingEndsTheLoad) {
  Files({"1.kml", "2.kml", "3.kml"});
  StartClient();
  Open();
  w->Command5->click();  // 全选
  ASSERT_TRUE(QFile::remove(InFolder("2.kml")));
  w->Command1->click();
  EXPECT_EQ(Loaded(), QStringList({"3"}));
}

TEST_F(OpenKml, BirdsEyeLeavesTheCameraWhereTheLastFileTookIt) {
  Files({"1.kml"}, 120);
  StartClient();
  Open();
  Tick(1, true);
  w->Check1->setChecked(true);
  w->Command1->click();
  EXPECT_EQ(Loaded(), QStringList({"1"}));
  ASSERT_EQ(fake_->cameras.size(), 1) << "the flight to the file, not put back";
  EXPECT_EQ(fake_->GetCamera(2).FocusPointLongitude, 120);
}

TEST_F(OpenKml, LoadWithNothingCheckedStillHidesTemporaryPlaces) {
  Files({"1.kml"});
  StartClient();
  Open();
  w->Command1->click();
  EXPECT_TRUE(Loaded().isEmpty());
  EXPECT_EQ(fake_->visibility, (QList<std::pair<QString, int>>{{"临时位置", 0}}));
}

TEST_F(OpenKml, LoadDoesNothingWithoutAReadyClient) {
  Files({"1.kml"});
  Open();
  Tick(1, true);
  w->Command1->click();  // no client at all
  StartClient();
  fake_->initialized = 0;
  w->Command1->click();
  EXPECT_TRUE(Loaded().isEmpty());
  EXPECT_TRUE(fake_->visibility.isEmpty());
  fake_->initialized = 1;
}

// A file of the same name is replaced; afterwards the ticks are the stored
// ones, not those changed since opening; chosen paths that are gone are
// passed over.
TEST_F(OpenKml, ImportReplacesByNameAndShowsTheStoredTicks) {
  Files({"a.kml"});
  Opens("a\r\n");
  const QString a = mOut.filePath("a.kml"), fresh = mOut.filePath("新.kml");
  ASSERT_TRUE(Write(a, Document("replaced", 1)));
  ASSERT_TRUE(Write(fresh, Document("new", 1)));
  Open();
  Tick(1, false);
  ScriptedDialogs dialogs;
  dialogs.Open({a, mOut.filePath("gone.kml"), fresh});
  w->Command8->click();
  ASSERT_EQ(dialogs.Requests().size(), 1u);
  const ctl::DialogRequest& r = dialogs.Requests()[0];
  EXPECT_EQ(r.kind, ctl::DialogKind::Open);
  EXPECT_TRUE(r.multiSelect);
  EXPECT_EQ(r.filter, "数字地球文件(*.KML)|*.KML");
  EXPECT_EQ(r.title, "请选择打开文件的位置");
  EXPECT_EQ(Bytes(InFolder("a.kml")), Document("replaced", 1));
  EXPECT_EQ(Entries(), QStringList({"a", "新"}));
  EXPECT_EQ(Ticks(), QList<bool>({true, false}));
  EXPECT_FALSE(QFileInfo::exists(InFolder("gone.kml")));
}

// Only the file name of a chosen file counts: a name holding a Windows
// separator cannot place the copy outside the folder. A file chosen from
// the folder itself stays as it was.
TEST_F(OpenKml, ImportKeepsTheFileNameAloneAndTheFolderOwnFiles) {
  Files({"own.kml"});
  const QString tricky = mOut.filePath("..\\..\\escape.kml");
  ASSERT_TRUE(Write(tricky, Document("escape", 1)));
  Open();
  ScriptedDialogs dialogs;
  dialogs.Open({tricky, InFolder("own.kml")});
  w->Command8->click();
  EXPECT_EQ(Bytes(InFolder("escape.kml")), Document("escape", 1));
  EXPECT_EQ(Bytes(InFolder("own.kml")), Document("own", 111));
  EXPECT_EQ(Entries(), QStringList({"escape", "own"}));
  EXPECT_FALSE(QFileInfo::exists(vb::App::Path() + "/escape.kml"));
}

TEST_F(OpenKml, ExportCopiesTheSelectedFileAndSaysWhenItCannot) {
  Files({"a.kml", "b.kml"});
  Open();
  Select(2);
  const QString target = mOut.filePath("copy");
  ScriptedDialogs dialogs;
  dialogs.Save(target);
  w->Command10->click();
  ASSERT_EQ(dialogs.Requests().size(), 1u);
  EXPECT_EQ(dialogs.Requests()[0].kind, ctl::DialogKind::Save);
  EXPECT_EQ(dialogs.Requests()[0].filter, "数字地球文件(*.KML)|*.KML");
  EXPECT_EQ(dialogs.Requests()[0].title, "请选择保存文件的位置");
  EXPECT_EQ(Bytes(target), Bytes(InFolder("b.kml")));  // the name as typed, no extension added

  const QString unwritable = mOut.filePath("no/such/folder/b.kml");
  dialogs.Save(unwritable);
  ScriptedResponder answers;
  answers.Msg(vb::vbOK, QStringLiteral("文件“%1”不能写入，导出失败！").arg(unwritable));
  w->Command10->click();
  EXPECT_EQ(answers.Pending(), 0u);
}

TEST_F(OpenKml, DeleteAsksAndNoChangesNothing) {
  Files({"a.kml", "b.kml"});
  Opens("b\r\n");
  Open();
  Select(2);
  ScriptedResponder answers;
  answers.Msg(vb::vbNo, QStringLiteral("确定要把图层[b]从列表中删除吗？"));
  w->Command9->click();
  EXPECT_EQ(answers.Prompts().at(0).title, "选择");
  EXPECT_EQ(Entries(), QStringList({"a", "b"}));
  EXPECT_TRUE(QFileInfo::exists(InFolder("b.kml")));

  answers.Msg(vb::vbYes, QStringLiteral("确定要把图层[b]从列表中删除吗？"));
  w->Command9->click();
  EXPECT_EQ(Entries(), QStringList({"a"}));
  EXPECT_FALSE(QFileInfo::exists(InFolder("b.kml")));
  EXPECT_EQ(Bytes(frmOpenKML::OpenListPath()), "b\r\n");  // until the window closes
}

// A read-only file or one gone since the list was made: said, and the
// entry stays.
TEST_F(OpenKml, DeleteOfAFileThatCannotGoSaysSoAndKeepsTheEntry) {
  Files({"a.kml", "b.kml"});
  Open();
  ScriptedResponder answers;
  {
    ReadOnlyPath ro(InFolder("a.kml"));
    ASSERT_TRUE(ro.Made());
    Select(1);
    answers.Msg(vb::vbYes).Msg(vb::vbOK, QStringLiteral("文件“%1”不能删除，删除失败！").arg(InFolder("a.kml")));
    w->Command9->click();
    EXPECT_TRUE(QFileInfo::exists(InFolder("a.kml")));
  }
  ASSERT_TRUE(QFile::remove(InFolder("b.kml")));
  Select(2);
  answers.Msg(vb::vbYes).Msg(vb::vbOK, QStringLiteral("文件“%1”不能删除，删除失败！").arg(InFolder("b.kml")));
  w->Command9->click();
  EXPECT_EQ(Entries(), QStringList({"a", "b"}));
}

// The strict responders fail the test on any dialog or box.
TEST_F(OpenKml, ExportAndDeleteWithoutSelectionDoNothing) {
  Files({"a.kml"});
  Open();
  w->ListView1->SetSelectedItem(ctl::ListItem());
  w->Command10->click();
  w->Command9->click();
  EXPECT_EQ(Entries(), QStringList({"a"}));
}

}  // namespace
