// Spatial-database layers against the private PostgreSQL server that
// ./test.sh starts (TARVOKIN_TEST_PG_* in the environment) with PostGIS in
// the test database: the login, the list of tables, a table's shapes and
// values, and table names and login texts that carry quotes.

#include <gtest/gtest.h>

#include "tests/support/TestPgServer.h"

#include <cpl_error.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QUuid>

#include "platform/mo/DataConnection.h"
#include "platform/mo/FeatureStore.h"

using namespace mo;

namespace {

class PostgisServer : public ::testing::Test {
 protected:
  void SetUp() override {
    mEnv = ReadEnv();
    if (!mEnv.Present()) GTEST_SKIP() << "no test server (run ./test.sh)";
    // Tables of their own for each test, so tests running side by side on
    // the one server never see each other's.
    const QString id = QUuid::createUuid().toString(QUuid::Id128).left(10);
    mPatches = "c_patch_" + id;
    mOdd = "it's \"odd\" " + id;
    mPlain = "c_plain_" + id;
    ASSERT_TRUE(Sql(QString(R"(
      SET client_min_messages = warning;
      CREATE TABLE %1 (id serial PRIMARY KEY, 编号 varchar(20), 面积 double precision,
                       株数 integer, 调查日期 date, 有效 boolean,
                       geom geometry(Polygon, 4490));
      INSERT INTO %1 (编号, 面积, 株数, 调查日期, 有效, geom) VALUES
        ('2301-01', 98.5, 1200, '2024-05-06', true,
         ST_GeomFromText('POLYGON((0 0,10 0,10 10,0 10,0 0),(2 2,2 4,4 4,4 2,2 2))', 4490)),
        ('杉木林 02', NULL, NULL, NULL, false, NULL);
      CREATE TABLE %2 (id serial PRIMARY KEY, name text, geom geometry);
      INSERT INTO %2 (name, geom) VALUES
        ('a', ST_GeomFromText('POINT(1 2)')), ('b', ST_GeomFromText('POINT(3 4)')),
        ('c', ST_GeomFromText('LINESTRING(0 0,1 1)'));
      CREATE TABLE %3 (id integer);
    )")
                        .arg(mPatches, Ident(mOdd), mPlain)));
  }
  void TearDown() override {
    if (!mEnv.Present()) return;
    Sql(QString("DROP TABLE IF EXISTS %1; DROP TABLE IF EXISTS %2; DROP TABLE IF EXISTS %3;")
            .arg(mPatches, Ident(mOdd), mPlain));
  }

  static QString Ident(const QString& name) {
    return '"' + QString(name).replace("\"", "\"\"") + '"';
  }

  bool Sql(const QString& sql) {
    QString error;
    const bool ok = RunPsql(mEnv, sql, &error);
    EXPECT_TRUE(ok) << error.toStdString();
    return ok;
  }

  // A connection as the spatial-database window sets one up.
  DataConnection Login(const QString& user, const QString& password) const {
    DataConnection c;
    c.SetServer("sde:" + mEnv.host);
    c.SetDatabase(QString("Instance=%1;database=%2").arg(mEnv.port).arg(mEnv.db));
    c.SetUser(user);
    c.SetPassword(password);
    return c;
  }

  PgEnv mEnv;
  QString mPatches, mOdd, mPlain;
};

QStringList Column(const FeatureStore& s, int field) {
  QStringList out;
  for (int i = 0; i < s.RecordCount(); ++i) out << s.Value(i, field).toString();
  return out;
}

}  // namespace

TEST_F(PostgisServer, ConnectsAndListsTheTablesWithAGeometry) {
  DataConnection c = Login(mEnv.user, mEnv.password);
  EXPECT_TRUE(c.GeoDatasets().isEmpty());
  ASSERT_TRUE(c.Connect());
  EXPECT_TRUE(c.Connected());
  const QStringList names = c.GeoDatasets();
  EXPECT_TRUE(names.contains(mPatches)) << names.join(", ").toStdString();
  EXPECT_TRUE(names.contains(mOdd)) << names.join(", ").toStdString();
  EXPECT_FALSE(names.contains(mPlain));
  // The central tables of the same database have no geometry.
  for (const QString& n : names) EXPECT_FALSE(n.contains("Forest_", Qt::CaseInsensitive));

  c.Disconnect();
  EXPECT_FALSE(c.Connected());
  EXPECT_TRUE(c.GeoDatasets().isEmpty());
  EXPECT_FALSE(c.FindGeoDataset(mPatches));
}

TEST_F(PostgisServer, AWrongLoginFailsWithoutShowingThePassword) {
  const QString wrong = "wrong-" + QUuid::createUuid().toString(QUuid::Id128);
  struct Case {
    QString user, password;
  };
  const Case cases[] = {
      {mEnv.user, wrong},
      // Quotes in a value stay inside it: they cannot add a second user.
      {"nobody' user='" + mEnv.user, mEnv.password},
      {mEnv.user, mEnv.password + "' password='" + mEnv.password},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.user.toStdString());
    DataConnection c = Login(k.user, k.password);
    EXPECT_FALSE(c.Connect());
    EXPECT_FALSE(c.Connected());
    EXPECT_TRUE(c.GeoDatasets().isEmpty());
    const QString message = QString::fromUtf8(CPLGetLastErrorMsg());
    EXPECT_FALSE(message.contains(wrong));
    EXPECT_FALSE(message.contains(mEnv.password));
  }

  DataConnection wrongPort = Login(mEnv.user, mEnv.password);
  wrongPort.SetDatabase(QString("Instance=1;database=%1").arg(mEnv.db));
  EXPECT_FALSE(wrongPort.Connect());
}

