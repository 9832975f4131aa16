// The layer symbol file: both parts round trip, each writer replaces only its
// own part and keeps the other byte for byte, the readers' required
// elements, names in any case, a missing folder; and how a symbol is put on
// a layer of each shape type.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "map/display/MoSymbol.h"
#include "platform/mo/DataConnection.h"
#include "platform/mo/ShapeTypes.h"
#include "platform/vb/App.h"
#include "tests/map/core/OpenerFixtures.h"
#include "tests/support/ScriptedResponder.h"

namespace {

// The text of the file's element `name` with its content, "" when absent.
QByteArray Part(const QByteArray& file, const char* name) {
  // Only the exact spelling without attributes is found, so "<Href a=...>" counts as absent. The
  // search takes the first opening and the first closing tag in the file.
  const int b = file.indexOf(QByteArray("<") + name + ">");
  const int e = file.indexOf(QByteArray("</") + name + ">");
  if (b < 0 || e < 0) return QByteArray();
  // The closing tag is the name plus three characters, "</" and ">", so for KMLSymbol 9 + 3 = 12
  // bytes are added to the distance between the two tags. Without them the cut would lose the end
  // tag, and the comparisons and the rebuilt files below would hold a broken element.
  return file.mid(b, e - b + int(qstrlen(name)) + 3);
}

// A record with every field away from its default.
ORVEXSymbol Custom() {
  // With no field at its default, a field that the writer forgets or the reader skips comes back
  // as the default and fails the comparison. A new field of the record needs a value here and a
  // line in ExpectDisplay or ExpectKml.
  ORVEXSymbol r;
  // The ampersand and the angle brackets are markup in XML, so this name reads back only if the
  // writer escapes it.
  r.LayerName = "林区 & <图斑>";
  r.LableFieldName = "图斑编号";
  QFont label("Noto Sans CJK SC");
  label.setPointSizeF(10.5);
  label.setBold(true);
  label.setUnderline(true);
  r.LableFieldFont = label;
  r.LableFieldFontForeColor = 255;
  r.LableShowScale = 5000;
  r.MapShowScale = 100000;
  mo::Symbol& s = r.MoSymbol;
  s.SetSymbolType(mo::moPointSymbol);
  // The style matters for the round trip: font, character, centring and rotation are compared
  // afterwards, and a marker such as the square one reads without them, so they would come back as
  // defaults.
  s.SetStyle(mo::moTrueTypeMarker);
  s.SetSize(12);
  s.SetColor(65280);
  s.SetOutline(false);
  s.SetOutlineColor(16711680);
  QFont marker("Noto Serif CJK SC");
  marker.setPointSizeF(14.25);
  marker.setItalic(true);
  marker.setStrikeOut(true);
  s.SetFont(marker);
  s.SetCharacterIndex(65);
  s.SetCenterOnAscent(true);
  s.SetRotation(-12.5);
  r.KMLLayerName = "林区KML";
  r.UseModel = 1;
  r.StyleIconHref = "/data/icons/tree.png";
  r.StyleIconColor = 123;
  r.StyleIconScale = 1.25;
  r.StyleLabelField = "林班号";
  r.StyleLabelColor = 456;
  r.StyleLabelScale = 0.75;
  r.StyleLineColor = 789;
  r.StyleLineWidth = 2.5;
  r.StylePolygonColor = 1011;
  // Outline and fill are the reverse of a new record's 1 and 0, so a reader that mixes the two up
  // or leaves them alone is noticed.
  r.StylePolygonOutLine = 0;
  r.StylePolygonFill = 1;
  r.DescriptionColor = "蓝色";
  r.DescriptionTextFields = {"图斑编号", "面积", "林地权属"};
  r.DescriptionPictureFields = {"照片1"};
  r.DescriptionPictureWidth = 320;
  r.DescriptionLoadNoFilePictureInfo = 1;
  r.ModelLink = "/data/model/house.dae";
  r.ModelResourceMaps = {"/data/model/a.jpg"};
  r.ModelLookatAltitude = 1.5;
  // Thirteen significant digits: a writer that keeps the usual six would give 22.3988 and fail
  // both the text check and the read-back.
  r.ModelLookatRange = 22.39877668002;
  r.ModelLookatTilt = 80;
  r.ModelLookatHeading = -3.25;
  return r;
}

// Fonts are compared by these six properties and not with QFont's own equality, which also looks
// at settings the tests do not care about. The size is taken as a real number because pointSize()
// would lose the .5 and .25 of the test fonts.
void ExpectFont(const QFont& a, const QFont& b) {
  EXPECT_EQ(a.family(), b.family());
  EXPECT_DOUBLE_EQ(a.pointSizeF(), b.pointSizeF());
  EXPECT_EQ(a.italic(), b.italic());
  EXPECT_EQ(a.bold(), b.bold());
  EXPECT_EQ(a.underline(), b.underline());
  EXPECT_EQ(a.strikeOut(), b.strikeOut());
}

// Compares just the fields stored in the MOSymbol element. The checks do not stop at the first
// difference, so one run lists every field that went wrong.
void ExpectDisplay(const ORVEXSymbol& a, const ORVEXSymbol& b) {
  EXPECT_EQ(a.LayerName, b.LayerName);
  EXPECT_EQ(a.LableFieldName, b.LableFieldName);
  ExpectFont(a.LableFieldFont, b.LableFieldFont);
  EXPECT_EQ(a.LableFieldFontForeColor, b.LableFieldFontForeColor);
  EXPECT_EQ(a.LableShowScale, b.LableShowScale);
  EXPECT_EQ(a.MapShowScale, b.MapShowScale);
  const mo::Symbol &s = a.MoSymbol, &t = b.MoSymbol;
  EXPECT_EQ(s.SymbolType(), t.SymbolType());
  EXPECT_EQ(s.Style(), t.Style());
  EXPECT_EQ(s.Size(), t.Size());
  EXPECT_EQ(s.Color(), t.Color());
  EXPECT_EQ(s.Outline(), t.Outline());
  EXPECT_EQ(s.OutlineColor(), t.OutlineColor());
  ExpectFont(s.Font(), t.Font());
  EXPECT_EQ(s.CharacterIndex(), t.CharacterIndex());
  EXPECT_EQ(s.CenterOnAscent(), t.CenterOnAscent());
  EXPECT_DOUBLE_EQ(s.Rotation(), t.Rotation());
}

// The counterpart for the fields of the KMLSymbol element. Keeping the two apart lets a test
// expect one part as written and the other at its defaults, as after a file that holds only the
// display part.
void ExpectKml(const ORVEXSymbol& a, const ORVEXSymbol& b) {
  EXPECT_EQ(a.KMLLayerName, b.KMLLayerName);
  EXPECT_EQ(a.UseModel, b.UseModel);
  EXPECT_EQ(a.StyleIconHref, b.StyleIconHref);
  EXPECT_EQ(a.StyleIconColor, b.StyleIconColor);
  EXPECT_DOUBLE_EQ(a.StyleIconScale, b.StyleIconScale);
  EXPECT_EQ(a.StyleLabelField, b.StyleLabelField);
  EXPECT_EQ(a.StyleLabelColor, b.StyleLabelColor);
  EXPECT_DOUBLE_EQ(a.StyleLabelScale, b.StyleLabelScale);
  EXPECT_EQ(a.StyleLineColor, b.StyleLineColor);
  EXPECT_DOUBLE_EQ(a.StyleLineWidth, b.StyleLineWidth);
  EXPECT_EQ(a.StylePolygonColor, b.StylePolygonColor);
  EXPECT_EQ(a.StylePolygonOutLine, b.StylePolygonOutLine);
  EXPECT_EQ(a.StylePolygonFill, b.StylePolygonFill);
  EXPECT_EQ(a.DescriptionColor, b.DescriptionColor);
  EXPECT_EQ(a.DescriptionTextFields, b.DescriptionTextFields);
  EXPECT_EQ(a.DescriptionPictureFields, b.DescriptionPictureFields);
  EXPECT_EQ(a.DescriptionPictureWidth, b.DescriptionPictureWidth);
  EXPECT_EQ(a.DescriptionLoadNoFilePictureInfo, b.DescriptionLoadNoFilePictureInfo);
  EXPECT_EQ(a.ModelLink, b.ModelLink);
  EXPECT_EQ(a.ModelResourceMaps, b.ModelResourceMaps);
  EXPECT_DOUBLE_EQ(a.ModelLookatAltitude, b.ModelLookatAltitude);
  EXPECT_DOUBLE_EQ(a.ModelLookatRange, b.ModelLookatRange);
  EXPECT_DOUBLE_EQ(a.ModelLookatTilt, b.ModelLookatTilt);
  EXPECT_DOUBLE_EQ(a.ModelLookatHeading, b.ModelLookatHeading);
}

// A new fixture object is made for each test, so each gets its own empty folder, which
// QTemporaryDir removes at the end. That is why the tests can all use the same file name.
class SymbolFile : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so nothing is written when the
  // folder could not be made.
  void SetUp() override { ASSERT_TRUE(mDir.isValid()); }
  QString Path(const QString& name = "林区.xml") const { return mDir.filePath(name); }

