// The spatial-database opener and its connection dialog: which texts reach
// the data connection, when a connection is kept or made again, the dialog's
// answers, and the way from the dialog to the layer picker. A stand-in for
// the server answers the connects; with the private test server of
// ./test.sh the opener also lists, opens and adds real tables.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTimer>
#include <QUuid>

#include "coords/MoProjection.h"
#include "data/Settings.h"
#include "map/core/MoOpenSDE.h"
#include "map/core/frmDataLink.h"
#include "map/core/frmSelectLayer.h"
#include "platform/ctl/ListView.h"
#include "platform/mo/Map.h"
#include "platform/mo/MoRecordset.h"
#include "tests/map/core/OpenerFixtures.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/support/TestPgServer.h"

using namespace opener_test;

namespace {

// What the data connection held at each connect, and the server's answer.
struct Login {
  QString server, database, user, password;
  // Compares all four texts, so one EXPECT_EQ checks a whole login and a change in any text shows.
  bool operator==(const Login&) const = default;
};

// Replaces the step that reaches the server with a recorder, so the tests see the exact texts of
// each connect without a network. The size of mLogins is therefore the number of connects
// attempted, and a kept connection adds nothing to it.
class SdeOpener : public ::testing::Test {
 protected:
  void SetUp() override {
    // SetConnector is static and hands back the connector it replaces. The lambda holds this
    // fixture's address, so TearDown has to put the old one back before the fixture goes away.
    mBefore = MoOpenSDE::SetConnector([this](mo::DataConnection& c) {
      mLogins.push_back({c.Server(), c.Database(), c.User(), c.Password()});
      // Read at each connect, not when the lambda is made, so a test can turn the server's answer
      // around between two opens.
      return mAnswer;
    });
  }
  void TearDown() override { MoOpenSDE::SetConnector(mBefore); }

  // Passes the six texts in the opener's own order: server, instance, database, user, password,
  // version. An empty text means "use what is remembered".
  bool Open(MoOpenSDE& o, const QString& server, const QString& instance, const QString& db,
            const QString& user, const QString& password, const QString& version) {
    return o.OpenDataBase(server, instance, db, user, password, version);
  }