TEST_F(PostgisServer, ATableGivesItsShapesAndValues) {
  DataConnection c = Login(mEnv.user, mEnv.password);
  ASSERT_TRUE(c.Connect());
  auto ds = c.FindGeoDataset(mPatches.toUpper());  // names in any case
  ASSERT_TRUE(ds);
  EXPECT_EQ(ds->Name(), mPatches);
  EXPECT_EQ(ds->ShapeType(), moShapeTypePolygon);

  const TableDesc t = ds->TableDesc();
  const std::vector<std::pair<QString, int>> fields = {
      {"编号", moString}, {"面积", moDouble}, {"株数", moLong}, {"调查日期", moDate},
      {"有效", moBoolean}};
  for (const auto& [name, type] : fields) {
    SCOPED_TRACE(name.toStdString());
    ASSERT_GE(t.IndexOf(name), 0);
    EXPECT_EQ(t.FieldType(t.IndexOf(name)), type);
  }
  EXPECT_EQ(t.FieldLength(t.IndexOf("编号")), 20);

  auto s = ds->Store();
  ASSERT_TRUE(s);
  ASSERT_EQ(s->RecordCount(), 2);
  EXPECT_FALSE(s->Updatable());
  EXPECT_EQ(Column(*s, t.IndexOf("编号")), (QStringList{"2301-01", "杉木林 02"}));
  EXPECT_EQ(s->Value(0, t.IndexOf("面积")).toDouble(), 98.5);
  EXPECT_EQ(s->Value(0, t.IndexOf("株数")).toInt(), 1200);
  EXPECT_EQ(s->Value(0, t.IndexOf("调查日期")).toDate(), QDate(2024, 5, 6));
  EXPECT_EQ(s->Value(0, t.IndexOf("有效")), QVariant(true));
  EXPECT_EQ(s->Value(1, t.IndexOf("有效")), QVariant(false));
  // NULL is an empty value, not 0.
  EXPECT_FALSE(s->Value(1, t.IndexOf("面积")).isValid());
  EXPECT_FALSE(s->Value(1, t.IndexOf("株数")).isValid());

  // Rings as a shapefile keeps them: the outer one clockwise, the hole not.
  const shp::Geometry& g = s->GeometryOf(0);
  EXPECT_EQ(g.xy, (std::vector<double>{0, 0, 0, 10, 10, 10, 10, 0, 0, 0,  //
                                       2, 2, 4, 2, 4, 4, 2, 4, 2, 2}));
  EXPECT_EQ(g.parts, (std::vector<int>{0, 5}));
  EXPECT_EQ(g.xmax, 10);
  EXPECT_TRUE(s->GeometryOf(1).IsNull());

  // CGCS2000, from the table's SRID.
  const CoordSys cs = s->CoordinateSystem();
  EXPECT_FALSE(cs.IsNothing());
  EXPECT_FALSE(cs.IsProjected());
  EXPECT_EQ(cs.Type(), 4490);
  EXPECT_EQ(c.FindCoordinateSystem(mPatches).Type(), 4490);
}

TEST_F(PostgisServer, TableNamesWithQuotesAreTablesLikeAnyOther) {
  DataConnection c = Login(mEnv.user, mEnv.password);
  ASSERT_TRUE(c.Connect());
  auto ds = c.FindGeoDataset(mOdd);
  ASSERT_TRUE(ds);
  EXPECT_EQ(ds->Name(), mOdd);
  // A column of any geometry takes the kind of its first shape; a shape of
  // another kind keeps its values, with no shape.
  EXPECT_EQ(ds->ShapeType(), moShapeTypePoint);
  auto s = ds->Store();
  ASSERT_TRUE(s);
  EXPECT_EQ(Column(*s, ds->TableDesc().IndexOf("name")), (QStringList{"a", "b", "c"}));
  EXPECT_EQ(s->GeometryOf(1).xy, (std::vector<double>{3, 4}));
  EXPECT_TRUE(s->GeometryOf(2).IsNull());
  EXPECT_TRUE(c.FindCoordinateSystem(mOdd).IsNothing());

  // A name that is not a table is just not found, whatever it holds.
  const QStringList strangers = {"x' OR '1'='1", mPatches + "; DROP TABLE " + mPatches,
                                 "\"" + mPatches + "\"", ""};
  for (const QString& name : strangers)
    EXPECT_FALSE(c.FindGeoDataset(name)) << name.toStdString();
  EXPECT_TRUE(c.FindGeoDataset(mPatches));
  // Server datasets are read-only.
  EXPECT_FALSE(c.AddGeoDataset("new_layer", moShapeTypePoint, TableDesc()));
}

// A table is described when it is found and read when its records are
// first asked for: rows written in between are there, a table dropped in
// between gives no records, and the connection may be closed meanwhile.
TEST_F(PostgisServer, ATableIsReadWhenItsRecordsAreFirstAskedFor) {
  DataConnection c = Login(mEnv.user, mEnv.password);
  ASSERT_TRUE(c.Connect());
  auto ds = c.FindGeoDataset(mPatches);
  ASSERT_TRUE(ds);
  auto plain = c.FindGeoDataset(mOdd);
  ASSERT_TRUE(plain);
  EXPECT_EQ(ds->CoordinateSystem().Type(), 4490) << "known before the records";
  EXPECT_EQ(ds->TableDesc().IndexOf("编号") >= 0, true);
  c.Disconnect();
  ASSERT_TRUE(Sql(QString("INSERT INTO %1 (编号) VALUES ('2301-03'); DROP TABLE %2;")
                      .arg(mPatches, Ident(mOdd))));
  auto s = ds->Store();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->RecordCount(), 3);
  EXPECT_EQ(ds->Store(), s) << "read once";
  EXPECT_FALSE(plain->Store());
  EXPECT_FALSE(plain->Records());
}
