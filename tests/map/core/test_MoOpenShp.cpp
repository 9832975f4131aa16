// The shapefile opener: pointing its connection at a folder and when it
// reconnects, layers with the layer identity and their symbol files (read,
// written when missing, left alone when a symbol is given), adding to a map,
// and the folder and file dialogs.

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "map/core/MoOpenShp.h"
#include "map/display/MoSymbol.h"
#include "platform/mo/Map.h"
#include "tests/map/core/OpenerFixtures.h"
#include "tests/support/DeepXml.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ScriptedResponder.h"

using namespace opener_test;

namespace {

class OpenShp : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mDir.isValid());
    mFolder = mDir.path() + "/";
    MakeShapefile(mFolder, "patches", mo::moShapeTypePolygon);
    MakeShapefile(mFolder, "roads", mo::moShapeTypeLine);
  }
  QString Path(const QString& name) const { return mFolder + name; }
  QString SymbolFile(const QString& name) const { return Path(name + ".xml"); }
  bool Open(MoOpenShp& o) {
    // OpenDataBase takes the path by reference and may change it, so a copy is passed and mFolder
    // stays as it was.
    QString f = mFolder;
    return o.OpenDataBase(f, false);
  }
  // A symbol file of `name` whose fill has this colour.
  void WriteSymbolFile(const QString& name, int color) {
    ORVEXSymbol record;
    record.MoSymbol.SetSymbolType(mo::moFillSymbol);
    record.MoSymbol.SetColor(color);
    ASSERT_TRUE(MoSymbol().WriteSymbol(SymbolFile(name), record));
  }

  QTemporaryDir mDir;
  QString mFolder;
  MoOpenShp mOpen;
};

TEST_F(OpenShp, AFolderGetsItsSeparatorAlsoInTheCallersVariable) {
  // Without a trailing separator; the call must add it to this variable, to FolderPath() and to
  // the connection alike.
  QString folder = mDir.path();
  ASSERT_TRUE(mOpen.OpenDataBase(folder, false));
  EXPECT_EQ(folder, mFolder);
  EXPECT_EQ(mOpen.FolderPath(), mFolder);
  EXPECT_EQ(mOpen.myDataConnection().Database(), mFolder);
  EXPECT_TRUE(mOpen.myDataConnection().Connected());
}

// The folder is moved away after the first connection: a call that keeps
// the connection still answers true, one that connects again fails.
TEST_F(OpenShp, TheSameFolderKeepsTheConnectionAnotherOrOpenAgainReconnects) {
  ASSERT_TRUE(QDir(mFolder).mkdir("Data"));
  const QString data = mFolder + "Data/";
  QString f = data;
  ASSERT_TRUE(mOpen.OpenDataBase(f, false));
  ASSERT_TRUE(QDir(mFolder).rename("Data", "moved"));

  f = data;
  EXPECT_TRUE(mOpen.OpenDataBase(f, false)) << "same folder: kept";
  f.clear();
  // An empty path falls back on the folder used last and does not write it into the caller's
  // variable, hence the check that f is still empty.
  EXPECT_TRUE(mOpen.OpenDataBase(f, false)) << "empty path: the folder used last, kept";
  EXPECT_TRUE(f.isEmpty());
  f = data;
  // The folder is gone, so true could only come from the old connection. OpenAgain must not use
  // that one.
  EXPECT_FALSE(mOpen.OpenDataBase(f, true)) << "OpenAgain connects afresh";

  ASSERT_TRUE(QDir(mFolder).rename("moved", "Data"));
  f = data;
  ASSERT_TRUE(mOpen.OpenDataBase(f, false));
  ASSERT_TRUE(QDir(mFolder).rename("Data", "moved"));
  // "Data" is away at this point, so neither spelling can be opened, even on a file system that
  // ignores case. True would mean the old connection was kept; false shows that the two spellings
  // are told apart.
  f = mFolder + "data";  // the same text in other letter case is another folder
  EXPECT_FALSE(mOpen.OpenDataBase(f, false));
  // The new folder is remembered, with its separator, although connecting to it failed.
  EXPECT_EQ(mOpen.FolderPath(), mFolder + "data/");
}

TEST_F(OpenShp, WithoutAnyFolderGivenNothingConnects) {
  // Forcing a new connection makes no difference when there is neither a given nor a remembered
  // folder.
  for (bool again : {false, true}) {
    MoOpenShp fresh;
    QString none;
    EXPECT_FALSE(fresh.OpenDataBase(none, again));
    EXPECT_TRUE(fresh.TabelNames().isEmpty());
    EXPECT_FALSE(fresh.GetLayer("patches").has_value());
  }
}