  MoOpenSDE::Connector mBefore;
  std::vector<Login> mLogins;
  bool mAnswer = true;
  MoOpenSDE mOpen;
};

TEST_F(SdeOpener, TheConnectionGetsVersionServerAndInstanceWithTheDatabase) {
  // A random password, so that the match at the end can only come from the text passed in.
  const QString secret = QUuid::createUuid().toString();
  const struct {
    QString db;
    QString database;
  } cases[] = {
      {"forest", "Instance=5151;database=forest"},
      {"", "Instance=5151"},  // no database: the instance alone
  };
  for (const auto& c : cases) {
    // A new opener for each row. With a shared one the second row's empty database would be filled
    // from the remembered "forest".
    MoOpenSDE o;
    ASSERT_TRUE(Open(o, "gis01", "5151", c.db, "sde", secret, "SDE90"));
    // The version goes in front of the server with a colon, "SDE90" and "gis01" giving
    // "SDE90:gis01". The instance and the database share the connection's database text.
    EXPECT_EQ(mLogins.back(), (Login{"SDE90:gis01", c.database, "sde", secret}));
  }
  // Nothing remembered: the bare frame of the texts.
  MoOpenSDE none;
  mAnswer = false;
  EXPECT_FALSE(Open(none, "", "", "", "", "", ""));
  // The connect is attempted even with nothing to connect to, and the separators stay: ":" for
  // version and server, "Instance=" without a database part.
  EXPECT_EQ(mLogins.back(), (Login{":", "Instance=", "", ""}));
  EXPECT_FALSE(none.Connected());
}

// Three opens, one connect. Both the repeated texts and the six empty ones answer true from the
// existing connection.
TEST_F(SdeOpener, TheSameTextsOrNoneKeepTheConnection) {
  ASSERT_TRUE(Open(mOpen, "gis01", "5151", "forest", "sde", "pw", "SDE90"));
  EXPECT_TRUE(Open(mOpen, "gis01", "5151", "forest", "sde", "pw", "SDE90"));
  EXPECT_TRUE(Open(mOpen, "", "", "", "", "", ""));
  EXPECT_EQ(mLogins.size(), 1u) << "connected once";
  EXPECT_TRUE(mOpen.Connected());
}

TEST_F(SdeOpener, ANewTextReconnectsWithTheOthersRemembered) {
  ASSERT_TRUE(Open(mOpen, "gis01", "5151", "forest", "sde", "pw", "SDE90"));
  // Only the user is new. That alone forces a second connect, which takes the server, instance,
  // database, password and version from the first call.
  EXPECT_TRUE(Open(mOpen, "", "", "", "ranger", "", ""));
  ASSERT_EQ(mLogins.size(), 2u);
  EXPECT_EQ(mLogins[1], (Login{"SDE90:gis01", "Instance=5151;database=forest", "ranger", "pw"}));
  // Blank texts keep what is remembered.
  EXPECT_TRUE(Open(mOpen, "gis02", "  ", "", "", "", ""));
  EXPECT_EQ(mLogins.back(),
            (Login{"SDE90:gis02", "Instance=5151;database=forest", "ranger", "pw"}));
}

TEST_F(SdeOpener, NotConnectedEmptyTextsConnectWithTheRememberedOnes) {
  mAnswer = false;
  EXPECT_FALSE(Open(mOpen, "gis01", "5151", "", "sde", "pw", "SDE90"));
  // The texts are stored whatever the server answers, which is what lets the next call connect
  // without giving them again.
  EXPECT_EQ(mOpen.Server(), "gis01") << "kept although the connect failed";
  mAnswer = true;
  // The same six empty texts that keep a live connection lead to a connect here, because the first
  // attempt failed. The login must equal the failed one in every text.
  EXPECT_TRUE(Open(mOpen, "", "", "", "", "", ""));
  ASSERT_EQ(mLogins.size(), 2u);
  EXPECT_EQ(mLogins[1], mLogins[0]);
}

TEST_F(SdeOpener, WithoutAConnectionThereAreNoTablesAndNoLayers) {
  // Any connect tried from here on would fail, so a list, a layer or a map entry could not come
  // from a connection made on the side.
  mAnswer = false;
  mo::Map map;
  EXPECT_TRUE(mOpen.TabelNames().isEmpty());
  EXPECT_FALSE(mOpen.GetLayer("patches").has_value());
  mOpen.AddToMap(map, "patches", std::nullopt, true);
  EXPECT_EQ(map.Layers().Count(), 0);
}

// --- the connection dialog --------------------------------------------------

TEST_F(SdeOpener, TheDialogOffersTheDefaultsAndMasksThePassword) {
  frmDataLink w;
  EXPECT_EQ(w.windowTitle(), "SDE连接");
  EXPECT_EQ(w.Text1->text(), "");
  EXPECT_EQ(w.Text2->text(), "ESRI_SDE");
  EXPECT_EQ(w.Text3->text(), "SDE");
  EXPECT_EQ(w.Text4->text(), "SDE");
  EXPECT_EQ(w.Text6->text(), "SDE90");
  EXPECT_FALSE(frmDataLink::DefaultPassword().isEmpty());
  // The password offered comes from the settings, under this key, and must not be empty there.
  EXPECT_EQ(frmDataLink::DefaultPassword(), mySettings().Value("SDE/DefaultPassword"));
  EXPECT_EQ(w.Text5->text(), frmDataLink::DefaultPassword());
  EXPECT_EQ(w.Text5->echoMode(), QLineEdit::Password);
  EXPECT_EQ(w.Command1->text(), "连接");
  EXPECT_EQ(w.Command2->text(), "返回");
}

TEST_F(SdeOpener, ConnectPassesTheTextsAsTheyStandSaysHowItWentAndCloses) {
  const struct {
    bool answer;
    const char* message;
  } cases[] = {{true, "连接成功！"}, {false, "连接失败！"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    mAnswer = c.answer;
    // A new opener and a new dialog for each answer, so that the second connect is not skipped as
    // already made.
    MoOpenSDE opener;
    frmDataLink w;
    w.MoOpenSDE1 = &opener;
    w.show();
    w.Text5->setText("typed pw");
    testing_support::ScriptedResponder box;
    // The answer has to be scripted before the click, because the box is shown from within it.
    // Giving the message text makes the responder expect exactly that wording.
    box.Msg(vb::vbOK, QString::fromUtf8(c.message));
    w.Command1->click();
    ASSERT_EQ(box.Prompts().size(), 1u);
    EXPECT_EQ(box.Prompts()[0].title, "提示");
    EXPECT_EQ(box.Prompts()[0].buttons, vb::vbInformation);
    EXPECT_FALSE(w.isVisible()) << "closed either way";
    // The empty server goes to the opener unchanged; the texts stay with it.
    EXPECT_EQ(mLogins.back(),
              (Login{"SDE90:", "Instance=ESRI_SDE;database=SDE", "SDE", "typed pw"}));
    EXPECT_EQ(opener.Connected(), c.answer);
    EXPECT_EQ(opener.Instance(), "ESRI_SDE");
    EXPECT_EQ(opener.Server(), "");
  }
}

TEST_F(SdeOpener, ReturnConnectsNothing) {
  MoOpenSDE opener;
  // This connect accounts for the one login counted below.
  ASSERT_TRUE(Open(opener, "gis01", "5151", "", "sde", "pw", "SDE90"));
  frmDataLink w;
  w.MoOpenSDE1 = &opener;
  w.show();
  // Changed but not confirmed: the text must not reach the opener when the dialog is left with the
  // return button.
  w.Text1->setText("other");
  w.Command2->click();
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(mLogins.size(), 1u);
  EXPECT_EQ(opener.Server(), "gis01");
}

// MoOpenSDE1 is left null here. The click must supply an opener, and it has to be reachable
// through the same pointer afterwards.
TEST_F(SdeOpener, WithoutAnOpenerTheDialogConnectsOneOfItsOwn) {
  frmDataLink w;
  testing_support::ScriptedResponder box;
  box.Msg(vb::vbOK, "连接成功！");
  w.Command1->click();
  ASSERT_NE(w.MoOpenSDE1, nullptr);
  EXPECT_TRUE(w.MoOpenSDE1->Connected());
}

// DataLink forgets everything, shows the dialog modally and then the picker.
TEST_F(SdeOpener, DataLinkGoesThroughTheDialogToThePicker) {
  mo::Map map;
  // Connected beforehand, so that the check inside the dialog for an empty server and no
  // connection proves the forgetting.
  ASSERT_TRUE(Open(mOpen, "gis01", "5151", "forest", "sde", "pw", "SDE90"));
  testing_support::ScriptedResponder box;
  box.Msg(vb::vbOK, "连接成功！");
  int pickerKind = -1;
  // DataLink blocks in the modal dialog, so the steps are queued first and run from the dialog's
  // own event loop. An ASSERT in the lambda leaves only the lambda, not the test.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<frmDataLink*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->MoOpenSDE1, &mOpen);
    EXPECT_EQ(mOpen.Server(), "") << "forgotten before the dialog";
    EXPECT_FALSE(mOpen.Connected());
    dialog->Text1->setText("gis02");
    // With the database text empty, the login's database is "Instance=ESRI_SDE" alone. It also
    // shows that the earlier "forest" is really forgotten, as it would otherwise be filled in.
    dialog->Text3->setText("");
    // Queued before the click, since the click closes this dialog and lets DataLink go on to the
    // picker. The timer then fires in the picker's event loop, where the picker is the active
    // modal window.
    QTimer::singleShot(0, [&] {
      auto* picker = qobject_cast<frmSelectLayer*>(QApplication::activeModalWidget());
      ASSERT_NE(picker, nullptr);
      pickerKind = picker->TypeKey;
      EXPECT_EQ(picker->MoOpenSDE1, &mOpen);
      EXPECT_EQ(picker->Map1, &map);
      picker->close();
    });
    dialog->Command1->click();
  });
  mOpen.DataLink(map, true);
  // It started at -1, so 0 proves both that the picker was reached and which kind it was opened
  // with.
  EXPECT_EQ(pickerKind, 0);
  EXPECT_EQ(mLogins.back().server, "SDE90:gis02");
  EXPECT_EQ(mLogins.back().database, "Instance=ESRI_SDE");
}

