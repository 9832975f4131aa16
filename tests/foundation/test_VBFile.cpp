/*
 * Checks the file helper on real files: text written and read back, names and paths taken apart,
 * made usable or numbered, and folders created. The fixture gives each test an empty temporary
 * folder, and its helpers read and write raw bytes, so that encoding and line ends are compared as
 * they are on disk and not through the code under test. Failure tests look at the return value and
 * also at what is left in the folder afterwards. CreateDir reports its failures in a message box,
 * which a scripted responder has to be ready to answer before the call.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "foundation/VBFile.h"
#include "platform/vb/App.h"
#include "platform/vb/Interaction.h"
#include "tests/support/ScriptedResponder.h"

#include <sys/resource.h>

#include <csignal>

namespace {

// As std::string, a failed comparison prints readable text.
std::string S(const QString& s) { return s.toStdString(); }

// GoogleTest builds a new fixture object for each test, so mDir starts empty and is deleted with
// its content at the end. No test can rely on files of another.
class VBFileTest : public ::testing::Test {
 protected:
  QString Path(const QString& name) const { return mDir.path() + u'/' + name; }

  void WriteBytes(const QString& name, const QByteArray& bytes) const {
    QFile f(Path(name));
    // A failed ASSERT leaves this helper only; the calling test goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }

  QByteArray ReadBytes(const QString& name) const {
    QFile f(Path(name));
    // The marker keeps a file that cannot be opened apart from an empty one, which gives no bytes.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }

  void Touch(const QString& name) const { WriteBytes(name, "x"); }

  QTemporaryDir mDir;
};

TEST_F(VBFileTest, OutputTextWritesGbkLinesEndedByCrLf) {
  ASSERT_TRUE(myVBFile().OutputText(Path("a.txt"), {"a", "b"}));
  EXPECT_EQ(ReadBytes("a.txt"), QByteArray("a\r\nb\r\n"));

  ASSERT_TRUE(myVBFile().OutputText(Path("zh.txt"), {QStringLiteral("林权"), "", "x"}));
  // Two GBK bytes for each Chinese character. The empty line is a bare CR LF, and the last line is
  // ended like the others.
  EXPECT_EQ(ReadBytes("zh.txt"), QByteArray("\xC1\xD6\xC8\xA8\r\n\r\nx\r\n"));

  // A character that GBK cannot encode is written as "?".
  ASSERT_TRUE(myVBFile().OutputText(Path("q.txt"), {QStringLiteral("a한b")}));
  EXPECT_EQ(ReadBytes("q.txt"), QByteArray("a?b\r\n"));
}

TEST_F(VBFileTest, OutputTextReplacesAnExistingFile) {
  WriteBytes("a.txt", "old old old old\r\n");
  ASSERT_TRUE(myVBFile().OutputText(Path("a.txt"), {"new"}));
  // The new text is shorter than the old, so any tail left from the old file would show here.
  EXPECT_EQ(ReadBytes("a.txt"), QByteArray("new\r\n"));

  // No lines: the file stays, with length 0.
  ASSERT_TRUE(myVBFile().OutputText(Path("a.txt"), {}));
  EXPECT_TRUE(QFileInfo(Path("a.txt")).isFile());
  EXPECT_EQ(QFileInfo(Path("a.txt")).size(), 0);
  ASSERT_TRUE(myVBFile().OutputText(Path("fresh.txt"), {}));
  // Without lines, a file that was not there is still created.
  EXPECT_TRUE(QFileInfo(Path("fresh.txt")).isFile());
}

TEST_F(VBFileTest, OutputTextFailureKeepsWhatWasThere) {
  // A folder where the file should be: the write cannot replace it, and the
  // folder keeps its content.
  ASSERT_TRUE(QDir(mDir.path()).mkdir("taken"));
  WriteBytes("taken/inner.txt", "inner\r\n");
  // The target exists but is a folder, so this fails at a different point than the missing parent
  // folder below.
  EXPECT_FALSE(myVBFile().OutputText(Path("taken"), {"a"}));
  EXPECT_TRUE(QFileInfo(Path("taken")).isDir());
  EXPECT_EQ(ReadBytes("taken/inner.txt"), QByteArray("inner\r\n"));
  // A missing folder is not created.
  EXPECT_FALSE(myVBFile().OutputText(Path("missing/a.txt"), {"a"}));
  EXPECT_FALSE(QFileInfo(Path("missing")).exists());
  // No scratch file is left behind.
  EXPECT_EQ(QDir(mDir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList{"taken"});
}

// Lets a write of this process fail once a file grows beyond `bytes` (the
// file-size limit binds every user, root too), for the scope's lifetime.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &mBefore);
    // The default action of SIGXFSZ ends the process. Ignored, it lets the write return an error
    // instead, so this has to come before the limit is lowered.
    mSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = mBefore;
    // Only the soft limit changes. The hard one stays, which lets the destructor raise the limit
    // again without special rights.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    // The limit goes back first: restoring the signal before it would leave a moment in which a
    // large write could end the process.
    setrlimit(RLIMIT_FSIZE, &mBefore);
    std::signal(SIGXFSZ, mSignal);
  }

 private:
  rlimit mBefore{};
  void (*mSignal)(int) = nullptr;
};

TEST_F(VBFileTest, OutputTextFailingHalfwayKeepsTheOldFile) {
  WriteBytes("keep.txt", "old line\r\n");
  // Each line takes 35 characters plus CR LF, 37 bytes, so the whole text is 740000 bytes against
  // a limit of 4096.
  const QStringList lines(20000, QStringLiteral("a line longer than the limit allows"));
  bool written = true;
  {
    // The limit binds the whole process, so it is lifted before the checks, which may write output
    // of their own.
    FileSizeLimit limit(4096);
    written = myVBFile().OutputText(Path("keep.txt"), lines);
  }
  EXPECT_FALSE(written);
  EXPECT_EQ(ReadBytes("keep.txt"), QByteArray("old line\r\n"));
  // QDir::Hidden is needed for a leftover scratch file with a leading dot to be listed as well.
  EXPECT_EQ(QDir(mDir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList{"keep.txt"});
}

TEST_F(VBFileTest, OutputTextHasNoLimitOnTheNumberOfLines) {
  QStringList lines;
  // 40000 lines are more than a signed 16-bit counter can hold (32767).
  for (int i = 0; i < 40000; ++i) lines << QString::number(i);
  ASSERT_TRUE(myVBFile().OutputText(Path("big.txt"), lines));
  EXPECT_EQ(myVBFile().InputText(Path("big.txt")), lines);
}

TEST_F(VBFileTest, InputTextLineEnds) {
  struct Case { const char* name; QByteArray bytes; QStringList lines; };
  // CR LF or a lone CR ends a line. In "a\r\n\nb" the pair ends "a" and the second LF opens the
  // next line, giving "\nb". An end of line closes its line and starts no further one: "a\r\n" has
  // one line, "\r\n" one empty line, and an empty file none.
  const Case cases[] = {
      {"crlf", "a\r\nb\r\n", {"a", "b"}},
      {"cr", "a\rb", {"a", "b"}},
      {"lf", "a\nb", {"a\nb"}},  // a line feed alone stays in the line
      {"blank-end", "a\r\n\r\n", {"a", ""}},
      {"blank-mid", "a\r\rb\r\n", {"a", "", "b"}},
      {"unended", "a\r\nb", {"a", "b"}},
      {"only-end", "\r\n", {""}},
      {"crlf-lf", "a\r\n\nb", {"a", "\nb"}},
      {"empty", "", {}},
      {"gbk", "\xC1\xD6\xC8\xA8\r\n\xB5\xD8", {QStringLiteral("林权"), QStringLiteral("地")}},
  };
  for (const Case& c : cases) {
    WriteBytes(c.name, c.bytes);
    EXPECT_EQ(myVBFile().InputText(Path(c.name)), c.lines) << c.name;
  }
}

// Files that also come from other systems' tools may end their lines with LF.
TEST_F(VBFileTest, InputTextWithLfEndingALine) {
  struct Case { const char* name; QByteArray bytes; QStringList lines; };
  // With the second argument true, a lone LF ends a line too. CR LF still counts once, but LF CR
  // is two ends: "a\n\rb" gives "a", an empty line and "b".
  const Case cases[] = {
      {"lf", "a\nb\n", {"a", "b"}},
      {"lf-unended", "a\nb", {"a", "b"}},
      {"crlf", "a\r\nb\r\n", {"a", "b"}},
      {"cr", "a\rb", {"a", "b"}},
      {"lf-cr", "a\n\rb", {"a", "", "b"}},
      {"crlf-lf", "a\r\n\nb", {"a", "", "b"}},
      {"only-lf", "\n", {""}},
  };
  for (const Case& c : cases) {
    WriteBytes(c.name, c.bytes);
    EXPECT_EQ(myVBFile().InputText(Path(c.name), true), c.lines) << c.name;
  }
}

TEST_F(VBFileTest, InputTextOfAMissingOrUnreadableFileIsEmpty) {
  EXPECT_TRUE(myVBFile().InputText(Path("missing.txt")).isEmpty());
  EXPECT_TRUE(myVBFile().InputText(mDir.path()).isEmpty());  // a folder
  EXPECT_TRUE(myVBFile().InputText(QString()).isEmpty());
  // Asked for, the reason: none for a name that is not there, one for a
  // path that is there and gives no text.
  QString failure = QStringLiteral("unset");
  EXPECT_TRUE(myVBFile().InputText(Path("missing.txt"), false, &failure).isEmpty());
  // The text was "unset" before, so the call clears it even when it has no reason to give.
  EXPECT_EQ(failure, QString());
  EXPECT_TRUE(myVBFile().InputText(mDir.path(), false, &failure).isEmpty());
  EXPECT_FALSE(failure.isEmpty());
}

TEST_F(VBFileTest, ChineseLinesRoundTrip) {
  // Blanks and tabs at both ends of a line have to survive, so neither writing nor reading may
  // trim.
  const QStringList lines = {QStringLiteral("D:/林权/项目.fpd"), QStringLiteral("  图斑编号,面积 "),
                             QStringLiteral("\t中文\t")};
  ASSERT_TRUE(myVBFile().OutputText(Path("list.ini"), lines));
  EXPECT_EQ(myVBFile().InputText(Path("list.ini")), lines);
}

TEST_F(VBFileTest, OutputUtf8WritesAByteOrderMark) {
  WriteBytes("u.xml", "an older and longer file");
  ASSERT_TRUE(myVBFile().OutputUtf8(Path("u.xml"), QStringLiteral("林a")));
  // Three bytes of mark, three for 林, then "a", with no line end added. The literal is split
  // because "\x97a" would be read as one longer hex escape.
  EXPECT_EQ(ReadBytes("u.xml"), QByteArray("\xEF\xBB\xBF\xE6\x9E\x97" "a"));
  EXPECT_FALSE(myVBFile().OutputUtf8(Path("missing/u.xml"), "x"));
}

TEST(VBFileNames, ASafeFileNameHasNoCharacterADesktopRefusesAndFitsANameLength) {
  // Refused characters and control characters each become "_", and blanks and dots go from both
  // ends. A name with nothing left, such as "..", becomes "_", so the result is never empty here.
  const struct {
    QString name, safe;
  } cases[] = {
      {QStringLiteral("张三_P1_小班调查卡"), QStringLiteral("张三_P1_小班调查卡")},
      {QStringLiteral("a/b\\c:d*e?f\"g<h>i|j"), QStringLiteral("a_b_c_d_e_f_g_h_i_j")},
      {QStringLiteral("行\n一\t二"), QStringLiteral("行_一_二")},
      {QStringLiteral(" ..隐藏. "), QStringLiteral("隐藏")},
      {QStringLiteral(".."), QStringLiteral("_")},
      {QString(), QStringLiteral("_")},
  };
  for (const auto& c : cases) EXPECT_EQ(myVBFile().SafeFileName(c.name), c.safe) << c.name.toStdString();
  // 80 characters at most, and no blank left at the cut.
  const QString longName = QString(79, u'林') + QStringLiteral(" 户户");
  // The name has 82 characters: 79 times 林, a blank and two more. The cut at 80 leaves the blank
  // last, and dropping it gives 79.
  EXPECT_EQ(myVBFile().SafeFileName(longName), QString(79, u'林'));
  // 80 characters of three UTF-8 bytes make 240, which stays under the 255 bytes that common Linux
  // file systems allow for a name.
  EXPECT_LE(myVBFile().SafeFileName(QString(300, u'林')).toUtf8().size(), 240);
}

// Names from the register become path levels inside the chosen folder:
// none climbs out of it or splits into folders of its own.
TEST_F(VBFileTest, APathInsideItsFolderStaysInsideWhateverTheNamesHold) {
  const QString root = mDir.path();
  const struct {
    QStringList parts;
    QString inside;
  } cases[] = {
      {{QStringLiteral("../../x")}, QStringLiteral("/_.._x")},
      {{QStringLiteral(".."), QStringLiteral("."), QStringLiteral("a")}, QStringLiteral("/_/_/a")},
      {{QStringLiteral("甲/乙"), QStringLiteral("丙:丁"), QStringLiteral(" .隐藏. ")}, QStringLiteral("/甲_乙/丙_丁/隐藏")},
      {{QStringLiteral("/etc/passwd")}, QStringLiteral("/_etc_passwd")},
      {{QStringLiteral("C:\\Windows\\x")}, QStringLiteral("/C__Windows_x")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(myVBFile().PathInside(root, c.parts), root + c.inside) << S(c.parts.join(u'|'));
    // A separator at the end of the root is not doubled.
    EXPECT_EQ(myVBFile().PathInside(root + u'/', c.parts), root + c.inside) << S(c.parts.join(u'|'));
  }
  // Without a root there is no folder to stay inside, so the answer is empty and not a path such
  // as "/a".
  EXPECT_EQ(myVBFile().PathInside(QString(), {QStringLiteral("a")}), QString());

  // A link already there that leads out of the folder (or nowhere) is refused.
  QTemporaryDir elsewhere;
  ASSERT_TRUE(QFile::link(elsewhere.path(), Path("out")));
  ASSERT_TRUE(QFile::link(elsewhere.path() + QStringLiteral("/missing"), Path("dangling")));
  ASSERT_TRUE(QDir().mkdir(Path("in")));
  ASSERT_TRUE(QFile::link(Path("in"), Path("inner")));
  EXPECT_EQ(myVBFile().PathInside(root, {QStringLiteral("out"), QStringLiteral("f")}), QString());
  EXPECT_EQ(myVBFile().PathInside(root, {QStringLiteral("dangling")}), QString());
  // A link whose target lies inside the folder is accepted. The result keeps the link's own name,
  // and the last level need not exist yet.
  EXPECT_EQ(myVBFile().PathInside(root, {QStringLiteral("inner"), QStringLiteral("f")}), Path("inner/f"));
}

TEST_F(VBFileTest, NotRepeatFilePathNumbersBeforeTheExtension) {
  const QString temp = Path("Temp.doc");
  EXPECT_EQ(S(myVBFile().NotRepeatFilePath(temp)), S(temp));
  Touch("Temp(1).doc");  // a "(1)" variant does not matter while the name is free
  EXPECT_EQ(S(myVBFile().NotRepeatFilePath(temp)), S(temp));
  Touch("Temp.doc");
  EXPECT_EQ(S(myVBFile().NotRepeatFilePath(temp)), S(Path("Temp(2).doc")));
  Touch("Temp(2).doc");
  Touch("Temp(10).doc");
  // The first free number is taken, not the highest plus one: (1), (2) and (10) are in use, so the
  // result is (3).
  EXPECT_EQ(S(myVBFile().NotRepeatFilePath(temp)), S(Path("Temp(3).doc")));
  Touch(QStringLiteral("林权.a.log"));
  // The number goes before the last dot only, so ".a" stays part of the name.
  EXPECT_EQ(S(myVBFile().NotRepeatFilePath(Path(QStringLiteral("林权.a.log")))),
            S(Path(QStringLiteral("林权.a(1).log"))));
  // A name without an extension in a folder whose name has a dot.
  ASSERT_TRUE(QDir().mkpath(Path("v1.2")));
  Touch("v1.2/README");
  // The dot of the folder "v1.2" must not count as the start of an extension, or the number would
  // land in the folder's name.
  EXPECT_EQ(S(myVBFile().NotRepeatFilePath(Path("v1.2/README"))), S(Path("v1.2/README(1)")));
}

TEST_F(VBFileTest, NotRepeatFolderPathNumbersTheFolder) {
  const QString x = Path("x");
  EXPECT_EQ(S(myVBFile().NotRepeatFolderPath(x)), S(x));
  ASSERT_TRUE(QDir().mkpath(x));
  ASSERT_TRUE(QDir().mkpath(x + "(1)"));
  // Counting starts at 1 and skips "x(1)", which is there already.
  EXPECT_EQ(S(myVBFile().NotRepeatFolderPath(x)), S(x + "(2)"));
}

TEST(VBFilePaths, PartsOfAPath) {
  struct Case { QString path, folder, nameLong, nameShort, ext; };
  // Either separator ends a folder part, whichever comes last, and the folder keeps it.
  // PathToNameExpand takes what follows the last dot of the whole path: "/a.b/noext" gives
  // "b/noext", and a path without a dot comes back whole. A caller cannot take an empty result as
  // the sign of a missing extension.
  const Case cases[] = {
      {"C:\\a.b\\c.shp", "C:\\a.b\\", "c.shp", "c", "shp"},
      {"/x/a.b/c.shp", "/x/a.b/", "c.shp", "c", "shp"},
      {"C:\\x/y\\z.tar.gz", "C:\\x/y\\", "z.tar.gz", "z.tar", "gz"},
      {"/x\\y/z.txt", "/x\\y/", "z.txt", "z", "txt"},
      {"c.shp", "", "c.shp", "c", "shp"},
      {"/x/folder/", "/x/folder/", "", "", "/x/folder/"},
      {"/x/noext", "/x/", "noext", "noext", "/x/noext"},
      {"/a.b/noext", "/a.b/", "noext", "noext", "b/noext"},
      {"", "", "", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(S(myVBFile().ToPath(c.path)), S(c.folder)) << S(c.path);
    EXPECT_EQ(S(myVBFile().PathToNameLong(c.path)), S(c.nameLong)) << S(c.path);
    EXPECT_EQ(S(myVBFile().PathToNameShort(c.path)), S(c.nameShort)) << S(c.path);
    EXPECT_EQ(S(myVBFile().PathToNameExpand(c.path)), S(c.ext)) << S(c.path);
  }
}

TEST(VBFilePaths, PartsOfAName) {
  struct Case { QString name, shortName, ext; };
  // The last dot divides the name. Without one, both calls return the whole name; with the dot
  // first or last, one of the two parts is empty.
  const Case cases[] = {
      {"c.shp", "c", "shp"}, {"a.b.c", "a.b", "c"}, {"noext", "noext", "noext"},
      {".hidden", "", "hidden"}, {"trail.", "trail", ""}, {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(S(myVBFile().NameToShort(c.name)), S(c.shortName)) << S(c.name);
    EXPECT_EQ(S(myVBFile().NameToExpand(c.name)), S(c.ext)) << S(c.name);
  }
}

TEST_F(VBFileTest, CreateDirCreatesEachMissingLevel) {
  QString path = Path("new/sub");
  ASSERT_TRUE(myVBFile().CreateDir(path));
  EXPECT_EQ(S(path), S(Path("new/sub/")));  // the caller's text gets the separator
  EXPECT_TRUE(QFileInfo(Path("new/sub")).isDir());

  // All levels there: True, the text is kept as it is.
  QString again = Path("new/sub/");
  ASSERT_TRUE(myVBFile().CreateDir(again));
  EXPECT_EQ(S(again), S(Path("new/sub/")));

  // "\" separates levels too, and ends the path.
  QString back = Path("w\\v\\");
  ASSERT_TRUE(myVBFile().CreateDir(back));
  // The caller's text keeps its backslashes, although the folders made on disk are the nested w/v.
  EXPECT_EQ(S(back), S(Path("w\\v\\")));
  EXPECT_TRUE(QFileInfo(Path("w/v")).isDir());
}

TEST_F(VBFileTest, CreateDirFailureShowsTheSystemErrorAndKeepsTheLevelsMade) {
  testing_support::ScriptedResponder responder;
  // One answer for each of the two failures below, since each shows its own box.
  responder.Msg(vb::vbOK).Msg(vb::vbOK);

  // A level whose name the file system refuses (too long), after two new levels.
  QString tooLong = Path("one/two/" + QString(300, u'n') + "/three");
  EXPECT_FALSE(myVBFile().CreateDir(tooLong));
  // The separator is added to the caller's text even when the call fails.
  EXPECT_TRUE(tooLong.endsWith(u'/'));
  // Levels made before the failing one stay; nothing is rolled back.
  EXPECT_TRUE(QFileInfo(Path("one/two")).isDir());

  // A file where a folder level should be.
  Touch("file");
  QString blocked = Path("file/sub");
  EXPECT_FALSE(myVBFile().CreateDir(blocked));
  EXPECT_TRUE(QFileInfo(Path("file")).isFile());

  // Has to hold before the prompts are read by index below.
  ASSERT_EQ(responder.Prompts().size(), 2u);
  for (const auto& box : responder.Prompts()) {
    EXPECT_FALSE(box.prompt.isEmpty());
    EXPECT_EQ(box.buttons, vb::vbOKOnly);
    EXPECT_EQ(S(box.title), S(vb::App::Title()));
  }
  EXPECT_NE(S(responder.Prompts()[0].prompt), S(responder.Prompts()[1].prompt))
      << "each failure shows the system's own text";
}

}  // namespace

TEST_F(VBFileTest, ExistingFileFindsASiblingWhoseNameDiffersOnlyInCase) {
  Touch(QStringLiteral("林区.XML"));
  Touch(QStringLiteral("林权.fpd"));
  ASSERT_TRUE(QDir(mDir.path()).mkdir(QStringLiteral("林带.xml")));  // a folder, not a file
  const QString folder = mDir.path() + u'/';
  EXPECT_EQ(myVBFile().ExistingFile(folder, QStringLiteral("林权.fpd")), Path(QStringLiteral("林权.fpd")));
  // The result carries the name as it is on disk, ".XML", so it also opens where the file system
  // tells case apart.
  EXPECT_EQ(myVBFile().ExistingFile(folder, QStringLiteral("林区.xml")), Path(QStringLiteral("林区.XML")));
  // The name matches exactly, but a folder does not count as a file, so the result is empty, the
  // same as for a name that is not there.
  EXPECT_EQ(myVBFile().ExistingFile(folder, QStringLiteral("林带.xml")), QString());
  EXPECT_EQ(myVBFile().ExistingFile(folder, QStringLiteral("无.prj")), QString());
}