TEST_F(OpenShp, NamesAreTheFolderShapefilesReadAnew) {
  ASSERT_TRUE(Open(mOpen));
  EXPECT_EQ(mOpen.TabelNames(), QStringList({"patches", "roads"}));
  // Added after the folder was opened. It must show up without another OpenDataBase, so the names
  // may not be cached.
  MakeShapefile(mFolder, "wells", mo::moShapeTypePoint);
  EXPECT_EQ(mOpen.TabelNames(), QStringList({"patches", "roads", "wells"}));
}

TEST_F(OpenShp, ALayerCarriesTheIdentityAndWritesAMissingSymbolFileOnce) {
  ASSERT_TRUE(Open(mOpen));
  ASSERT_FALSE(QFileInfo::exists(SymbolFile("roads")));
  // The symbol goes in and out. Empty on the way in, it asks GetLayer to find one from the symbol
  // file or the default; on return it holds the one applied.
  std::optional<mo::Symbol> symbol;
  const auto layer = mOpen.GetLayer("roads", symbol);
  ASSERT_TRUE(layer.has_value());
  EXPECT_EQ(layer->Name(), "roads");
  EXPECT_EQ(layer->Tag(), mFolder);
  ASSERT_TRUE(symbol.has_value()) << "the symbol applied comes back";
  EXPECT_EQ(symbol->SymbolType(), mo::moLineSymbol);
  EXPECT_EQ(layer->Symbol().SymbolType(), mo::moLineSymbol);

  const auto written = MoSymbol().ReadSymbol(SymbolFile("roads"));
  ASSERT_TRUE(written.has_value()) << "the default symbol is kept in a new file";
  EXPECT_EQ(written->MoSymbol.SymbolType(), mo::moLineSymbol);
  EXPECT_EQ(written->MoSymbol.Color(), symbol->Color());

  // The second time the file is read and not written again.
  const QByteArray before = ReadBytes(SymbolFile("roads"));
  // The form without a symbol argument must take the same way through the symbol file, now reading
  // the one written before.
  const auto again = mOpen.GetLayer("roads");
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(ReadBytes(SymbolFile("roads")), before);
  EXPECT_EQ(again->Symbol().Color(), symbol->Color());
}

TEST_F(OpenShp, TheSymbolFileGivesTheLayerItsSymbol) {
  // A colour set by the test, so that finding it on the layer shows that the file was read.
  WriteSymbolFile("patches", 255);
  const QByteArray before = ReadBytes(SymbolFile("patches"));
  ASSERT_TRUE(Open(mOpen));
  std::optional<mo::Symbol> symbol;
  const auto layer = mOpen.GetLayer("patches", symbol);
  ASSERT_TRUE(layer.has_value());
  EXPECT_EQ(layer->Symbol().Color(), 255);
  ASSERT_TRUE(symbol.has_value());
  EXPECT_EQ(symbol->Color(), 255);
  EXPECT_EQ(ReadBytes(SymbolFile("patches")), before);
}

TEST_F(OpenShp, AGivenSymbolIsAppliedAndNoFileIsReadOrWritten) {
  WriteSymbolFile("patches", 255);
  const QByteArray before = ReadBytes(SymbolFile("patches"));
  ASSERT_TRUE(Open(mOpen));
  mo::Symbol green;
  green.SetSymbolType(mo::moFillSymbol);
  green.SetColor(65280);
  // One name with a symbol file and one without: the first shows that an existing file neither
  // overrides the given symbol nor is rewritten, the second that no new file appears.
  for (const QString& name : {QString("patches"), QString("roads")}) {
    SCOPED_TRACE(name.toStdString());
    // A new copy for each round, because the call may write to its argument.
    std::optional<mo::Symbol> symbol = green;
    const auto layer = mOpen.GetLayer(name, symbol);
    ASSERT_TRUE(layer.has_value());
    EXPECT_EQ(layer->Symbol().Color(), 65280);
  }
  EXPECT_EQ(ReadBytes(SymbolFile("patches")), before);
  EXPECT_FALSE(QFileInfo::exists(SymbolFile("roads")));
}

TEST_F(OpenShp, AFileWithoutItsDisplayPartGetsOneAndKeepsItsKmlStyle) {
  ORVEXSymbol kml;
  kml.KMLLayerName = QStringLiteral("林区KML");
  // The file exists but has only the KML part. GetLayer must add the default display symbol and
  // merge it in, as writing a new file would lose the layer name set here.
  ASSERT_TRUE(MoSymbol().WriteKMLSymbol(SymbolFile("patches"), kml));
  ASSERT_TRUE(Open(mOpen));
  ASSERT_TRUE(mOpen.GetLayer("patches").has_value());
  const auto record = MoSymbol().ReadSymbol(SymbolFile("patches"));
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(record->MoSymbol.SymbolType(), mo::moFillSymbol);
  EXPECT_EQ(record->KMLLayerName, QStringLiteral("林区KML"));
}

