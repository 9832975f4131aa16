// The Word report writer: its failure codes and event, search and replace
// with a limit, pictures in place of a found text or from the clipboard, the
// text typed with or without a style, and the document handed to the user.

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "documents/word/VBWord.h"
#include "platform/office/Document.h"
#include "platform/office/Package.h"
#include "platform/win/Shell.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// A writer on a new document holding `text`.
struct Writer {
  explicit Writer(const QString& text = QString()) : spy(&word, &VBWord::HaveError) {
    word.OpenWord();
    word.OpenDoc(false);
    if (!text.isEmpty()) word.AddText(text, 0, QString(), -1, -1, 0);
  }
  QString Story() const { return word.Document()->Paragraphs().join(u'|'); }
  VBWord word;
  QSignalSpy spy;
};

QString APicture(const QString& folder) {
  QImage image(8, 8, QImage::Format_RGB32);
  image.fill(Qt::red);
  const QString path = folder + QStringLiteral("/p.png");
  EXPECT_TRUE(image.save(path));
  return path;
}

TEST(VBWord, FailuresSetTheirCodeAndRaiseTheEventWhereTheyReportIt) {
  {
    // No Word started: the document cannot be made.
    VBWord word;
    QSignalSpy spy(&word, &VBWord::HaveError);
    word.OpenDoc(true);
    EXPECT_EQ(word.ErrMsg(), 4);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(word.Document(), nullptr);
  }
  {
    VBWord word;
    QSignalSpy spy(&word, &VBWord::HaveError);
    word.OpenWord();
    word.TemplateDoc = QStringLiteral("/nowhere/missing.docx");
    word.OpenDoc(false);
    EXPECT_EQ(word.ErrMsg(), 4);
    EXPECT_EQ(spy.count(), 1);
  }
  const struct {
    const char* what;
    std::function<void(VBWord&)> run;
    int code;
    bool event;
  } cases[] = {
      {"FindThis of nothing", [](VBWord& w) { EXPECT_FALSE(w.FindThis(QString())); }, 2, false},
      {"ReplacePic without a picture", [](VBWord& w) { EXPECT_EQ(w.ReplacePic("x", 0), 0); }, 2, false},
      {"ReplaceChar of nothing", [](VBWord& w) { EXPECT_EQ(w.ReplaceChar(QString(), "y", 0), 0); }, 2, true},
      {"SavetoDoc without a name", [](VBWord& w) { w.SavetoDoc(); }, 2, true},
      {"GetPic without a name", [](VBWord& w) { EXPECT_FALSE(w.GetPic("ab", QString())); }, 2, true},
      {"GetPic into no folder", [](VBWord& w) { EXPECT_FALSE(w.GetPic("ab", "/nowhere/x.png")); }, 3, false},
      {"SavetoDoc into no folder",
       [](VBWord& w) {
         w.NewDoc = QStringLiteral("/nowhere/x.docx");
         w.SavetoDoc();
       },
       3, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Writer w(QStringLiteral("text"));
    c.run(w.word);
    EXPECT_EQ(w.word.ErrMsg(), c.code);
    EXPECT_EQ(w.spy.count(), c.event ? 1 : 0);
  }
  // A later success keeps the code.
  Writer w(QStringLiteral("x"));
  w.word.SavetoDoc();
  EXPECT_TRUE(w.word.FindThis(QStringLiteral("x")));
  EXPECT_EQ(w.word.ErrMsg(), 2);
}

TEST(VBWord, ReplaceCharAndReplacePicKeepToTheirLimit) {
  QTemporaryDir dir;
  const struct {
    int limit;
    int chars;          // ReplaceChar's result
    const char* story;  // after it
    int pictures;       // ReplacePic's result on a fresh document
  } cases[] = {
      {0, 0, "A-b-A-b-A", 3},
      {1, 1, "A-b-#A#-b-#a#", 1},
      {2, 2, "A-b-A-b-#a#", 2},
      {5, 3, "A-b-A-b-A", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.limit);
    Writer text(QStringLiteral("#a#-b-#A#-b-#a#"));
    EXPECT_EQ(text.word.ReplaceChar(QStringLiteral("#a#"), QStringLiteral("A"), c.limit), c.chars);
    EXPECT_EQ(text.Story(), QString::fromUtf8(c.story));

    Writer pictures(QStringLiteral("#a#-b-#A#-b-#a#"));
    pictures.word.PicFile = APicture(dir.path());
    EXPECT_EQ(pictures.word.ReplacePic(QStringLiteral("#A#"), c.limit), c.pictures);
    EXPECT_EQ(pictures.Story().count(QStringLiteral("#a#"), Qt::CaseInsensitive), 3 - c.pictures);
  }
  Writer none(QStringLiteral("nothing here"));
  none.word.PicFile = APicture(dir.path());
  EXPECT_EQ(none.word.ReplacePic(QStringLiteral("#a#"), 0), 0);

  // A replacement that holds the text replaces each place once.
  Writer grows(QStringLiteral("ab ab"));
  grows.word.ReplaceChar(QStringLiteral("ab"), QStringLiteral("abab"), 0);
  EXPECT_EQ(grows.Story(), QStringLiteral("abab abab"));
}

// Replacing all begins at the selection, goes to the end and wraps to the
// start up to where it began: where occurrences overlap, the selection
// decides which of them is replaced.
TEST(VBWord, ReplaceAllBeginsAtTheSelectionAndWrapsToTheStart) {
  const struct {
    const char* story;
    int selection;  // the insertion point, in characters from the start
    const char* after;
  } cases[] = {
      {"xaaa", 2, "xab"},    // from the start it would be "xba"
      {"aaaa", 1, "aba"},    // from the start "bb"
      {"aaaa", 0, "bb"},
      {"aa-aa", 4, "b-aa"},  // the wrap stops short of where the search began
      {"aa-aa", 5, "b-b"},   // the insertion point at the end: all by the wrap
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.story + std::string(" at ") + std::to_string(c.selection));
    Writer w(QString::fromUtf8(c.story));
    office::Document& doc = *w.word.Document();
    doc.SetInsertionPoint(doc.PositionAt(c.selection));
    EXPECT_EQ(w.word.ReplaceChar(QStringLiteral("aa"), QStringLiteral("b"), 0), 0);
    EXPECT_EQ(w.Story(), QString::fromUtf8(c.after));
  }
  // A found word as the selection: the replacement begins there.
  Writer found(QStringLiteral("xaaa"));
  found.word.FindThis(QStringLiteral("aa"));
  found.word.ReplaceChar(QStringLiteral("aa"), QStringLiteral("b"), 0);
  EXPECT_EQ(found.Story(), QStringLiteral("xba"));
}