  QTemporaryDir mDir;
  MoSymbol mSymbols;
};

}  // namespace

// These defaults are also what the readers fall back on: the tests below compare an absent or
// incomplete KML part with a new record, so a changed default changes what such files give.
TEST(StyleRecord, ANewRecordCarriesTheDefaultsWithPathsInTheProgramFolder) {
  const ORVEXSymbol r;
  const QString folder = vb::App::Path() + "/GoogleSymbolPng/";
  EXPECT_EQ(r.LayerName, "未知图层");
  EXPECT_EQ(r.KMLLayerName, "未知图层");
  EXPECT_EQ(r.LableShowScale, -1);
  EXPECT_EQ(r.MapShowScale, -1);
  EXPECT_EQ(r.DescriptionTextFields, QStringList{"FeatureID"});
  EXPECT_TRUE(r.DescriptionPictureFields.isEmpty());
  EXPECT_EQ(r.StylePolygonOutLine, 1);
  EXPECT_EQ(r.StylePolygonFill, 0);
  EXPECT_EQ(r.StyleIconHref, folder + "shapes/man.png");
  EXPECT_EQ(r.ModelLink, folder + "Model/住房.dae");
  // The count must be fatal: the loop below indexes five entries, and a shorter list would be read
  // past its end.
  ASSERT_EQ(r.ModelResourceMaps.size(), 5);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(r.ModelResourceMaps[i], folder + QString("Model/住房/texture%1.jpg").arg(i));
}