// A symbol file larger than 1 MB or nesting deeper than 64 (a project folder
// whose 林区.xml of 200,000 nested elements froze its opening for minutes)
// is not parsed: the layer opens with the default symbol of its kind, the
// user is told once, and the default is written with the old file kept
// beside it under ".bad".
TEST_F(OpenShp, ASymbolFileTooLargeOrTooDeepGivesTheDefaultWithANotice) {
  ORVEXSymbol red;
  red.MoSymbol.SetSymbolType(mo::moFillSymbol);
  red.MoSymbol.SetColor(255);
  ASSERT_TRUE(MoSymbol().WriteSymbol(SymbolFile("patches"), red));
  const QByteArray complete = ReadBytes(SymbolFile("patches"));
  const struct {
    const char* what;
    QByteArray file;
    const char* reason;
  } refused[] = {
      {"200,000 nested elements (1.4 MB)", testing_support::NestedXml("ORVEX", 200000), "大于1 MB"},
      {"100,000 nested elements (0.7 MB)", testing_support::NestedXml("ORVEX", 100000), "的元素嵌套超过64层"},
      {"a complete file of 1.1 MB", testing_support::Padded(complete, 1100 * 1024), "大于1 MB"},
  };
  int n = 0;
  for (const auto& c : refused) {
    SCOPED_TRACE(c.what);
    // Each case has its own folder, so a ".bad" file or a rewritten symbol file of one case cannot
    // affect the next.
    const QString folder = mDir.filePath(QStringLiteral("工程%1/").arg(++n));
    ASSERT_TRUE(QDir().mkpath(folder));
    MakeShapefile(folder, "林区", mo::moShapeTypePolygon);
    const QString symbols = folder + "林区.xml";
    WriteBytes(symbols, c.file);
    MoOpenShp opener;
    QString f = folder;
    ASSERT_TRUE(opener.OpenDataBase(f, false));
    testing_support::ScriptedResponder boxes;
    // The notice must name the full path of the file and the reason for this row.
    boxes.Msg(vb::vbOK, QStringLiteral("图层符号文件“%1”%2，没有读取，使用默认符号。")
                            .arg(symbols, QString::fromUtf8(c.reason)));
    std::optional<mo::Symbol> symbol;
    const auto layer = opener.GetLayer("林区", symbol);
    ASSERT_TRUE(layer.has_value());
    EXPECT_EQ(boxes.Prompts().size(), 1u);
    EXPECT_EQ(layer->Symbol().SymbolType(), mo::moFillSymbol);
    // The padded file holds the colour 255, so finding it here would mean the file was parsed
    // after all.
    EXPECT_NE(layer->Symbol().Color(), 255);
    // Byte for byte the refused file, so nothing of the user's symbols is lost when the default
    // takes its place.
    EXPECT_EQ(ReadBytes(symbols + ".bad"), c.file);
    const auto written = MoSymbol().ReadSymbol(symbols);
    ASSERT_TRUE(written.has_value()) << "the default is kept in a new file";
    EXPECT_EQ(written->MoSymbol.Color(), layer->Symbol().Color());
  }
}

TEST_F(OpenShp, AFileNotInTheFolderGivesNothingAndWritesNoSymbolFile) {
  ASSERT_TRUE(Open(mOpen));
  EXPECT_FALSE(mOpen.GetLayer("missing").has_value());
  // The default symbol may be written only once the shapefile has been found; otherwise a mistyped
  // name would leave a stray .xml.
  EXPECT_FALSE(QFileInfo::exists(SymbolFile("missing")));
  EXPECT_FALSE(mOpen.GetLayer2(Path("missing.shp")).has_value());
  EXPECT_EQ(mOpen.GetRecordset(Path("missing.shp")), nullptr);
}

TEST_F(OpenShp, AFullPathGivesTheLayerAndItsRecords) {
  // A new opener with no folder opened: the full path has to supply both the folder to connect to
  // and the layer's name.
  MoOpenShp other;
  const auto layer = other.GetLayer2(Path("patches.shp"));
  ASSERT_TRUE(layer.has_value());
  EXPECT_EQ(layer->Name(), "patches");
  EXPECT_EQ(layer->Tag(), mFolder);
  const auto rs = other.GetRecordset(Path("roads.shp"));
  ASSERT_NE(rs, nullptr);
  EXPECT_EQ(rs->Count(), 1);
  EXPECT_EQ(rs->Fields("编号").Value().toString(), "roads");
}