// No connection: the dialog, then one more try without it.
TEST_F(SdeOpener, SelectLayerWithoutAConnectionOpensTheDialogOnce) {
  mAnswer = false;
  mo::Map map;
  // With false as the last argument no dialog is opened for the missing connection. A dialog here
  // would block, as nothing has been queued to close it.
  mOpen.SelectLayer(map, false);  // nothing opens
  testing_support::ScriptedResponder box;
  box.Msg(vb::vbOK, "连接失败！");
  int dialogs = 0;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<frmDataLink*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    ++dialogs;
    dialog->Command1->click();
  });
  // The click inside the dialog fails to connect, and the following try must end quietly. A second
  // dialog would find neither a timer nor a click to close it.
  mOpen.SelectLayer(map, true);
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// --- against the test server --------------------------------------------------

class SdeServer : public ::testing::Test {
 protected:
  void SetUp() override {
    mEnv = ReadEnv();
    // The skip leaves only SetUp. TearDown still runs, which is why it asks for the environment
    // again before dropping the table.
    if (!mEnv.Present()) GTEST_SKIP() << "no test server (run ./test.sh)";
    // The random part keeps runs that share a server apart. It is lower-case hex, so PostgreSQL's
    // folding of unquoted names to lower case leaves the name as it is and it can be compared with
    // the listed one.
    mTable = "sde_patch_" + QUuid::createUuid().toString(QUuid::Id128).left(10);
    // Both %1 places take the same table name. The one row has a polygon, so the layer has a shape
    // type and a record to read.
    ASSERT_TRUE(Sql(QString("SET client_min_messages = warning;"
                            "CREATE TABLE %1 (id serial PRIMARY KEY, 编号 varchar(20),"
                            " geom geometry(Polygon, 4490));"
                            "INSERT INTO %1 (编号, geom) VALUES ('2301-01',"
                            " ST_GeomFromText('POLYGON((0 0,10 0,10 10,0 10,0 0))', 4490));")
                        .arg(mTable)));
  }
  void TearDown() override {
    // IF EXISTS covers a SetUp that failed before the table was made.
    if (mEnv.Present()) Sql(QString("DROP TABLE IF EXISTS %1;").arg(mTable));
  }
  bool Sql(const QString& sql) { return RunPsql(mEnv, sql); }
  // The port travels in the instance's place and "sde" in the version's.
  bool Connect(MoOpenSDE& o) {
    return o.OpenDataBase(mEnv.host, QString::number(mEnv.port), mEnv.db, mEnv.user, mEnv.password,
                          "sde");
  }