TEST_F(SymbolFile, EveryFieldOfBothPartsReadsBackAsWritten) {
  const ORVEXSymbol written = Custom();
  ASSERT_TRUE(mSymbols.WriteSymbol(Path(), written));
  const QByteArray bytes = opener_test::ReadBytes(Path());
  // In a new file the KML part comes first and no line break or indent stands between the
  // elements. Other tests cut and replace text in written files and rely on this compact form.
  EXPECT_TRUE(bytes.startsWith("<?xml version='1.0' encoding='utf-8'?><ORVEX><KMLSymbol>"))
      << bytes.left(80).toStdString();
  EXPECT_TRUE(bytes.endsWith("</MOSymbol></ORVEX>"));
  // Value forms: reals in general form, font sizes with their decimals,
  // booleans as words, text escaped.
  EXPECT_TRUE(bytes.contains("<Rotation>-12.5</Rotation>"));
  EXPECT_TRUE(bytes.contains("<Range>22.39877668002</Range>"));
  EXPECT_TRUE(bytes.contains("<Size>14.25</Size>"));
  EXPECT_TRUE(bytes.contains("<CenterOnAscent>True</CenterOnAscent>"));
  // Both spellings are accepted because XML requires "&" and "<" to be escaped in text but leaves
  // ">" free here.
  EXPECT_TRUE(bytes.contains(QString("<LayerName>林区 &amp; &lt;图斑></LayerName>").toUtf8()) ||
              bytes.contains(QString("<LayerName>林区 &amp; &lt;图斑&gt;</LayerName>").toUtf8()));
  // A list is written as one element with a FieldName child per entry.
  EXPECT_TRUE(bytes.contains("<TextFields><FieldName>"));

  // An empty result means the display part could not be read, so it is checked before the record
  // is used.
  const std::optional<ORVEXSymbol> read = mSymbols.ReadSymbol(Path());
  ASSERT_TRUE(read);
  ExpectDisplay(*read, written);
  ExpectKml(*read, written);
}

// A layer opened once as PATCHES.SHP and once as patches.shp keeps one
// symbol file: the file is found without regard to the case of its name,
// for reading and for writing.
TEST_F(SymbolFile, TheFileIsFoundInAnyCaseOfItsName) {
  // On a file system that tells case apart, the three spellings used here would be three different
  // files; the writer and the reader have to look for an existing name themselves.
  ORVEXSymbol r = Custom();
  ASSERT_TRUE(mSymbols.WriteSymbol(Path("PATCHES.xml"), r));
  const std::optional<ORVEXSymbol> read = mSymbols.ReadSymbol(Path("patches.xml"));
  ASSERT_TRUE(read);
  ExpectDisplay(*read, r);
  r.LayerName = "改名";
  ASSERT_TRUE(mSymbols.WriteMOSymbol(Path("patches.XML"), r));
  // The second write went into the existing file and kept its first spelling. A second entry here
  // would mean two symbol files for one layer.
  EXPECT_EQ(QDir(mDir.path()).entryList(QDir::Files), QStringList{"PATCHES.xml"});
  EXPECT_EQ(mSymbols.ReadSymbol(Path("PATCHES.xml"))->LayerName, "改名");
}

TEST_F(SymbolFile, EachWriterReplacesItsOwnPartAndKeepsTheOther) {
  ORVEXSymbol r = Custom();
  // There is no file yet, so the writer makes the root with its own part alone.
  ASSERT_TRUE(mSymbols.WriteMOSymbol(Path(), r));
  QByteArray bytes = opener_test::ReadBytes(Path());
  EXPECT_TRUE(bytes.startsWith("<?xml version='1.0' encoding='utf-8'?><ORVEX><MOSymbol>"));
  EXPECT_FALSE(bytes.contains("KMLSymbol"));
  // Only the display part: the KML fields are the defaults.
  std::optional<ORVEXSymbol> read = mSymbols.ReadSymbol(Path());
  ASSERT_TRUE(read);
  ExpectDisplay(*read, r);
  // An absent KML part is no failure, unlike an absent display part, which makes ReadSymbol return
  // nothing.
  ExpectKml(*read, ORVEXSymbol());

  ASSERT_TRUE(mSymbols.WriteKMLSymbol(Path(), r));
  bytes = opener_test::ReadBytes(Path());
  // A part that the file does not have yet is added at the end of the root, here after the display
  // part.
  EXPECT_LT(bytes.indexOf("<MOSymbol>"), bytes.indexOf("<KMLSymbol>"));
  // Taken before the next write, to be compared byte for byte with what that write leaves.
  const QByteArray kml = Part(bytes, "KMLSymbol");

  r.LayerName = "改名";
  ASSERT_TRUE(mSymbols.WriteMOSymbol(Path(), r));
  bytes = opener_test::ReadBytes(Path());
  EXPECT_EQ(bytes.count("<MOSymbol>"), 1);
  // Rewriting takes the old part out and puts the new one at the end, so the order turns from
  // MOSymbol, KMLSymbol to KMLSymbol, MOSymbol. Code that reads the file must not depend on the
  // order.
  EXPECT_LT(bytes.indexOf("<KMLSymbol>"), bytes.indexOf("<MOSymbol>"));
  EXPECT_EQ(Part(bytes, "KMLSymbol"), kml);
  read = mSymbols.ReadSymbol(Path());
  ASSERT_TRUE(read);
  EXPECT_EQ(read->LayerName, "改名");
  ExpectKml(*read, r);
}

