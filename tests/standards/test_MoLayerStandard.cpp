// The layer standards: the link, the checks of a layer against a standard,
// naming a layer's standard, aliases and field lists, creating a layer to a
// standard and defining a standard from a layer; and the shipped rows and
// templates themselves.

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <functional>

#include "coords/MoProjection.h"
#include "map/core/MoShapFile.h"
#include "platform/ado/Recordset.h"
#include "platform/mo/FeatureStore.h"
#include "platform/vb/Ansi.h"
#include "tests/support/MoTables.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/standards/StandardFixtures.h"

using standards_test::LinkedTest;
using standards_test::MakeShapefile;
using standards_test::ModelDir;
using standards_test::TableOfFile;
using testing_support::ScriptedResponder;

namespace {

// Checks the layer standards against real shapefiles and the rows of the table 图层标准. The base
// fixture gives a test an open link on the shared standard object and a temporary folder; the test
// then makes or copies layers there and asks whether they match, what they are called or which
// fields they should have. The link is shared state, so a test that writes rows switches to a
// scratch copy of the database first, and the shipped one stays as built. Many calls pass a record
// set along: a check fills it from a path, and a later call with an empty path works on what it
// holds, so the order of such calls matters.
const QString kForest = QStringLiteral("林相图层");
const QString kImport = QStringLiteral("导入图层");

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class LayerStandard : public LinkedTest {};

// A project folder made from the shipped templates; `change` may then alter
// its layers.
QString TemplateProject(const QString& folder,
                        const std::function<void(const QString&)>& change = {}) {
  // `folder` must end with a slash, because file names are appended to it directly. EXPECT is used
  // since GoogleTest's ASSERT macros can only return from a function without a result.
  MoShapFile files;
  EXPECT_TRUE(files.CopyShap(ModelDir() + QStringLiteral("林区.shp"), folder + QStringLiteral("林区.shp")));
  EXPECT_TRUE(files.CopyShap(ModelDir() + QStringLiteral("林带.shp"), folder + QStringLiteral("林带.shp")));
  if (change) change(folder);
  return folder;
}

// Makes `folder`林区.shp anew with the template's fields as `edit` leaves them.
void RemakePolygons(const QString& folder, const std::function<void(mo::TableDesc&)>& edit) {
  // The fields are read from the shipped template, not from the copy in `folder`. TableOfFile
  // answers a file it cannot open with an empty table, so the count check stops the edit from
  // working on nothing.
  mo::TableDesc t = TableOfFile(ModelDir() + QStringLiteral("林区.shp"));
  ASSERT_GT(t.FieldCount(), 0);
  edit(t);
  // The copied layer has to go before one with other fields can take its name. The new layer has
  // no records, which is enough for checks that look at fields and geometry.
  MoShapFile().DeleteShap(folder + QStringLiteral("林区.shp"));
  MakeShapefile(folder, QStringLiteral("林区"), mo::moShapeTypePolygon, t);
}

// Each case alters at most the polygon layer of a fresh project, and both layers are then checked
// on their own, so a fault in one must not colour the answer for the other.
TEST_F(LayerStandard, AProjectOpensOnlyWhenBothLayersMatchTheForestStandard) {
  struct Case {
    const char* what;
    // Empty for the untouched project; TemplateProject calls it only when it is set.
    std::function<void(const QString&)> change;
    bool polygonOk;
    bool lineOk;
  };
  // 林带.shp is left as shipped in all of these cases, which is why `lineOk` is true throughout.
  const Case cases[] = {
      {"the shipped templates", {}, true, true},
      {"one field renamed",
       [](const QString& f) {
         // The number of fields stays the same here, so only a comparison by name can tell this
         // layer from the template.
         RemakePolygons(f, [](mo::TableDesc& t) {
           t.SetFieldName(t.IndexOf(QStringLiteral("小班号")), QStringLiteral("小班"));
         });
       },
       false, true},
      {"one field missing",
       [](const QString& f) {
         RemakePolygons(f, [](mo::TableDesc& t) {
           // The last field dropped, so every other name stays.
           t.SetFieldCount(t.FieldCount() - 1);
         });
       },
       false, true},
      {"one field more",
       [](const QString& f) {
         // All names of the standard are still present, so the check must also refuse a surplus
         // field. The count has to grow first: only then does FieldCount() - 1 point at the new
         // field instead of the template's last one.
         RemakePolygons(f, [](mo::TableDesc& t) {
           t.SetFieldCount(t.FieldCount() + 1);
           t.SetFieldName(t.FieldCount() - 1, QStringLiteral("ID"));
           t.SetFieldLength(t.FieldCount() - 1, 10);
         });
       },
       false, true},
      {"the line layer in place of the polygon layer",
       [](const QString& f) {
         // The file keeps the expected name but holds lines, so the answer has to come from the
         // content and not from the file name.
         MoShapFile files;
         files.DeleteShap(f + QStringLiteral("林区.shp"));
         files.CopyShap(ModelDir() + QStringLiteral("林带.shp"), f + QStringLiteral("林区.shp"));
       },
       false, true},
      {"fields in another order, other widths",
       [](const QString& f) {
         // Swaps two names by place and narrows one field to 7; the loose check must accept both
         // changes. Both places are looked up before the first rename, since after it two fields
         // would be called 备注 and a lookup by that name would be ambiguous.
         RemakePolygons(f, [](mo::TableDesc& t) {
           const int a = t.IndexOf(QStringLiteral("苏木镇")), b = t.IndexOf(QStringLiteral("备注"));
           t.SetFieldName(a, QStringLiteral("备注"));
           t.SetFieldName(b, QStringLiteral("苏木镇"));
           t.SetFieldLength(b, 7);
         });
       },
       true, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A numbered folder per case ("0/", "1/" and so on) keeps the files of one case out of the
    // next.
    const QString project = folder + QString::number(n++) + QStringLiteral("/");
    ASSERT_TRUE(QDir().mkpath(project));
    TemplateProject(project, c.change);
    RecordsetPtr none;
    EXPECT_EQ(myMoLayerStandard().AscertainLayer(kForest, QStringLiteral("面"), none,
                                                 project + QStringLiteral("林区.shp")),
              c.polygonOk);
    // A second empty pointer, so that the line check is not handed the polygon layer's records
    // from the call above.
    RecordsetPtr none2;
    EXPECT_EQ(myMoLayerStandard().AscertainLayer(kForest, QStringLiteral("线"), none2,
                                                 project + QStringLiteral("林带.shp")),
              c.lineOk);
  }
}

TEST_F(LayerStandard, TheBuiltTemplatesMatchTheirStandardFieldForField) {
  for (const auto& [file, type] : {std::pair{"林区.shp", "面"}, std::pair{"林带.shp", "线"}}) {
    const QString path = ModelDir() + QString::fromUtf8(file);
    RecordsetPtr rs;
    // The strict form is used, so widths, types and decimals of the built templates are compared
    // as well as the names.
    EXPECT_TRUE(myMoLayerStandard().AscertainLayer_b(kForest, QString::fromUtf8(type), rs, path));
    ASSERT_NE(rs, nullptr) << "the opened records are handed back";
    RecordsetPtr again;
    EXPECT_EQ(myMoLayerStandard().IdentifyLayerName(again, path), kForest);
    // The system coordinate system and a symbol file beside each template.
    const mo::CoordSys cs = MoProjection().ReadCoordinateSystemFile(path);
    EXPECT_TRUE(mo::CompareCoordSys(cs, mySysCoordinateSystem())) << file;
    EXPECT_TRUE(QFileInfo::exists(QString(path).replace(".shp", ".xml"))) << file;
  }
}

TEST_F(LayerStandard, WithTheLinkClosedNothingIsAskedAndNoFileOpened) {
  // TearDown breaks the link once more, so breaking a link that is already closed must be
  // accepted.
  myMoLayerStandard().BreakDataBaseLink();
  EXPECT_FALSE(myMoLayerStandard().Link().State);
  RecordsetPtr rs;
  // The path names a layer that would match with the link open. A false result with `rs` still
  // null therefore shows that the link is tested before the file is touched.
  EXPECT_FALSE(myMoLayerStandard().AscertainLayer(kForest, QString(), rs, ModelDir() + "林区.shp"));
  EXPECT_EQ(rs, nullptr) << "the file was not opened";
  EXPECT_FALSE(myMoLayerStandard().AscertainLayer_b(kForest, QString(), rs, ModelDir() + "林区.shp"));
  EXPECT_EQ(myMoLayerStandard().IdentifyLayerName(rs, ModelDir() + "林区.shp"), QString());
  EXPECT_EQ(myMoLayerStandard().IdentifyLayerType(rs, ModelDir() + "林区.shp"), QString());
  EXPECT_EQ(rs, nullptr);
  EXPECT_EQ(myMoLayerStandard().FieldAlias(kForest, "图斑编号", "面"), QString());
  EXPECT_EQ(myMoLayerStandard().FieldIndeed(kForest, "图斑编号", "面"), QString());
  EXPECT_TRUE(myMoLayerStandard().GetIndeedFields(kForest, "面").isEmpty());
  EXPECT_TRUE(myMoLayerStandard().GetAliasFields(kForest, "面").isEmpty());
}

TEST_F(LayerStandard, TheGeometryWordIsTheLayersOwnUnlessOneIsAsked) {
  RecordsetPtr rs;
  // Empty: any geometry, looked up under the layer's own word.
  EXPECT_TRUE(myMoLayerStandard().AscertainLayer(kForest, QString(), rs, ModelDir() + "林带.shp"));
  // The layer's records are reused: "线" holds, "面" does not.
  EXPECT_TRUE(myMoLayerStandard().AscertainLayer(kForest, QStringLiteral("线"), rs, QString()));
  // The empty path makes this call and the next depend on the first one, which filled `rs` with
  // the line layer. Run before it, they would have no layer to look at.
  EXPECT_FALSE(myMoLayerStandard().AscertainLayer(kForest, QStringLiteral("面"), rs, QString()));
  EXPECT_EQ(myMoLayerStandard().IdentifyLayerType(rs, QString()), QStringLiteral("线"));
}

// The pick lists show a standard as name "-" type; a name may hold "-".
TEST(StandardEntry, TheTypeFollowsTheLastDash) {
  struct Case {
    const char* entry;
    const char* name;
    const char* type;
  };
  // "A-B-面" splits at its second dash into "A-B" and "面", while "-点" has an empty name. An entry
  // without a dash is all name and has an empty type.
  const Case cases[] = {
      {"林相图层-面", "林相图层", "面"}, {"A-B-面", "A-B", "面"}, {"-点", "", "点"},
      {"无类型", "无类型", ""},          {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    const QString entry = QString::fromUtf8(c.entry);
    EXPECT_EQ(MoLayerStandard::EntryName(entry), QString::fromUtf8(c.name));
    EXPECT_EQ(MoLayerStandard::EntryType(entry), QString::fromUtf8(c.type));
    // A joined entry holds a dash, so "无类型" and the empty entry could not come back from their
    // parts; only the others are joined again.
    if (entry.contains(QLatin1Char('-')))
      EXPECT_EQ(MoLayerStandard::StandardEntry(QString::fromUtf8(c.name), QString::fromUtf8(c.type)), entry);
  }
}

TEST_F(LayerStandard, AMultipointLayerMatchesNoStandard) {
  const mo::TableDesc table = TableOfFile(ModelDir() + QStringLiteral("林区.shp"));
  // The layer carries the forest template's own fields, so nothing but its geometry can cause the
  // refusal. It exists only in memory, hence the empty paths below: the calls have to work on
  // `rs`.
  auto store = mo::FeatureStore::InMemory(mo::moShapeTypeMultipoint, table, {}, {});
  ASSERT_NE(store, nullptr);
  RecordsetPtr rs = mo::GeoDataset::FromStore(store, QStringLiteral("多点"))->Records();
  ASSERT_NE(rs, nullptr);
  EXPECT_FALSE(myMoLayerStandard().AscertainLayer(kForest, QString(), rs, QString()));
  EXPECT_EQ(myMoLayerStandard().IdentifyLayerName(rs, QString()), QString());
}

TEST_F(LayerStandard, NamingTellsTheImportStandardFromTheForestStandard) {
  // An import layer made to its standard, and an outside layer of no standard.
  ASSERT_TRUE(myMoLayerStandard().CreateNewLayer(kImport, QStringLiteral("面"),
                                                 folder + QStringLiteral("导入.shp"),
                                                 mo::CoordSys(), false));
  // Its single field is also a field of the forest standard, so sharing a name is not enough to be
  // given that standard.
  MakeShapefile(folder, QStringLiteral("外来"), mo::moShapeTypePolygon,
                TableOf({{"图斑编号", mo::moString, 30}}));
  RecordsetPtr rs;
  EXPECT_EQ(myMoLayerStandard().IdentifyLayerName(rs, folder + QStringLiteral("导入.shp")), kImport);
  EXPECT_EQ(rs, nullptr) << "naming from a path leaves the caller's variable alone";
  EXPECT_EQ(myMoLayerStandard().IdentifyLayerName(rs, folder + QStringLiteral("外来.shp")), QString());
  // A file that does not exist gives the same empty name as a layer of no standard; a caller
  // cannot tell the two apart by the result.
  EXPECT_EQ(myMoLayerStandard().IdentifyLayerName(rs, folder + QStringLiteral("没有.shp")), QString());
}

TEST_F(LayerStandard, AliasesAndFieldListsFollowTheRowsInOrder) {
  MoLayerStandard& s = myMoLayerStandard();
  // FieldAlias goes from field name to alias and FieldIndeed goes back. A type made only of blanks
  // counts as no type, while a real type without rows, such as 点, finds nothing.
  EXPECT_EQ(s.FieldAlias(kForest, "林木所有权", "面"), QStringLiteral("森林或林木所有权"));
  EXPECT_EQ(s.FieldAlias(kForest, "林木所有权", "   "), QStringLiteral("森林或林木所有权"));
  EXPECT_EQ(s.FieldIndeed(kForest, "发包方法定代表人", "线"), QStringLiteral("发包方法人"));
  EXPECT_EQ(s.FieldAlias(kForest, "没有的字段", "面"), QString());
  EXPECT_EQ(s.FieldAlias(kForest, "林木所有权", "点"), QString());

  const QStringList names = s.GetIndeedFields(kForest, "面");
  const QStringList aliases = s.GetAliasFields(kForest, "面");
  // The two lists are parallel: the alias of a field stands at the same index as its name, so they
  // must be equally long.
  ASSERT_EQ(names.size(), aliases.size());
  ASSERT_FALSE(names.isEmpty());
  EXPECT_EQ(names.first(), QStringLiteral("苏木镇"));
  EXPECT_EQ(TableOfFile(ModelDir() + QStringLiteral("林区.shp")).FieldName(0), names.first());
  // A blank type merges both geometries of the name by their place.
  const QStringList both = s.GetIndeedFields(kForest, " ");
  // The polygon and line standards have equally many fields, so the merged list is twice as long.
  // Its first two entries are place 1 of each geometry, which is the same field name.
  EXPECT_EQ(both.size(), 2 * names.size());
  EXPECT_EQ(both.mid(0, 2), (QStringList{names[0], names[0]}));
  EXPECT_TRUE(s.GetIndeedFields(QStringLiteral("Trimble图层"), QString()).isEmpty());
}

// ---- the shipped rows ----------------------------------------------------------

struct Row {
  QString name, alias, type;
  int width = 0, scale = 0;
};

std::vector<Row> Rows(const QString& layer, const QString& type) {
  // The arguments go into the statement as they stand, so they must hold no apostrophe. The rows
  // come back in the order of 字段序号.
  ado::Recordset rs;
  EXPECT_TRUE(myMoLayerStandard().Link().Query(
      QStringLiteral("select * from 图层标准 where 图层名称='%1' and 图层类型='%2' order by 字段序号")
          .arg(layer, type),
      rs, false));
  std::vector<Row> out;
  for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
    out.push_back({rs.Fields("字段名称").Value().toString(), rs.Fields("字段别名").Value().toString(),
                   rs.Fields("字段类型").Value().toString(), rs.Fields("字段宽度").Value().toInt(),
                   rs.Fields("小数位数").Value().toInt()});
  return out;
}

TEST_F(LayerStandard, ShippedStandardsFitShapefilesAndTheImportFitsTheProjectLayers) {
  // What the import reads by name from an import layer.
  const QStringList importReads = QStringLiteral(
      "图斑编号 苏木镇 嘎查村 身份证编号 单位或个人 法定代表人 通讯地址 林地权属 林木权属 组社 小地名 "
      "座落 面积 株数 共有权利人 工程类别 林地种类 森林类别 公益林类型 事权级 一级林种 二级林种 起源 "
      "优势树种 树种组成 造林年度 调查方法 调查人 调查时间 注记 备注 生态区位 郁闭度 坡向 坡度 坡位 "
      "海拔高 整地方式 造林方式 株行距 成活率 保存率 土壤名称 平均年龄 龄级 平均树高 平均直径 "
      "小班蓄积量 公顷蓄积量 地被物名称 地被覆盖度 其它记载 证明文件名 证明文件号 使用起期 使用期 "
      "合同字号 发包方法人 登记类型 主要材料 支付方式").split(' ');
  for (const QString& type : {QStringLiteral("面"), QStringLiteral("线")}) {
    SCOPED_TRACE(type.toStdString());
    const std::vector<Row> forest = Rows(kForest, type), import = Rows(kImport, type);
    ASSERT_FALSE(forest.empty());
    ASSERT_FALSE(import.empty());
    // Starts at 1 for the deletion flag that precedes the fields of each dBase record.
    int recordLength = 1;
    QSet<QString> seen;
    for (const Row& r : forest) {
      // The limit of a dBase field name is 10 bytes, not characters, so the encoded form is
      // measured: 发包方法人, five characters of two bytes each, just fits.
      EXPECT_LE(vb::ansi::Encode(r.name).size(), 10) << r.name.toStdString();
      EXPECT_FALSE(seen.contains(r.name)) << r.name.toStdString();
      seen.insert(r.name);
      EXPECT_FALSE(r.alias.isEmpty());
      EXPECT_TRUE(QSet<QString>({"文本", "数字", "日期", "是否"}).contains(r.type));
      // Dates and yes/no fields have fixed sizes in the file, so their width column is not used. A
      // text of 30, a date and a yes/no field would give 1 + 30 + 8 + 1 = 40.
      recordLength += r.type == "日期" ? 8 : r.type == "是否" ? 1 : r.width;
    }
    // Within what dBase III readers take.
    EXPECT_LT(recordLength, 4000);
    for (const char* id : {"图斑编号", "图斑号", "面积", "四至"})
      EXPECT_TRUE(seen.contains(QString::fromUtf8(id))) << id;
    // Every import field is a field of the project layer of the same kind.
    QSet<QString> importNames;
    for (const Row& r : import) {
      importNames.insert(r.name);
      const auto same = std::find_if(forest.begin(), forest.end(),
                                     [&](const Row& f) { return f.name == r.name; });
      // Fatal on purpose: `same` is dereferenced next, and at the end of the list it points to no
      // row.
      ASSERT_NE(same, forest.end()) << r.name.toStdString();
      EXPECT_EQ(same->type, r.type) << r.name.toStdString();
      EXPECT_EQ(same->width, r.width) << r.name.toStdString();
      EXPECT_EQ(same->scale, r.scale) << r.name.toStdString();
    }
    // Completes the chain: what the import reads is in the import standard, and the loop above has
    // shown that each import field exists alike in the project layer.
    for (const QString& f : importReads) EXPECT_TRUE(importNames.contains(f)) << f.toStdString();
  }
}

// ---- link ------------------------------------------------------------------------

TEST_F(LayerStandard, StartUpLinksASecondConnectionToTheSystemDatabase) {
  // As the main window links it (the fixture did): its own open connection.
  EXPECT_TRUE(myMoLayerStandard().Link().State);
  EXPECT_NE(&myMoLayerStandard().Link(), &myDbSystem());
  // With the system connection closed, the check below can only succeed over a connection that
  // belongs to the link itself.
  myDbSystem().CloseDataBase();
  RecordsetPtr rs;
  EXPECT_TRUE(myMoLayerStandard().AscertainLayer(kForest, "面", rs, ModelDir() + "林区.shp"));
  // Linking again with an empty string keeps the open link.
  EXPECT_TRUE(myMoLayerStandard().DataBaseLink(QString(), false));
  EXPECT_TRUE(myMoLayerStandard().Link().State);
}

TEST_F(LayerStandard, ADatabaseWithoutTheTableIsRefusedAndTheLinkClosed) {
  LinkScratchCopy();
  // The statement runs over the link, so the table must be dropped before the link is broken.
  // Linking again then has to notice that the table is gone.
  Exec(QStringLiteral("drop table 图层标准"));
  myMoLayerStandard().BreakDataBaseLink();
  EXPECT_FALSE(myMoLayerStandard().DataBaseLink(scratch, false));
  EXPECT_FALSE(myMoLayerStandard().Link().State);
  {
    // The same refusal, now with the prompt flag set, which adds the message; without the flag the
    // result is merely false.
    ScriptedResponder r;
    r.Msg(vb::vbOK, QStringLiteral("数据库中没有模块需要的表格,无法正常运行！"));
    EXPECT_FALSE(myMoLayerStandard().DataBaseLink(scratch, true));
    EXPECT_EQ(r.Prompts().at(0).title, QStringLiteral("提示"));
  }
  EXPECT_FALSE(myMoLayerStandard().Link().State);
}

// ---- strict check ------------------------------------------------------------------

TEST_F(LayerStandard, TheStrictCheckAlsoComparesTypesWidthsAndDecimals) {
  LinkScratchCopy();
  // %2 is used twice, so each field gets its own name as its alias.
  const QString insert = QStringLiteral(
      "insert into 图层标准(图层名称,图层类型,字段序号,字段名称,字段别名,字段类型,字段宽度,小数位数) "
      "values('测试','面',%1,'%2','%2','%3',%4,%5)");
  Exec(insert.arg("1", "名称", "文本", "20", "0"));
  Exec(insert.arg("2", "面积", "数字", "12", "2"));
  Exec(insert.arg("3", "日期", "日期", "8", "0"));
  Exec(insert.arg("4", "有效", "是否", "1", "0"));
  Exec(insert.arg("5", "株数", "数字", "8", "0"));
  ASSERT_TRUE(myMoLayerStandard().CreateNewLayer("测试", "面", folder + "测试.shp", mo::CoordSys(), false));
  struct Case {
    const char* what;
    mo::TableDesc table;
    // `loose` is the expected answer of AscertainLayer, `strict` that of AscertainLayer_b.
    bool loose, strict;
  };
  // The wrong layers differ from the standard in one property each: width 21 for 20, decimals 3
  // for 2, and a text of 8 where a date, also 8 wide, belongs. The last one can only be caught by
  // its type.
  const Case cases[] = {
      {"made from the standard", TableOfFile(folder + "测试.shp"), true, true},
      {"in another order",
       TableOf({{"株数", mo::moLong, 8}, {"有效", mo::moBoolean}, {"日期", mo::moDate},
                {"面积", mo::moDouble, 12, 2}, {"名称", mo::moString, 20}}),
       true, true},
      {"a text of another width",
       TableOf({{"名称", mo::moString, 21}, {"面积", mo::moDouble, 12, 2}, {"日期", mo::moDate},
                {"有效", mo::moBoolean}, {"株数", mo::moLong, 8}}),
       true, false},
      {"a number with other decimals",
       TableOf({{"名称", mo::moString, 20}, {"面积", mo::moDouble, 12, 3}, {"日期", mo::moDate},
                {"有效", mo::moBoolean}, {"株数", mo::moLong, 8}}),
       true, false},
      {"a text where a date belongs",
       TableOf({{"名称", mo::moString, 20}, {"面积", mo::moDouble, 12, 2}, {"日期", mo::moString, 8},
                {"有效", mo::moBoolean}, {"株数", mo::moLong, 8}}),
       true, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString name = QStringLiteral("层%1").arg(n++);
    MakeShapefile(folder, name, mo::moShapeTypePolygon, c.table);
    const QString path = folder + name + ".shp";
    RecordsetPtr a, b;
    EXPECT_EQ(myMoLayerStandard().AscertainLayer("测试", "面", a, path), c.loose);
    EXPECT_EQ(myMoLayerStandard().AscertainLayer_b("测试", "面", b, path), c.strict);
  }
  // A NULL width never matches.
  Exec(QStringLiteral("update 图层标准 set 字段宽度=Null where 图层名称='测试' and 字段名称='名称'"));
  RecordsetPtr rs;
  // The refused check still leaves the opened records in `rs`, and the loose check below uses them
  // through its empty path. That one passes because it does not look at widths.
  EXPECT_FALSE(myMoLayerStandard().AscertainLayer_b("测试", "面", rs, folder + "测试.shp"));
  EXPECT_TRUE(myMoLayerStandard().AscertainLayer("测试", "面", rs, QString()));
}

TEST_F(LayerStandard, AStandardWithoutRowsMatchesOnlyALayerWithoutFields) {
  LinkScratchCopy();
  // The only row of this standard is for lines. The layers below are points and are asked with an
  // empty type, so the lookup uses 点 and finds no rows, even though 一字段 has a field of the same
  // name.
  Exec(QStringLiteral("insert into 图层标准(图层名称,图层类型,字段序号,字段名称,字段别名,字段类型,"
                      "字段宽度,小数位数) values('空点','线',1,'名称','名称','文本',10,0)"));
  MakeShapefile(folder, "无字段", mo::moShapeTypePoint, mo::TableDesc());
  MakeShapefile(folder, "一字段", mo::moShapeTypePoint, TableOf({{"名称", mo::moString, 10}}));
  RecordsetPtr a, b;
  EXPECT_TRUE(myMoLayerStandard().AscertainLayer("空点", "", a, folder + "无字段.shp"));
  EXPECT_FALSE(myMoLayerStandard().AscertainLayer("空点", "", b, folder + "一字段.shp"));
}

// ---- creation --------------------------------------------------------------------

TEST_F(LayerStandard, CreatingALayerSaysWhatFailedWhenAsked) {
  LinkScratchCopy();
  Exec(QStringLiteral("insert into 图层标准(图层名称,图层类型,字段序号,字段名称,字段别名,字段类型,"
                      "字段宽度,小数位数) values('坏','面',1,'名称','名称','数字',Null,0)"));
  struct Case {
    const char* what;
    QString name, type, path;
    bool prompt;
    QString message;  // "" for none
    bool result;
  };
  const QString missing = folder + QStringLiteral("没有/层.shp");
  // The order matters: the first case makes 新.shp, and the third and fourth need it to be there
  // already. The last case expects its message although `prompt` is false, so a NULL width is
  // reported even when quiet.
  const Case cases[] = {
      {"a new layer", kForest, "面", folder + "新.shp", true, "创建成功！", true},
      {"quietly", kForest, "线", folder + "新线.shp", false, "", true},
      {"an existing file", kForest, "面", folder + "新.shp", true, "创建失败！", false},
      {"an existing file, quietly", kForest, "面", folder + "新.shp", false, "", false},
      {"a folder that is not there", kForest, "面", missing, true,
       "路径[" + missing + "]无法连接,创建失败！", false},
      {"an unknown geometry", kForest, "多边形", folder + "多.shp", true, "未知图层类型,创建失败！", false},
      {"a NULL width, quietly", "坏", "面", folder + "坏.shp", false, "创建失败！", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new responder per case, so that the first prompt recorded is the one of this case.
    ScriptedResponder r;
    if (!c.message.isEmpty()) r.Msg(vb::vbOK, c.message);
    EXPECT_EQ(myMoLayerStandard().CreateNewLayer(c.name, c.type, c.path, mo::CoordSys(), c.prompt),
              c.result);
    if (!c.message.isEmpty()) {
      EXPECT_EQ(r.Prompts().at(0).title, QStringLiteral("提示"));
    }
  }
  // A failed creation must leave no file behind.
  EXPECT_FALSE(QFileInfo::exists(folder + "坏.shp"));
  // Made in the system coordinate system; another one is written as given.
  EXPECT_TRUE(mo::CompareCoordSys(MoProjection().ReadCoordinateSystemFile(folder + "新线.shp"),
                                  mySysCoordinateSystem()));
}

TEST_F(LayerStandard, ALayerMadeFromAnEmptyStandardHasNoFields) {
  mo::GeoCoordSys wgs;
  ASSERT_TRUE(wgs.SetType(4326));
  // The import standard has no rows for points, yet creation succeeds and gives a layer without
  // fields. The coordinate system passed in is written, whereas an empty one is replaced by the
  // system's.
  ASSERT_TRUE(myMoLayerStandard().CreateNewLayer(kImport, "点", folder + "点.shp", wgs, false));
  EXPECT_EQ(TableOfFile(folder + "点.shp").FieldCount(), 0);
  EXPECT_TRUE(mo::CompareCoordSys(MoProjection().ReadCoordinateSystemFile(folder + "点.shp"), wgs));
}

// ---- definition --------------------------------------------------------------------

TEST_F(LayerStandard, DefiningAStandardWritesARowPerFieldOfAKnownType) {
  LinkScratchCopy();
  MakeShapefile(folder, "源", mo::moShapeTypeLine,
                TableOf({{"名称", mo::moString, 12}, {"株数", mo::moLong, 6},
                         {"日期", mo::moDate}, {"有效", mo::moBoolean},
                         {"面积", mo::moDouble, 10, 3}}));
  RecordsetPtr rs = myMoNormal().PathToRecordset(folder + "源.shp");
  ASSERT_NE(rs, nullptr);
  // The result is 1 when the rows were written, 2 when the name is taken and 0 when there are no
  // records to read from.
  EXPECT_EQ(myMoLayerStandard().DefinitionLayerStandard("新标准", rs), 1);
  ado::Recordset rows;
  ASSERT_TRUE(myMoLayerStandard().Link().Query(
      "select * from 图层标准 where 图层名称='新标准' order by 字段序号", rows, false));
  QStringList got;
  for (rows.MoveFirst(); !rows.Eof(); rows.MoveNext())
    got << QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
               .arg(rows.Fields("图层类型").Value().toString(), rows.Fields("字段序号").Value().toString(),
                    rows.Fields("字段名称").Value().toString(), rows.Fields("字段别名").Value().toString(),
                    rows.Fields("字段类型").Value().toString(), rows.Fields("字段宽度").Value().toString(),
                    rows.Fields("小数位数").Value().toString());
  // The date and the yes/no field were declared without a width; their rows carry the fixed 8 and
  // 1.
  EXPECT_EQ(got, (QStringList{"线 1 名称 名称 文本 12 0", "线 2 株数 株数 数字 6 0",
                              "线 3 日期 日期 日期 8 0", "线 4 有效 有效 是否 1 0",
                              "线 5 面积 面积 数字 10 3"}));
  // The standard written describes its layer, strictly.
  EXPECT_TRUE(myMoLayerStandard().AscertainLayer_b("新标准", "线", rs, QString()));

  // A name that exists under another geometry: nothing written.
  ScriptedResponder r;
  // The responder is set up only now because the first definition is expected to ask nothing.
  r.Msg(vb::vbOK, QStringLiteral("图层名称为[新标准]的标准已存在。"));
  RecordsetPtr polygons = myMoNormal().PathToRecordset(ModelDir() + "林区.shp");
  EXPECT_EQ(myMoLayerStandard().DefinitionLayerStandard("新标准", polygons), 2);
  EXPECT_EQ(myMoLayerStandard().GetIndeedFields("新标准", "面"), QStringList());
  EXPECT_EQ(myMoLayerStandard().DefinitionLayerStandard("再一个", nullptr), 0);
}

TEST_F(LayerStandard, AFieldOfAnotherTypeLeavesAGapInThePlaces) {
  LinkScratchCopy();
  // A layer whose second field is of a type no standard holds.
  mo::TableDesc t = TableOf({{"名称", mo::moString, 10}, {"其它", mo::moString, 10}, {"株数", mo::moLong, 6}});
  // Set after the table is built, at index 1, which is the second field.
  t.SetFieldType(1, 99);
  auto store = mo::FeatureStore::InMemory(mo::moShapeTypePolygon, t, {}, {});
  ASSERT_NE(store, nullptr);
  RecordsetPtr rs = mo::GeoDataset::FromStore(store, "内存")->Records();
  EXPECT_EQ(myMoLayerStandard().DefinitionLayerStandard("有缺", rs), 1);
  ado::Recordset rows;
  ASSERT_TRUE(myMoLayerStandard().Link().Query(
      "select 字段序号,字段名称 from 图层标准 where 图层名称='有缺' order by 字段序号", rows, false));
  QStringList got;
  for (rows.MoveFirst(); !rows.Eof(); rows.MoveNext())
    got << rows.Fields(0).Value().toString() + rows.Fields(1).Value().toString();
  // 株数 keeps 3, its place in the layer, instead of moving up to 2: the number counts the layer's
  // fields and not the rows written.
  EXPECT_EQ(got, (QStringList{"1名称", "3株数"}));
}

TEST_F(LayerStandard, QuotesInNamesStayInsideTheirLiterals) {
  LinkScratchCopy();
  MakeShapefile(folder, "引号", mo::moShapeTypePoint, TableOf({{"a'b", mo::moString, 5}}));
  RecordsetPtr rs = myMoNormal().PathToRecordset(folder + "引号.shp");
  // Placed in a statement unescaped, this name would read as 图层名称='x' or '1'='1', which holds for
  // every row, so a lookup by name alone would find a standard that does not exist. The result 1
  // shows that the name was taken as plain text.
  EXPECT_EQ(myMoLayerStandard().DefinitionLayerStandard("x' or '1'='1", rs), 1);
  // The field name has a quote too, so it must survive both being written and being read back; the
  // next call also uses it as a search value.
  EXPECT_EQ(myMoLayerStandard().GetIndeedFields("x' or '1'='1", "点"), QStringList{"a'b"});
  EXPECT_EQ(myMoLayerStandard().FieldAlias("x' or '1'='1", "a'b", ""), QStringLiteral("a'b"));
  RecordsetPtr again;
  EXPECT_TRUE(myMoLayerStandard().AscertainLayer("x' or '1'='1", "点", again, folder + "引号.shp"));
}

}  // namespace