  PgEnv mEnv;
  QString mTable;
};

TEST_F(SdeServer, ListsOpensAndAddsTheServersTables) {
  MoOpenSDE o;
  ASSERT_TRUE(Connect(o));
  EXPECT_TRUE(o.TabelNames().contains(mTable));

  mo::Symbol red;
  red.SetSymbolType(mo::moFillSymbol);
  red.SetColor(255);
  // A given symbol must end up on the layer; its colour is read back below.
  const auto layer = o.GetLayer(mTable, red);
  ASSERT_TRUE(layer.has_value());
  EXPECT_EQ(layer->Name(), mTable);
  // Empty because a server table belongs to no folder, while a shapefile layer carries its folder
  // here.
  EXPECT_EQ(layer->Tag(), "");
  EXPECT_EQ(layer->ShapeType(), mo::moShapeTypePolygon);
  EXPECT_EQ(layer->Symbol().Color(), 255);
  EXPECT_FALSE(o.GetLayer("no_such_table").has_value());

  mo::Map map;
  o.AddToMap(map, mTable, std::nullopt, false);
  // A table the server does not have is passed over, and the map keeps the one layer.
  o.AddToMap(map, "no_such_table", std::nullopt, false);
  EXPECT_EQ(LayerNames(map), QStringList({mTable}));
}