// A file made elsewhere, with layout, a comment, character references and
// names in other cases, and no display part: the display part is added and
// everything else of the file stays as it was, byte for byte.
TEST_F(SymbolFile, AFileWithoutItsDisplayPartGetsOneAndKeepsItsKmlPartUntouched) {
  ASSERT_TRUE(mSymbols.WriteKMLSymbol(Path("ref.xml"), Custom()));
  // Starting from a written part keeps all the elements the KML reader requires; only their form
  // is changed below.
  QByteArray kml = Part(opener_test::ReadBytes(Path("ref.xml")), "KMLSymbol");
  // The reference &#x6797; is the character 林, so the name still reads as 林区KML although its bytes
  // differ. A writer that parsed the part and wrote it out again would lose the reference, the
  // comment or the layout.
  kml.replace("<KMLLayerName>林区KML</KMLLayerName>",
              "\r\n  <!-- 旧版 -->\r\n  <kmllayername>&#x6797;区KML</kmllayername>\r\n  ");
  kml.replace("<Href>/data/icons/tree.png</Href>", "<Href a=\"1\">/data/icons/tree.png</Href>");
  const QByteArray head =
      "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- 图层 -->\r\n";
  const QByteArray file = head + "<ORVEX>\r\n  " + kml + "\r\n</ORVEX>\r\n";
  opener_test::WriteBytes(Path(), file);
  // Both readers need the display part; the KML part alone gives neither of them a record.
  EXPECT_FALSE(mSymbols.ReadSymbol(Path()));
  EXPECT_FALSE(mSymbols.ReadSymbolSpecial(Path()));

  ORVEXSymbol defaults;
  ASSERT_TRUE(mSymbols.WriteMOSymbol(Path(), defaults));
  const QByteArray bytes = opener_test::ReadBytes(Path());
  // The byte-order mark, the old declaration and the line break after it give way to the writer's
  // own declaration, while the comment before the root stays.
  EXPECT_TRUE(bytes.startsWith("<?xml version='1.0' encoding='utf-8'?><!-- 图层 -->"))
      << bytes.left(120).toStdString();
  // The new part goes directly before the root's end tag, after the line break that already stood
  // there.
  EXPECT_TRUE(bytes.contains("<ORVEX>\r\n  " + kml + "\r\n<MOSymbol>")) << bytes.toStdString();
  const std::optional<ORVEXSymbol> read = mSymbols.ReadSymbol(Path());
  ASSERT_TRUE(read);
  ExpectDisplay(*read, defaults);
  ORVEXSymbol expected = Custom();
  // Spells out the name that the character reference must resolve to.
  expected.KMLLayerName = "林区KML";
  ExpectKml(*read, expected);
}

