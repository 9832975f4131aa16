// Every XML reader of the program fed the same hostile files
// (tests/support/XmlReaderSweep.h; the map furniture's settings files are
// swept with its tests): each refused with the bound it broke named.

#include <gtest/gtest.h>

#include <zip.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>

#include "app/VBFileLink.h"
#include "gps/GpxReader.h"
#include "kml/MoReadKml.h"
#include "map/display/MoCompass.h"
#include "map/display/frmCompassSet.h"
#include "map/display/MoScaleBar.h"
#include "map/display/frmScaleBarSet.h"
#include "map/display/MoSymbol.h"
#include "platform/earth/ApplicationGE.h"
#include "platform/office/Document.h"
#include "platform/office/Workbook.h"
#include "platform/vb/XmlBounds.h"
#include "tests/support/XmlReaderSweep.h"

namespace {

// An Office package of `parts`, stored without compression (its ratio is
// then no reason to refuse it).
void WritePackage(const QString& path, const std::vector<std::pair<const char*, QByteArray>>& parts) {
  // zip_open creates the archive but not the folder it stands in, so the folder is made first;
  // paths such as "doc4.docx" in the test directory need none, and mkpath succeeds on a folder
  // that is already there.
  ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
  int code = 0;
  // ZIP_TRUNCATE drops what an earlier file of the same name held, so the package has just the
  // given parts.
  zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  ASSERT_NE(z, nullptr);
  for (const auto& [name, data] : parts) {
    // The last argument, 0, leaves the bytes with the caller. libzip reads them when the archive
    // is closed, so `parts` must live until zip_close below; as the caller's argument it does.
    zip_source_t* s = zip_source_buffer(z, data.constData(), zip_uint64_t(data.size()), 0);
    const zip_int64_t i = zip_file_add(z, name, s, ZIP_FL_OVERWRITE);
    // An ASSERT in a helper returns from the helper alone. The test goes on with no finished
    // package, and the failure recorded here explains what follows.
    ASSERT_GE(i, 0);
    zip_set_file_compression(z, zip_uint64_t(i), ZIP_CM_STORE, 0);
  }
  // The parts are written out here, not when they are added, so errors in writing the file show up
  // in this result.
  ASSERT_EQ(zip_close(z), 0);
}

// A content-types part that declares no types. Both Office packages below carry it beside their
// one hostile part.
const QByteArray kTypes =
    R"(<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>)";

using testing_support::Reader;
using testing_support::Told;
using testing_support::Write;

// Each test gets its own temporary directory, removed with the fixture. Files are told apart by a
// running number in their path.
class XmlReaders : public ::testing::Test {
 protected:
  QTemporaryDir mDir;
  QString At(const QString& name) const { return mDir.filePath(name); }