// Neither the dialog's answer, nor its masked box, nor anything written to
// the log carries the password, whether the login succeeds or not.
QStringList gLogged;
// Qt takes a plain function as its message handler, not a lambda with captures, so the lines have
// to be gathered in a global list.
void Capture(QtMsgType, const QMessageLogContext&, const QString& text) { gLogged << text; }

TEST_F(SdeServer, TheDialogNeitherShowsNorLogsThePassword) {
  // A random text that cannot be the real password and cannot turn up in a log line by chance.
  const QString wrong = QUuid::createUuid().toString(QUuid::Id128);
  const struct {
    QString password;
    const char* message;
  } cases[] = {{mEnv.password, "连接成功！"}, {wrong, "连接失败！"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    MoOpenSDE opener;
    frmDataLink w;
    w.MoOpenSDE1 = &opener;
    w.show();
    w.Text1->setText(mEnv.host);
    w.Text2->setText(QString::number(mEnv.port));
    w.Text3->setText(mEnv.db);
    w.Text4->setText(mEnv.user);
    w.Text5->setText(c.password);
    // displayText() is what the box shows on the screen, whereas text() would return the password
    // itself.
    EXPECT_FALSE(w.Text5->displayText().contains(c.password));
    testing_support::ScriptedResponder box;
    box.Msg(vb::vbOK, QString::fromUtf8(c.message));
    gLogged.clear();
    // The handler is swapped only around the click and put back before the first assertion, so
    // that a failing ASSERT cannot leave Capture installed for later tests.
    const QtMessageHandler before = qInstallMessageHandler(Capture);
    w.Command1->click();
    qInstallMessageHandler(before);
    ASSERT_EQ(box.Prompts().size(), 1u);
    EXPECT_FALSE(box.Prompts()[0].prompt.contains(c.password));
    for (const QString& line : gLogged) EXPECT_FALSE(line.contains(c.password)) << line.toStdString();
    // The connection's database text is checked too, as it is put together from the dialog's
    // texts.
    EXPECT_FALSE(opener.myDataConnection().Database().contains(c.password));
  }
}

TEST_F(SdeServer, ThePickerListsTheTablesWithTypeAndSystem) {
  MoOpenSDE o;
  ASSERT_TRUE(Connect(o));
  mo::Map map;
  frmSelectLayer w;
  w.TypeKey = 0;
  w.MoOpenSDE1 = &o;
  w.Map1 = &map;
  w.show();
  int row = 0;
  // Rows count from 1, so row staying 0 means the table was not listed. The table is searched for
  // by name because the server may hold others.
  for (int i = 1; i <= w.ListView1->ListItems().Count(); ++i)
    if (w.ListView1->CellText(i, 0) == mTable) row = i;
  ASSERT_GT(row, 0);
  EXPECT_EQ(w.ListView1->CellText(row, 1), "面状");
  // The expected text is worked out from the layer as the opener reads it, so the picker and the
  // opener must agree on the coordinate system.
  EXPECT_EQ(w.ListView1->CellText(row, 2),
            myMoProjection().GetCoordinateSystemInfo(o.GetLayer(mTable)->CoordinateSystem()));
  w.ListView1->ListItems().Item(row).SetChecked(true);
  w.Command1->click();
  EXPECT_EQ(LayerNames(map), QStringList({mTable}));
}

// A small county loaded into the test server by ogr2ogr from shapefiles of
// the program's own making: patches (面状, WGS 84), roads and wells.
class SdeCounty : public ::testing::Test {
 protected:
  void SetUp() override {
    mEnv = ReadEnv();
    if (!mEnv.Present()) GTEST_SKIP() << "no test server (run ./test.sh)";
    ASSERT_TRUE(mDir.isValid());
    const QString folder = mDir.path() + "/";
    const QString prefix = "cty" + QUuid::createUuid().toString(QUuid::Id128).left(10) + "_";
    MakeShapefile(folder, "patch", mo::moShapeTypePolygon);
    MakeShapefile(folder, "road", mo::moShapeTypeLine, 20, 0);
    MakeShapefile(folder, "well", mo::moShapeTypePoint, 40, 0);
    // Only the patches get a coordinate system file; the picker's third column is therefore
    // checked for them alone.
    ASSERT_TRUE(myMoProjection().WriteCoordinateSystemFile(
        folder + "patch.shp", mo::CoordSys(myMoProjection().New_GeoCoordSys_WGS84())));
    for (const char* name : {"patch", "road", "well"}) {
      // The name is noted before the load, so TearDown drops the table even if ogr2ogr stops
      // halfway.
      mTables << prefix + name;
      ASSERT_TRUE(Load(folder + name + ".shp", mTables.back()));
    }
    // A view of the patches that the server lists but cannot read.
    mBroken = prefix + "broken";
    // Creating the view succeeds because the expression is not evaluated then. Reading a row
    // divides by zero, since ogc_fid minus itself is 0, and the server reports an error.
    ASSERT_TRUE(RunPsql(mEnv, QString("CREATE VIEW %1 AS SELECT ogc_fid, geom,"
                                      " 1 / (ogc_fid - ogc_fid) AS boom FROM %2;")
                                  .arg(mBroken, mTables[0])));
  }
  void TearDown() override {
    // The view goes first: PostgreSQL refuses to drop a table that a view still depends on.
    // mBroken stays empty when SetUp ended before the view's turn.
    if (!mBroken.isEmpty()) RunPsql(mEnv, QString("DROP VIEW IF EXISTS %1;").arg(mBroken));
    for (const QString& t : mTables) RunPsql(mEnv, QString("DROP TABLE IF EXISTS %1;").arg(t));
  }
  // ogr2ogr into the server, the password in its environment only.
  bool Load(const QString& shp, const QString& table) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PGPASSWORD", mEnv.password);
    p.setProcessEnvironment(env);
    // Error output is merged into the normal output, so the readAll below shows why a load failed.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start("ogr2ogr", {"-f", "PostgreSQL",
                        QString("PG:host=%1 port=%2 dbname=%3 user=%4")
                            .arg(mEnv.host)
                            .arg(mEnv.port)
                            .arg(mEnv.db, mEnv.user),
                        shp, "-nln", table, "-lco", "GEOMETRY_NAME=geom"});
    // waitForFinished also gives false when the program could not be started, so a machine without
    // ogr2ogr fails here with a message. The limit is one minute.
    const bool ok = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit &&
                    p.exitCode() == 0;
    EXPECT_TRUE(ok) << p.readAll().toStdString();
    return ok;
  }
  bool Connect(MoOpenSDE& o) {
    return o.OpenDataBase(mEnv.host, QString::number(mEnv.port), mEnv.db, mEnv.user, mEnv.password,
                          "sde");
  }
  // The list's rows of this county's tables, in list order (other tests may
  // have tables of their own on the server).
  QList<int> OurRows(const frmSelectLayer& w) const {
    QList<int> rows;
    for (int i = 1; i <= w.ListView1->ListItems().Count(); ++i)
      if (mTables.contains(w.ListView1->CellText(i, 0))) rows << i;
    return rows;
  }

  PgEnv mEnv;
  QTemporaryDir mDir;
  QStringList mTables;
  QString mBroken;
};