// However the file opens, rewriting either part keeps the other: the
// declaration, a byte-order mark, comments, instructions, a document type
// and line breaks before the root are no part of the root.
TEST_F(SymbolFile, EveryOpeningOfAFileSurvivesRewritingEitherPart) {
  ASSERT_TRUE(mSymbols.WriteSymbol(Path("ref.xml"), Custom()));
  QByteArray root = opener_test::ReadBytes(Path("ref.xml"));
  // Cuts off the declaration so that each case can put its own opening before the same root.
  root.remove(0, root.indexOf("<ORVEX>"));
  QByteArray crlf = root;
  // The replacements work on the copy in place, one after the other, and put line breaks only
  // between elements, where they change no value.
  crlf.replace("<ORVEX>", "<ORVEX>\r\n  ")
      .replace("<MOSymbol>", "\r\n  <MOSymbol>")
      .replace("</ORVEX>", "\r\n</ORVEX>\r\n");
  const struct {
    const char* name;
    QByteArray file;
    // Where this is empty, the root must follow the new declaration directly. In the last case the
    // line break inside the comment stays, but the one between comment and root goes.
    QByteArray kept;  // what stands before the root and must stay
  } cases[] = {
      {"declaration", "<?xml version=\"1.0\" encoding=\"utf-8\"?>" + root, ""},
      {"no declaration", root, ""},
      {"byte-order mark, no declaration", "\xEF\xBB\xBF" + root, ""},
      {"byte-order mark and declaration", "\xEF\xBB\xBF<?xml version='1.0'?>" + root, ""},
      {"leading comment", "<!-- 图层 -->" + root, "<!-- 图层 -->"},
      {"processing instruction", "<?xml-stylesheet href='a.xsl'?>" + root, ""},
      {"document type", "<!DOCTYPE ORVEX>\n" + root, "<!DOCTYPE ORVEX>"},
      {"line breaks", "\r\n\r\n" + root, ""},
      {"CRLF throughout", "<?xml version='1.0' encoding='utf-8'?>\r\n" + crlf, ""},
      {"comment and CRLF, no declaration", "<!-- a\r\n b -->\r\n" + crlf, "<!-- a\r\n b -->"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from its own fresh file, so nothing written for the case before is left in
    // it.
    opener_test::WriteBytes(Path(), c.file);
    ORVEXSymbol r = Custom();
    // Shows that the opening itself can be read, so a failure further down comes from the
    // rewriting.
    ASSERT_TRUE(mSymbols.ReadSymbol(Path()));
    r.LayerName = "改名";
    // The two writers run one after the other on the same file, and both parts are read back after
    // each. The record carries the changed names along, so the second check also shows that the
    // first change survived.
    ASSERT_TRUE(mSymbols.WriteMOSymbol(Path(), r));
    std::optional<ORVEXSymbol> read = mSymbols.ReadSymbol(Path());
    ASSERT_TRUE(read) << opener_test::ReadBytes(Path()).toStdString();
    ExpectDisplay(*read, r);
    ExpectKml(*read, r);

    r.KMLLayerName = "改名KML";
    ASSERT_TRUE(mSymbols.WriteKMLSymbol(Path(), r));
    const QByteArray bytes = opener_test::ReadBytes(Path());
    read = mSymbols.ReadSymbol(Path());
    ASSERT_TRUE(read) << bytes.toStdString();
    ExpectDisplay(*read, r);
    ExpectKml(*read, r);
    // Checked after two rewrites: a declaration added on top of the old one, or a comment kept
    // twice, would show here.
    EXPECT_TRUE(bytes.startsWith("<?xml version='1.0' encoding='utf-8'?>" + c.kept + "<ORVEX>"))
        << bytes.left(120).toStdString();
    // One of each: an old part left beside the new one would still let the file be read.
    EXPECT_EQ(bytes.count("<MOSymbol>"), 1);
    EXPECT_EQ(bytes.count("<KMLSymbol>"), 1);
  }
}

// A root written as an empty element takes the part as its first child.
TEST_F(SymbolFile, AnEmptyRootTakesThePart) {
  // Such a root has no end tag to insert before, so the writer has to open it up. The second form
  // adds an attribute and a space before the slash, which a plain search for "<ORVEX/>" would not
  // find.
  for (const QByteArray& root : {QByteArray("<ORVEX/>"), QByteArray("<ORVEX a=\"1\" />")}) {
    SCOPED_TRACE(root.toStdString());
    opener_test::WriteBytes(Path(), root);
    ASSERT_TRUE(mSymbols.WriteMOSymbol(Path(), Custom()));
    const std::optional<ORVEXSymbol> read = mSymbols.ReadSymbol(Path());
    ASSERT_TRUE(read);
    ExpectDisplay(*read, Custom());
  }
}

// A part that the document type declares as an entity reads, but has no
// text of its own in the root to cut out: the writers fail and leave the
// file as it is rather than lose a part.
TEST_F(SymbolFile, AFileThatCannotBeSplitIsLeftAsItIs) {
  ASSERT_TRUE(mSymbols.WriteSymbol(Path("ref.xml"), Custom()));
  const QByteArray ref = opener_test::ReadBytes(Path("ref.xml"));
  QByteArray kml = Part(ref, "KMLSymbol");
  // The part becomes an entity value between double quotes, and a quote of its own would end that
  // value early.
  kml.replace("\"", "&quot;");
  // The root holds only the reference &k; where the KML part would be, while the display part
  // stands there as text.
  const QByteArray file =
      "<!DOCTYPE ORVEX [<!ENTITY k \"" + kml + "\">]><ORVEX>&k;" + Part(ref, "MOSymbol") + "</ORVEX>";
  opener_test::WriteBytes(Path(), file);
  // The file reads with both parts, so the refusals below are about cutting the text and not about
  // a broken document.
  ASSERT_TRUE(mSymbols.ReadSymbol(Path()));
  EXPECT_EQ(mSymbols.ReadSymbol(Path())->KMLLayerName, "林区KML");
  EXPECT_FALSE(mSymbols.WriteMOSymbol(Path(), ORVEXSymbol()));
  EXPECT_FALSE(mSymbols.WriteKMLSymbol(Path(), ORVEXSymbol()));
  // Even the writer that replaces both parts refuses, although it would need nothing from the old
  // file.
  EXPECT_FALSE(mSymbols.WriteSymbol(Path(), ORVEXSymbol()));
  EXPECT_EQ(opener_test::ReadBytes(Path()), file);
}

TEST_F(SymbolFile, AMissingFolderWritesNothing) {
  const QString path = mDir.filePath("无此文件夹/林区.xml");
  EXPECT_FALSE(mSymbols.WriteSymbol(path, ORVEXSymbol()));
  EXPECT_FALSE(mSymbols.WriteMOSymbol(path, ORVEXSymbol()));
  EXPECT_FALSE(mSymbols.WriteKMLSymbol(path, ORVEXSymbol()));
  // The writers do not create the folder; a path into a folder that is not there just gives false.
  EXPECT_FALSE(QFileInfo::exists(mDir.filePath("无此文件夹")));
  EXPECT_FALSE(mSymbols.WriteSymbol("林区.xml", ORVEXSymbol()));  // no folder at all
  // A folder standing where the file should be is no file to write.
  ASSERT_TRUE(QDir(mDir.path()).mkdir("dir.xml"));
  EXPECT_FALSE(mSymbols.WriteSymbol(Path("dir.xml"), ORVEXSymbol()));
}

// Which elements the display reader needs depends on the symbol's kind and
// style; the others are neither needed nor read.
TEST_F(SymbolFile, TheDisplayPartNeedsTheElementsOfItsSymbolKind) {
  // Each row writes a valid part, takes the named elements out and says whether the rest must
  // still read. Several names are separated by a bar, which is split before the pattern is built.
  const struct {
    const char* name;
    int type, style;
    const char* removed;  // elements taken out of the written part
    bool reads;
  } cases[] = {
      {"a line needs no outline", mo::moLineSymbol, 1, "OutLine|OutlineColor", true},
      {"a fill needs its outline", mo::moFillSymbol, 1, "OutLine", false},
      {"a fill needs its outline colour", mo::moFillSymbol, 1, "OutlineColor", false},
      {"a TrueType marker needs its font", mo::moPointSymbol, 4, "Font", false},
      {"a TrueType marker needs its rotation", mo::moPointSymbol, 4, "Rotation", false},
      {"a square marker needs no font", mo::moPointSymbol, 1, "Font|CharacterIndex|Rotation", true},
      {"every symbol needs its size", mo::moLineSymbol, 0, "Size", false},
      {"every record needs its label font", mo::moLineSymbol, 0, "LableFieldFont", false},
      {"every record needs its map scale", mo::moLineSymbol, 0, "MapShowScale", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ORVEXSymbol r;
    r.MoSymbol.SetSymbolType(c.type);
    r.MoSymbol.SetStyle(c.style);
    // Outline off and the rotation of 30 differ from a new symbol's values, so a value taken from
    // the file can be told from a default.
    r.MoSymbol.SetOutline(false);
    r.MoSymbol.SetRotation(30);
    ASSERT_TRUE(mSymbols.WriteMOSymbol(Path(), r));
    QString text = QString::fromUtf8(opener_test::ReadBytes(Path()));
    // The MOSymbol's own element (not the label font's children).
    for (const QString& name : QString(c.removed).split('|')) {
      // The match may not run over a second opening tag of the same name, and the next thing after
      // it must be an opening tag or the end of the part. A "</Size>" directly before "</Font>"
      // therefore does not match, since it closes the font's last child.
      const QRegularExpression element(
          QString("<%1>(?:(?!<%1>).)*?</%1>(?=<[A-Z][A-Za-z]*>|</MOSymbol>)").arg(name));
      QRegularExpressionMatch last;
      for (auto it = element.globalMatch(text); it.hasNext();) last = it.next();
      // Without this a misspelt name would remove nothing, and the rows that expect a successful
      // read would pass without testing anything.
      ASSERT_TRUE(last.hasMatch()) << name.toStdString();
      text.remove(last.capturedStart(), last.capturedLength());
    }
    opener_test::WriteBytes(Path(), text.toUtf8());
    const std::optional<ORVEXSymbol> read = mSymbols.ReadSymbol(Path());
    EXPECT_EQ(bool(read), c.reads) << text.toStdString();
    if (read && c.type == mo::moLineSymbol) {
      EXPECT_EQ(read->MoSymbol.SymbolType(), mo::moLineSymbol);
      EXPECT_TRUE(read->MoSymbol.Outline());  // never taken from the file
    }
    // The written 30 was removed with its element, so the symbol keeps the 0 of a new one.
    if (read && c.type == mo::moPointSymbol) {
      EXPECT_DOUBLE_EQ(read->MoSymbol.Rotation(), 0);
    }
  }
}

TEST_F(SymbolFile, NamesBelowTheRootAreFoundInAnyCaseButTheRootMustBeExact) {
  ORVEXSymbol r;
  r.LayerName = "林区";
  ASSERT_TRUE(mSymbols.WriteMOSymbol(Path(), r));
  QByteArray bytes = opener_test::ReadBytes(Path());
  // The search text ends in ">" but leaves out the start of the tag, so one replacement changes
  // the opening and the closing tag alike and the document stays well formed.
  bytes.replace("MOSymbol>", "mosymbol>").replace("LayerName>", "LAYERNAME>");
  opener_test::WriteBytes(Path(), bytes);
  std::optional<ORVEXSymbol> read = mSymbols.ReadSymbol(Path());
  ASSERT_TRUE(read);
  EXPECT_EQ(read->LayerName, "林区");
  // Rewriting the part replaces the one in the other case.
  ASSERT_TRUE(mSymbols.WriteMOSymbol(Path(), r));
  // The writer has to find its old part without regard to case too; otherwise the file would now
  // hold both spellings.
  EXPECT_EQ(opener_test::ReadBytes(Path()).count("<MOSymbol>"), 1);
  EXPECT_FALSE(opener_test::ReadBytes(Path()).contains("mosymbol"));

  bytes = opener_test::ReadBytes(Path());
  // Again both tags change, so the document is sound XML and only the root's name is wrong.
  bytes.replace("ORVEX>", "orvex>");
  opener_test::WriteBytes(Path(), bytes);
  EXPECT_FALSE(mSymbols.ReadSymbol(Path()));
  EXPECT_FALSE(mSymbols.ReadSymbolSpecial(Path()));
  // Writing to such a file makes a new root; the old file is kept as .bad
  // and the user told.
  {
    testing_support::ScriptedResponder boxes;
    // The path stands twice in the text, and a single arg() fills both places because they carry
    // the same number.
    boxes.Msg(vb::vbOK, QStringLiteral("图层符号文件“%1”的根元素不是“ORVEX”，没有读取，写入新的符号文件。\n"
                                       "原文件已改名为“%1.bad”。")
                            .arg(Path()));
    ASSERT_TRUE(mSymbols.WriteKMLSymbol(Path(), r));
  }
  EXPECT_EQ(opener_test::ReadBytes(Path() + ".bad"), bytes);
  bytes = opener_test::ReadBytes(Path());
  // Only the part being written is in the new file. The display part under the wrong root is not
  // carried over and survives in the .bad file alone.
  EXPECT_TRUE(bytes.startsWith("<?xml version='1.0' encoding='utf-8'?><ORVEX><KMLSymbol>"));
  EXPECT_FALSE(bytes.contains("orvex"));
  EXPECT_FALSE(bytes.contains("MOSymbol"));
}

TEST_F(SymbolFile, UnreadableFilesGiveNothingAndAreReplacedOnWriting) {
  // An empty file, a document that breaks off, plain text, and a declaration without a root: four
  // ways not to be a complete document.
  const QByteArray cases[] = {"", "<ORVEX><MOSymbol>", "not xml", "<?xml version='1.0'?>"};
  for (const QByteArray& content : cases) {
    SCOPED_TRACE(content.toStdString());
    opener_test::WriteBytes(Path(), content);
    EXPECT_FALSE(mSymbols.ReadSymbol(Path()));
    {
      // Not overwritten unseen: kept as .bad, and the user told.
      testing_support::ScriptedResponder boxes;
      boxes.Msg(vb::vbOK);
      ASSERT_TRUE(mSymbols.WriteSymbol(Path(), ORVEXSymbol()));
      ASSERT_EQ(boxes.Prompts().size(), 1u);
      // Only the start of the message is compared, up to the reason and the path.
      EXPECT_TRUE(boxes.Prompts()[0].prompt.startsWith(
          QStringLiteral("图层符号文件“%1”不是完整的XML文档，没有读取，写入新的符号文件。").arg(Path())));
    }
    EXPECT_EQ(opener_test::ReadBytes(Path() + ".bad"), content);
    // Removed so that the next round finds the name free and its check cannot be met by this
    // round's copy.
    QFile::remove(Path() + ".bad");
    EXPECT_TRUE(mSymbols.ReadSymbol(Path()));
  }
  // A file that does not exist gives nothing either.
  EXPECT_FALSE(mSymbols.ReadSymbol(Path("无.xml")));
}

TEST_F(SymbolFile, AKmlPartMissingOneElementGivesEveryKmlDefault) {
  ASSERT_TRUE(mSymbols.WriteSymbol(Path(), Custom()));
  QByteArray bytes = opener_test::ReadBytes(Path());
  // Takes out the one element that holds ModelLookatHeading and leaves the other KML values in
  // place.
  bytes.replace("<Heading>-3.25</Heading>", "");
  opener_test::WriteBytes(Path(), bytes);
  const std::optional<ORVEXSymbol> read = mSymbols.ReadSymbol(Path());
  ASSERT_TRUE(read);
  ExpectDisplay(*read, Custom());
  // The part counts as a whole: the values that could be read are dropped as well, so a record
  // never mixes stored and default KML settings. The display part is not affected.
  ExpectKml(*read, ORVEXSymbol());
}

TEST_F(SymbolFile, ListsTakeEveryItemInDocumentOrder) {
  ORVEXSymbol r;
  // A new record has FeatureID in this list, so an empty list must be stored as empty and must not
  // turn back into the default. The cleared layer name tests the same for a text.
  r.DescriptionTextFields.clear();
  r.DescriptionPictureFields = {"甲", "乙", "丙"};
  r.LayerName.clear();
  ASSERT_TRUE(mSymbols.WriteSymbol(Path(), r));
  const QByteArray bytes = opener_test::ReadBytes(Path());
  // Both are the same empty element in XML, so either form will do.
  EXPECT_TRUE(bytes.contains("<LayerName/>") || bytes.contains("<LayerName></LayerName>"));
  const std::optional<ORVEXSymbol> read = mSymbols.ReadSymbol(Path());
  ASSERT_TRUE(read);
  EXPECT_TRUE(read->DescriptionTextFields.isEmpty());
  EXPECT_EQ(read->DescriptionPictureFields, QStringList({"甲", "乙", "丙"}));
  EXPECT_EQ(read->LayerName, "");
}

TEST_F(SymbolFile, TheDisplaySettingsReadWhatIsThere) {
  opener_test::WriteBytes(Path(),
        "<?xml version='1.0'?><ORVEX><MOSymbol><LayerName>林带</LayerName>"
        "<LableShowScale>x</LableShowScale></MOSymbol></ORVEX>");
  // The same file is refused by ReadSymbol, which needs all elements of the display part, and
  // accepted by ReadSymbolSpecial, which fills the gaps with the defaults.
  EXPECT_FALSE(mSymbols.ReadSymbol(Path()));
  const std::optional<ORVEXSymbol> read = mSymbols.ReadSymbolSpecial(Path());
  ASSERT_TRUE(read);
  EXPECT_EQ(read->LayerName, "林带");
  EXPECT_EQ(read->LableFieldName, "FeatureID");
  EXPECT_EQ(read->LableShowScale, -1);  // a value that does not read is skipped
  EXPECT_EQ(read->MapShowScale, -1);
}

// ---- Applying a symbol ---------------------------------------------------

namespace {

// Layers here get real datasets in a temporary folder, because the shape type that decides how a
// symbol is applied comes from the dataset.
class LayerSymbols : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mDir.isValid());
    mConn.SetDatabase(mDir.path());
    ASSERT_TRUE(mConn.Connect());
  }
  mo::MapLayer Layer(int shapeType) {
    mo::TableDesc t;
    t.SetFieldCount(1);
    t.SetFieldName(0, "ID");
    t.SetFieldLength(0, 10);
    mo::MapLayer l;
    // The counter gives each dataset a new name, t1, t2 and so on, so that several layers in one
    // test do not collide in the folder.
    l.SetGeoDataset(mConn.AddGeoDataset(QString("t%1").arg(++mCount), shapeType, t));
    // Not a fatal check, because Google Test allows those only in functions that return void.
    EXPECT_EQ(l.ShapeType(), shapeType);
    return l;
  }
  QTemporaryDir mDir;
  mo::DataConnection mConn;
  MoSymbol mSymbols;
  int mCount = 0;
};