  // Builds one row per reader: its name in the messages, the bounds it reads under, the root
  // element, a flag, how to make the path for number n, and how to read that path and return the
  // text of the refusal. The two Office rows add a writer, since their XML must sit inside a
  // package. The path functions capture `this`, so the rows must not outlive the fixture.
  std::vector<Reader> Readers() {
    return {
        {"比例尺设置文件", vb::kSettingsXml, "ScaleBarSymbol", true,
         [this](int n) { return At(QStringLiteral("scale%1/ScaleBarSymbol.XML").arg(n)); },
         [](const QString& path) { return Told([&] { MoScaleBar bar(path); }); }},
        {"指北针设置文件", vb::kSettingsXml, "CompassSymbol", true,
         [this](int n) { return At(QStringLiteral("compass%1/CompassSymbol.XML").arg(n)); },
         [](const QString& path) { return Told([&] { MoCompass compass(path); }); }},
        {"图层符号文件（林区.xml）", vb::kSettingsXml, "ORVEX", false,
         [this](int n) { return At(QStringLiteral("工程%1/林区.xml").arg(n)); },
         [](const QString& path) { return Told([&] { EXPECT_FALSE(MoSymbol().ReadSymbol(path)); }); }},
        {"文件类型注册文件", vb::kSettingsXml, "mime-info", false,
         [this](int n) {
           // The registration file's place follows from XDG_DATA_HOME, so asking for the path also
           // moves the data folder: n = 3 gives ".../xdg3". The path function must therefore run
           // before the read function, which relies on the same variable.
           qputenv("XDG_DATA_HOME", At(QStringLiteral("xdg%1").arg(n)).toLocal8Bit());
           return VBFileLink::MimePackagePath(QStringLiteral("fpd"));
         },
         [](const QString&) {
           // The path argument is ignored because State finds the file through the environment.
           // The desktop entry is put in place first, so that its absence is not what makes State
           // answer false.
           Write(VBFileLink::DesktopEntryPath(QStringLiteral("fpd")), "[Desktop Entry]\n");
           return Told([] { EXPECT_FALSE(VBFileLink().State(QStringLiteral("fpd"))); });
         }},
        {"KML阅读器", vb::kKmlXml, "kml", false,
         [this](int n) { return At(QStringLiteral("kml%1.kml").arg(n)); },
         [](const QString& path) {
           // This reader hands its refusal back in the report instead of telling the user, so Told
           // is not needed; an empty point list alone would not tell a refusal from a file without
           // points.
           MoReadKml::Report report;
           EXPECT_TRUE(MoReadKml().GetKmlPoints(path, &report).isEmpty());
           return report.error;
         }},
        {"the globe's reader", vb::kKmlXml, "kml", false,
         [this](int n) { return At(QStringLiteral("globe%1.kml").arg(n)); },
         [](const QString& path) {
           earth::ApplicationGE client;
           EXPECT_FALSE(client.OpenKmlFile(path, 1));
           return client.RefusalText();
         }},
        {"GPX文件阅读器", vb::kGpxXml, "gpx", false,
         [this](int n) { return At(QStringLiteral("gpx%1.gpx").arg(n)); },
         [](const QString& path) {
           GpxReader reader;
           GpxContent content;
           EXPECT_FALSE(reader.LoadGpxFile(path, &content));
           return reader.Refusal();
         }},
        {"Word文档", vb::kOfficeXml, "w:document", false,
         [this](int n) { return At(QStringLiteral("doc%1.docx").arg(n)); },
         [](const QString& path) { return office::Document().Open(path).text; },
         [](const QString& path, const QByteArray& xml) {
           // The hostile XML becomes the main document part, so it is met only after the package
           // itself has been opened.
           WritePackage(path, {{"[Content_Types].xml", kTypes}, {"word/document.xml", xml}});
         }},
        {"Excel工作簿", vb::kOfficeXml, "workbook", false,
         [this](int n) { return At(QStringLiteral("book%1.xlsx").arg(n)); },
         [](const QString& path) { return office::Workbook().Open(path).text; },
         [](const QString& path, const QByteArray& xml) {
           WritePackage(path, {{"[Content_Types].xml", kTypes}, {"xl/workbook.xml", xml}});
         }},
    };
  }
};

// The counter is passed by pointer, so numbering can run on from one reader to the next. The
// variable set by the registration row belongs to the whole process and is removed at the end, or
// later tests would look for their data in a deleted directory.
TEST_F(XmlReaders, EveryReaderRefusesEachHostileFileAndNamesTheBound) {
  int n = 0;
  for (const Reader& r : Readers()) testing_support::SweepHostileXml(r, &n);
  qunsetenv("XDG_DATA_HOME");
}

// A settings or symbol file that is there but not a document of its kind
// (not well-formed, another root, a document type) is never overwritten
// unseen: it is kept as "<name>.bad" and the user told, as a file beyond the
// bounds is. (The grid's and the legend's files: with their tests.)
TEST_F(XmlReaders, EveryFileRewrittenWithDefaultsKeepsABrokenOneAsBad) {
  // `what` opens the expected message and `instead` closes it: the two settings readers fall back
  // to defaults when constructed, while the symbol file is replaced by a write.
  const struct {
    const char* what;
    QByteArray root;
    std::function<void(const QString&)> rewrite;
    QString instead;
  } rewriters[] = {
      {"比例尺设置文件", "ScaleBarSymbol", [](const QString& path) { MoScaleBar bar(path); },
       QStringLiteral("使用默认设置")},
      {"指北针设置文件", "CompassSymbol", [](const QString& path) { MoCompass compass(path); },
       QStringLiteral("使用默认设置")},
      {"图层符号文件", "ORVEX",
       [](const QString& path) { EXPECT_TRUE(MoSymbol().WriteMOSymbol(path, ORVEXSymbol())); },
       QStringLiteral("写入新的符号文件")},
  };
  int n = 0;
  for (const auto& r : rewriters) {
    SCOPED_TRACE(r.what);
    // For the root ScaleBarSymbol the first text ends in "<Unit>1</Un", inside a closing tag; the
    // second is well-formed but has the root Other; the third declares an entity and uses it.
    const struct {
      const char* what;
      QByteArray file;
      QString reason;
    } broken[] = {
        {"cut short", "<?xml version='1.0'?><" + r.root + "><Unit>1</Un", QStringLiteral("不是完整的XML文档")},
        {"another root", "<Other><Unit>1</Unit></Other>", QStringLiteral("的根元素不是“%1”").arg(QString(r.root))},
        {"a document type", "<!DOCTYPE " + r.root + " [<!ENTITY e \"1\">]><" + r.root + ">&e;</" + r.root + ">",
         QStringLiteral("含有文档类型定义（DTD）")},
    };
    for (const auto& b : broken) {
      SCOPED_TRACE(b.what);
      // The symbol file's reader parses the text itself: a document type
      // passes it and its part is replaced, the rest kept.
      if (r.root == "ORVEX" && b.file.contains("DOCTYPE")) continue;
      // Each case gets a folder of its own, as in "f1/ScaleBarSymbol.XML", so a ".bad" file from
      // one case cannot be taken for that of the next.
      const QString path = At(QStringLiteral("f%1/%2.XML").arg(++n).arg(QString(r.root)));
      Write(path, b.file);
      const QString said = Told([&] { r.rewrite(path); });
      // The three texts are filled in by one arg call, so a percent sign in the path would not be
      // taken for a further placeholder.
      EXPECT_TRUE(said.startsWith(QStringLiteral("%1“%2”%3").arg(r.what, path, b.reason))) << said.toStdString();
      EXPECT_TRUE(said.endsWith(
          QStringLiteral("，没有读取，%1。\n原文件已改名为“%2.bad”。").arg(r.instead, path)))
          << said.toStdString();
      // The renamed file must hold the broken bytes unchanged, so that the user can still repair
      // it by hand.
      QFile bad(path + ".bad");
      ASSERT_TRUE(bad.open(QIODevice::ReadOnly));
      EXPECT_EQ(bad.readAll(), b.file);
      // Opening the old name fails if the broken file was only moved away and nothing was written
      // in its place.
      QFile now(path);
      ASSERT_TRUE(now.open(QIODevice::ReadOnly));
      EXPECT_TRUE(now.readAll().contains("<" + r.root + ">")) << "written anew";
    }
  }
}

}  // namespace