TEST_F(OpenShp, AddToMap2PutsTheLayerOnTopHiddenOrShownAndRefreshesOnlyWhenAsked) {
  auto map = ShownMap();
  int draws = 0;
  // Counts layer drawings as they happen, which tells a refresh within the call from one that
  // merely comes later.
  QObject::connect(map.get(), &mo::Map::BeforeLayerDraw, [&](int, QPainter*) { ++draws; });
  MoOpenShp o;
  const auto hidden = o.AddToMap2(*map, Path("patches.shp"), false, false);
  ASSERT_TRUE(hidden.has_value());
  EXPECT_FALSE(map->Layers().Item(0).Visible());
  // The layer is hidden too, but the point is that the call returns without having drawn anything.
  EXPECT_EQ(draws, 0) << "no refresh asked";
  const auto shown = o.AddToMap2(*map, Path("roads.shp"), true, true);
  ASSERT_TRUE(shown.has_value());
  EXPECT_GT(draws, 0) << "refreshed at once";
  EXPECT_EQ(LayerNames(*map), QStringList({"roads", "patches"}));
  EXPECT_TRUE(map->Layers().Item(0).Visible());
  EXPECT_EQ(map->Layers().Item(0).Tag(), mFolder);

  EXPECT_FALSE(o.AddToMap2(*map, Path("missing.shp"), true, true).has_value());
  // Here the folder is missing, not only the file. Neither failure may change the map, which still
  // has two layers.
  EXPECT_FALSE(o.AddToMap2(*map, mFolder + "nofolder/patches.shp", true, true).has_value());
  EXPECT_EQ(map->Layers().Count(), 2);
}

TEST_F(OpenShp, AddToMap1AddsFromTheFolderUsedLast) {
  mo::Map map;
  ASSERT_TRUE(Open(mOpen));
  mOpen.AddToMap1(map, "roads", false);
  mOpen.AddToMap1(map, "missing", false);
  mo::Symbol red;
  red.SetColor(255);
  // Wrapped in an optional to choose the form of AddToMap1 that takes a symbol; the calls above
  // use the one without.
  std::optional<mo::Symbol> symbol = red;
  mOpen.AddToMap1(map, "patches", symbol, false);
  // The layer added last lies on top, and the missing name in between left no gap.
  EXPECT_EQ(LayerNames(map), QStringList({"patches", "roads"}));
  EXPECT_EQ(map.Layers().Item(0).AsMapLayer()->Symbol().Color(), 255);
}

TEST_F(OpenShp, TheFolderDialogAddsTheSeparatorUnlessTheFolderEndsInOne) {
  // Each answer with the folder expected from it. The temporary folder is given once without and
  // once with its separator, and both must come out the same.
  const struct {
    QString answer, folder;
  } cases[] = {
      {mDir.path(), mFolder},
      {mFolder, mFolder},
      {"C:\\", "C:\\"},  // a drive root keeps its one separator
      {"/", "/"},
  };
  mo::Map map;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer.toStdString());
    testing_support::ScriptedDialogs dialogs;
    dialogs.Folder(c.answer);
    MoOpenShp o;
    // With false the picker stays closed, so the call returns once the folder is chosen. The path
    // is remembered even for a drive root that need not exist here.
    o.DataLink(map, false);
    EXPECT_EQ(o.FolderPath(), c.folder);
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    EXPECT_EQ(dialogs.Requests()[0].title, "选择目录：");
  }
  testing_support::ScriptedDialogs dialogs;
  dialogs.Cancel(ctl::DialogKind::Folder);
  MoOpenShp o;
  // True would normally lead on to the picker, which would block this test; the cancelled dialog
  // has to end the call first.
  o.DataLink(map, true);  // cancelled: nothing, no picker
  EXPECT_EQ(o.FolderPath(), "");
}

TEST_F(OpenShp, OpenShpAddsThePickedFileVisibleWithoutRefresh) {
  mo::Map map;
  testing_support::ScriptedDialogs dialogs;
  // The first call takes the file, the second the cancel.
  dialogs.Open(Path("roads.shp")).Cancel(ctl::DialogKind::Open);
  std::optional<mo::Symbol> symbol;
  mOpen.OpenShp(map, symbol);
  EXPECT_EQ(LayerNames(map), QStringList({"roads"}));
  EXPECT_TRUE(map.Layers().Item(0).Visible());
  // It went in empty, so it now holds the symbol that was found for the layer.
  ASSERT_TRUE(symbol.has_value());
  ASSERT_EQ(dialogs.Requests().size(), 1u);
  EXPECT_EQ(dialogs.Requests()[0].title, "请选择打开文件的位置");
  EXPECT_EQ(dialogs.Requests()[0].filter, "SHP文件(*.SHP)|*.SHP");
  EXPECT_EQ(dialogs.Requests()[0].fileName, "");

  mOpen.OpenShp(map, symbol);  // cancelled
  EXPECT_EQ(map.Layers().Count(), 1);
}

}  // namespace