// A symbol whose every setting differs from a new symbol's.
mo::Symbol Given(int type, int style) {
  // Since these values are not a new symbol's, finding one on the layer shows it was copied, and
  // finding the old value shows it was left alone.
  mo::Symbol s;
  s.SetSymbolType(type);
  s.SetStyle(style);
  s.SetSize(9);
  s.SetColor(255);
  s.SetOutline(false);
  s.SetOutlineColor(65535);
  QFont f("Noto Serif CJK SC");
  f.setPointSize(20);
  f.setBold(true);
  s.SetFont(f);
  s.SetCharacterIndex(70);
  s.SetCenterOnAscent(true);
  s.SetRotation(45);
  return s;
}

}  // namespace

TEST_F(LayerSymbols, EachShapeTypeTakesExactlyItsSettings) {
  // The given type and style are what the caller passes; kind and style are what must come out. A
  // style is kept only when the given type already suits the layer: a fill of style 5 on a point
  // layer ends as kind 0 with style 0, while a triangle of style 2 stays 2.
  const struct {
    const char* name;
    int shapeType, givenType, givenStyle;
    int kind, style;
    bool outline, font;  // outline settings copied; font, character and rotation copied
  } cases[] = {
      {"point, triangle", mo::moShapeTypePoint, mo::moPointSymbol, 2, 0, 2, true, false},
      {"point, TrueType", mo::moShapeTypePoint, mo::moPointSymbol, 4, 0, 4, true, true},
      {"point given a fill", mo::moShapeTypePoint, mo::moFillSymbol, 5, 0, 0, true, false},
      {"line", mo::moShapeTypeLine, mo::moLineSymbol, 3, 1, 3, false, false},
      {"line given a marker", mo::moShapeTypeLine, mo::moPointSymbol, 4, 1, 0, false, false},
      {"polygon", mo::moShapeTypePolygon, mo::moFillSymbol, 7, 2, 7, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mo::MapLayer layer = Layer(c.shapeType);
    // A copy and not a reference, because the call changes the layer's symbol and the old values
    // are needed for the settings that must stay.
    const mo::Symbol before = layer.Symbol();
    // Not const: the call also changes the caller's symbol.
    mo::Symbol given = Given(c.givenType, c.givenStyle);
    const mo::Symbol used = mSymbols.SetLayerSymbol(layer, given);
    EXPECT_EQ(given.SymbolType(), c.kind);  // the caller's symbol is made of the layer's kind
    EXPECT_EQ(used, given);
    const mo::Symbol& own = layer.Symbol();
    EXPECT_EQ(own.SymbolType(), c.kind);
    EXPECT_EQ(own.Style(), c.style);
    EXPECT_EQ(own.Size(), 9);
    EXPECT_EQ(own.Color(), 255);
    // For a line layer the outline settings are not copied, so the layer's earlier ones must still
    // be there.
    EXPECT_EQ(own.Outline(), c.outline ? false : before.Outline());
    EXPECT_EQ(own.OutlineColor(), c.outline ? 65535 : before.OutlineColor());
    EXPECT_EQ(own.Font().family(), (c.font ? given : before).Font().family());
    EXPECT_EQ(own.Font().bold(), (c.font ? given : before).Font().bold());
    EXPECT_EQ(own.CharacterIndex(), c.font ? 70 : before.CharacterIndex());
    EXPECT_EQ(own.CenterOnAscent(), c.font ? true : before.CenterOnAscent());
    EXPECT_DOUBLE_EQ(own.Rotation(), c.font ? 45 : before.Rotation());
    // The layer keeps its own copy.
    given.SetColor(0);
    // Changing the caller's symbol after the call must not reach the layer.
    EXPECT_EQ(layer.Symbol().Color(), 255);
  }
}

TEST_F(LayerSymbols, NoSymbolGivesANewDefaultOneAlsoToTheCaller) {
  mo::MapLayer layer = Layer(mo::moShapeTypePolygon);
  // Empty on purpose: the call has to fill it, so the caller ends up with the symbol that was
  // used.
  std::optional<mo::Symbol> symbol;
  const mo::Symbol used = mSymbols.SetLayerSymbol(layer, symbol);
  ASSERT_TRUE(symbol);
  EXPECT_EQ(*symbol, used);
  // What is expected for a polygon layer: a new symbol with nothing set but its kind.
  mo::Symbol fresh;
  fresh.SetSymbolType(mo::moFillSymbol);
  EXPECT_EQ(used, fresh);
  EXPECT_EQ(layer.Symbol().SymbolType(), mo::moFillSymbol);
  EXPECT_EQ(layer.Symbol().Color(), fresh.Color());
  EXPECT_EQ(layer.Symbol().Size(), fresh.Size());
}

TEST_F(LayerSymbols, ALayerOfAnotherShapeTypeIsLeftAlone) {
  mo::MapLayer layer;  // no dataset: shape type 0
  const mo::Symbol before = layer.Symbol();
  mo::Symbol given = Given(mo::moFillSymbol, 3);
  // Kept for comparison, since the call could change the symbol passed to it.
  const mo::Symbol copy = given;
  EXPECT_EQ(mSymbols.SetLayerSymbol(layer, given), copy);
  EXPECT_EQ(given, copy);
  EXPECT_EQ(layer.Symbol(), before);
  std::optional<mo::Symbol> none;
  // Even when the layer is left alone, an empty argument is filled, here with a new symbol whose
  // kind is not changed.
  EXPECT_EQ(mSymbols.SetLayerSymbol(layer, none), mo::Symbol());
  EXPECT_EQ(*none, mo::Symbol());
}