TEST_F(SdeCounty, ThePickerListsOrdersAndAddsTheServersTables) {
  MoOpenSDE o;
  ASSERT_TRUE(Connect(o));
  mo::Map map;
  map.Layers().Add(LayerOf(mDir.path() + "/", "patch"));  // gone once 重新添加 empties the map
  frmSelectLayer w;
  w.TypeKey = 0;
  w.MoOpenSDE1 = &o;
  w.Map1 = &map;
  w.show();

  QList<int> rows = OurRows(w);
  ASSERT_EQ(rows.size(), 3);
  QStringList listed;
  for (int row : rows) {
    const QString name = w.ListView1->CellText(row, 0);
    listed << name;
    // The kind is derived from the end of the table's name, so the test does not depend on the
    // order in which the server lists the tables.
    const char* type = name.endsWith("patch") ? "面状" : name.endsWith("road") ? "线状" : "点状";
    EXPECT_EQ(w.ListView1->CellText(row, 1), QString::fromUtf8(type)) << name.toStdString();
    EXPECT_FALSE(w.ListView1->ListItems().Item(row).Checked()) << "a server's tables open unticked";
    if (name.endsWith("patch")) {
      EXPECT_EQ(w.ListView1->CellText(row, 2),
                myMoProjection().GetCoordinateSystemInfo(
                    mo::CoordSys(myMoProjection().New_GeoCoordSys_WGS84())));
    }
  }

  // The view that cannot be read: listed, with empty cells, adding nothing.
  int broken = 0;
  for (int i = 1; i <= w.ListView1->ListItems().Count(); ++i)
    if (w.ListView1->CellText(i, 0) == mBroken) broken = i;
  ASSERT_GT(broken, 0);
  EXPECT_EQ(w.ListView1->CellText(broken, 1), "");
  EXPECT_EQ(w.ListView1->CellText(broken, 2), "");
  // Ticked on purpose: it takes part in the adding below, and the map must still hold just the
  // three readable tables.
  w.ListView1->ListItems().Item(broken).SetChecked(true);

  // The last of ours up above the first of ours.
  w.ListView1->SetSelectedItem(w.ListView1->ListItems().Item(rows.last()));
  // Each click moves the selected row up by one. The number of clicks is the distance between the
  // rows, not 2, because tables of others may stand between: with rows 3, 4 and 7 it takes 4
  // clicks to reach row 3.
  for (int i = rows.last(); i > rows.first(); --i) w.Command3->click();
  const QStringList ordered = {listed[2], listed[0], listed[1]};
  // The move has shifted rows, so they are looked up again. In the example 3, 4 and 7 become 3, 4
  // and 5.
  rows = OurRows(w);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(w.ListView1->CellText(rows[k], 0), ordered[k]);
    w.ListView1->ListItems().Item(rows[k]).SetChecked(true);
  }
  w.Check1->setChecked(true);
  w.Command1->click();
  EXPECT_EQ(LayerNames(map), ordered) << "the first row's layer on top";
  const auto records = map.Layers().Item(0).AsMapLayer()->Records();
  ASSERT_NE(records, nullptr);
  // The part after the last underscore is the shapefile's own name, such as "well", which is also
  // the value in this field. It proves that the top layer reads the right table and not only bears
  // its name.
  EXPECT_EQ(records->Fields("编号").Value().toString(), ordered[0].section('_', -1));

  // A server has no order file.
  w.close();
  // Looked for in the shapefile folder and, by the bare name, in the working directory, where a
  // path built from an empty folder would end up.
  EXPECT_FALSE(QFileInfo::exists(mDir.path() + "/" + frmSelectLayer::OrderFileName()));
  EXPECT_FALSE(QFileInfo::exists(frmSelectLayer::OrderFileName()));
}

}  // namespace