TEST(VBWord, FindThisSelectsTheFirstMatchFromTheStart) {
  Writer w(QStringLiteral("one\rtwo Two"));
  ASSERT_TRUE(w.word.FindThis(QStringLiteral("TWO")));
  EXPECT_EQ(w.word.Document()->SelectionText(), QStringLiteral("two"));
  EXPECT_FALSE(w.word.FindThis(QStringLiteral("three")));
}

TEST(VBWord, PastePictureLeavesAnEmptyParagraphWhenTheClipboardHoldsNoPicture) {
  Writer w(QStringLiteral("before"));
  QGuiApplication::clipboard()->setText(QStringLiteral("not a picture"));
  EXPECT_TRUE(w.word.PastePicture());
  w.word.AddText(QStringLiteral("after"), 0, QString(), -1, -1, 0);
  EXPECT_EQ(w.Story(), QStringLiteral("before|after"));
  EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());

  QImage image(16, 16, QImage::Format_RGB32);
  image.fill(Qt::blue);
  QGuiApplication::clipboard()->setImage(image);
  EXPECT_TRUE(w.word.PastePicture());
  EXPECT_TRUE(QGuiApplication::clipboard()->image().isNull()) << "the clipboard is emptied";
}

// The picture keeps the paragraph it was pasted into, whatever is typed
// after it (a report goes on typing its next sections).
TEST(VBWord, APastedPictureStaysInItsOwnParagraphWhileTextFollows) {
  QTemporaryDir dir;
  Writer w(QStringLiteral("title\n"));
  QImage image(16, 16, QImage::Format_RGB32);
  image.fill(Qt::blue);
  QGuiApplication::clipboard()->setImage(image);
  ASSERT_TRUE(w.word.PastePicture());
  w.word.AddText(QStringLiteral("\nafter one\nafter two"), 0, QString(), -1, -1, 0);
  w.word.NewDoc = dir.filePath(QStringLiteral("p.docx"));
  w.word.SavetoDoc();
  office::Package package;
  ASSERT_TRUE(package.Read(w.word.NewDoc));
  const QString xml = QString::fromUtf8(package.Part("word/document.xml"));
  const int drawing = xml.indexOf(QStringLiteral("<w:drawing"));
  ASSERT_GE(drawing, 0);
  EXPECT_LT(drawing, xml.indexOf(QStringLiteral("after one")));
  EXPECT_GT(drawing, xml.indexOf(QStringLiteral("title")));
}

TEST(VBWord, AVisibleDocumentIsSavedAndHandedToTheDesktop) {
  QStringList opened;
  const win::ShellHandler before = win::SetShellHandler([&](const QUrl& url) {
    opened << url.toLocalFile();
    return true;
  });
  QString path;
  {
    VBWord word;
    word.OpenWord();
    word.OpenDoc(true);
    word.AddText(QStringLiteral("标题"), 1, QStringLiteral("宋体"), 16, -1, 1);
    bool taken = false;
    path = word.HandOver(QStringLiteral("报告"), taken);
    EXPECT_TRUE(taken);
  }
  win::SetShellHandler(before);
  ASSERT_EQ(opened, QStringList{path}) << "handed over once, not again at the writer's end";
  office::Document doc;
  ASSERT_TRUE(doc.Open(path));
  EXPECT_EQ(doc.Paragraphs(), QStringList{QStringLiteral("标题")});
}

}  // namespace
