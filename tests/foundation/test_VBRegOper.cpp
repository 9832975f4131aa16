/*
 * Drives a VBRegOper against a registry store kept in a file of a temporary directory, and checks
 * the outcome both through its own reads and through raw win calls. The tests approach the data
 * from two sides: Put stores exact bytes for GetKeyValue to interpret, while Stored and KeyExists
 * show what UpdateKey, DeleteValue and DeleteKey left behind. The store is state outside the
 * VBRegOper object, so the fixture selects a fresh file before a test and switches away from it
 * afterwards.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "foundation/VBRegOper.h"
#include "platform/vb/Ansi.h"

namespace {

using win::HKEY_CLASSES_ROOT;
using win::HKEY_LOCAL_MACHINE;

// A registry of its own for each test, with raw access to what is stored.
class VBRegOperTest : public ::testing::Test {
 protected:
  // The directory is checked first, because a store path built on an invalid one would leave the
  // test without a registry of its own.
  void SetUp() override {
    ASSERT_TRUE(mDir.isValid());
    win::RegUseStoreFile(mDir.filePath(QStringLiteral("Registry.json")));
  }
  // Runs before the fixture's members are destroyed, so the store is switched while the directory
  // of mDir still exists.
  void TearDown() override { win::RegUseStoreFile(QString()); }

  // Stores the bytes as given, so a closing zero is part of the value just when the caller put one
  // there. A missing key is created. A failed ASSERT leaves this helper but not the test that
  // called it, which then goes on to its own checks.
  static void Put(win::HKEY root, const QString& path, const QString& name, quint32 type,
                  const QByteArray& bytes) {
    win::HKEY key = 0;
    ASSERT_EQ(win::RegCreateKeyEx(root, path, win::KEY_WRITE, &key), win::ERROR_SUCCESS);
    ASSERT_EQ(win::RegSetValueEx(key, name, type, bytes.constData(), quint32(bytes.size())),
              win::ERROR_SUCCESS);
    win::RegCloseKey(key);
  }

  // The stored bytes of a value; "<none>" when there is no such value or key.
  static QByteArray Stored(win::HKEY root, const QString& path, const QString& name,
                           quint32* type = nullptr) {
    win::HKEY key = 0;
    if (win::RegOpenKeyEx(root, path, win::KEY_READ, &key) != win::ERROR_SUCCESS) return "<none>";
    QByteArray buf(4096, '\0');
    // Goes in as the room in buf and comes back as the length of the value, which is where the
    // result is cut.
    quint32 size = quint32(buf.size());
    const long rc = win::RegQueryValueEx(key, name, type, buf.data(), &size);
    win::RegCloseKey(key);
    return rc == win::ERROR_SUCCESS ? buf.left(size) : QByteArray("<none>");
  }

  static bool KeyExists(win::HKEY root, const QString& path) {
    win::HKEY key = 0;
    if (win::RegOpenKeyEx(root, path, win::KEY_READ, &key) != win::ERROR_SUCCESS) return false;
    win::RegCloseKey(key);
    return true;
  }

  VBRegOper reg;
  QTemporaryDir mDir;
};

// Some keys are read back in a different letter case from the one they were written in, so key
// lookup has to ignore case. A null QString compares equal to an empty one, so the checks for
// missing data accept either.
TEST_F(VBRegOperTest, TheDefaultValueIsReadLikeAnyOther) {
  // The file-type registration as the main window writes it.
  EXPECT_TRUE(reg.UpdateKey(HKEY_CLASSES_ROOT, QStringLiteral(".fpd"), QString(), 1,
                            QStringLiteral("QOVANTREL.fpd"), 26));
  // The count may exceed the data: this text takes 23 bytes in GBK, 24 with its zero, and 44 is
  // passed.
  EXPECT_TRUE(reg.UpdateKey(HKEY_CLASSES_ROOT,
                            QStringLiteral("QOVANTREL.fpd\\Shell\\Open\\Command"), QString(), 1,
                            QStringLiteral("\"/opt/林权/tarvokin\" %1"), 44));
  EXPECT_TRUE(reg.UpdateKey(HKEY_LOCAL_MACHINE,
                            QStringLiteral("software\\qovantrel\\Tarvokin\\系统参数"),
                            QStringLiteral("数据版本"), 1, QStringLiteral("4.1.1"), 10));

  EXPECT_EQ(reg.GetKeyValue(HKEY_CLASSES_ROOT, QStringLiteral(".fpd"), QString()),
            QStringLiteral("QOVANTREL.fpd"));
  EXPECT_EQ(reg.GetKeyValue(HKEY_CLASSES_ROOT,
                            QStringLiteral("qovantrel.FPD\\shell\\open\\command"), QString()),
            QStringLiteral("\"/opt/林权/tarvokin\" %1"));
  EXPECT_EQ(
      reg.GetKeyValue(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\qovantrel\\Tarvokin\\系统参数"),
                      QStringLiteral("数据版本")),
      QStringLiteral("4.1.1"));
  // Missing values, keys and roots, and a root given where another was written.
  EXPECT_EQ(reg.GetKeyValue(HKEY_CLASSES_ROOT, QStringLiteral(".fpd"), QStringLiteral("other")),
            QString());
  EXPECT_EQ(reg.GetKeyValue(HKEY_CLASSES_ROOT, QStringLiteral(".shp"), QString()), QString());
  EXPECT_EQ(reg.GetKeyValue(HKEY_LOCAL_MACHINE, QStringLiteral(".fpd"), QString()), QString());
  EXPECT_EQ(reg.GetKeyValue(0x80000005u, QStringLiteral(".fpd"), QString()), QString());
  EXPECT_FALSE(
      reg.UpdateKey(0x80000005u, QStringLiteral("x"), QString(), 1, QStringLiteral("v"), 2));
}

// The limit applies to the stored bytes, closing zero included. 1023 letters and a zero make 1024
// and fit, and 1024 letters without a zero fit too. 1024 letters and a zero make 1025, and the
// result is then empty, not a shortened text.
TEST_F(VBRegOperTest, AValueIsReadThroughA1024ByteBuffer) {
  struct Case {
    const char* what;
    // Arrays with a zero inside are built with an explicit length; without it "ab\0cd\0" would end
    // after "ab" and the case would test nothing.
    QByteArray stored;
    QString expected;
  } cases[] = {
      {"1023 bytes and the zero", QByteArray(1023, 'a') + '\0', QString(1023, QLatin1Char('a'))},
      {"1024 bytes, no zero", QByteArray(1024, 'b'), QString(1024, QLatin1Char('b'))},
      {"1024 bytes and the zero", QByteArray(1024, 'c') + '\0', QString()},
      {"cut at the first zero", QByteArray("ab\0cd\0", 6), QStringLiteral("ab")},
      {"GBK bytes", vb::ansi::Encode(QStringLiteral("林权证")) + '\0', QStringLiteral("林权证")},
      {"empty", QByteArray(), QString()},
  };
  for (const Case& c : cases) {
    // Put is used here since UpdateKey could not store a value longer than its text and zero. The
    // same value is overwritten on each pass.
    Put(HKEY_LOCAL_MACHINE, QStringLiteral("Sizes"), QStringLiteral("v"), win::REG_SZ, c.stored);
    EXPECT_EQ(reg.GetKeyValue(HKEY_LOCAL_MACHINE, QStringLiteral("Sizes"), QStringLiteral("v")),
              c.expected)
        << c.what;
  }
}

// A number is read as four bytes, lowest first, and without a sign: 02 01 00 00 is 2 + 1 * 256 =
// 258, and four ff bytes give 4294967295 and not -1. Kinds that are neither text nor number read
// as empty even when their bytes would make a readable text.
TEST_F(VBRegOperTest, EachKindReadsAsItsText) {
  struct Case {
    const char* what;
    quint32 type;
    QByteArray stored;
    const char* expected;
  } cases[] = {
      {"number 258", win::REG_DWORD, QByteArray("\x02\x01\0\0", 4), "258"},
      {"all 32 bits", win::REG_DWORD, QByteArray("\xff\xff\xff\xff", 4), "4294967295"},
      {"top bit", win::REG_DWORD, QByteArray("\0\0\0\x80", 4), "2147483648"},
      {"text with references, not expanded", win::REG_EXPAND_SZ,
       QByteArray("%SystemRoot%\\a\0", 15), "%SystemRoot%\\a"},
      {"binary", win::REG_BINARY, QByteArray("abc\0", 4), ""},
      {"no kind", win::REG_NONE, QByteArray("abc\0", 4), ""},
      {"kind 7", 7, QByteArray("abc\0\0", 5), ""},
  };
  for (const Case& c : cases) {
    Put(HKEY_LOCAL_MACHINE, QStringLiteral("Kinds"), QStringLiteral("v"), c.type, c.stored);
    EXPECT_EQ(reg.GetKeyValue(HKEY_LOCAL_MACHINE, QStringLiteral("Kinds"), QStringLiteral("v"))
                  .toStdString(),
              c.expected)
        << c.what;
  }
}

// The stored length is the smaller of the count and the GBK length plus one. "abc" with 6 gives 4
// bytes, with 2 it gives "ab" and no zero; two Chinese characters with 100 give 5 bytes.
TEST_F(VBRegOperTest, UpdateKeyWritesAtMostTheTextAndItsZero) {
  struct Case {
    QString text;
    qint32 count;
    QByteArray stored;
  } cases[] = {
      {QStringLiteral("abc"), 6, QByteArray("abc\0", 4)},  // callers pass twice the characters
      {QStringLiteral("abc"), 4, QByteArray("abc\0", 4)},
      {QStringLiteral("abc"), 2, QByteArray("ab")},
      {QStringLiteral("林权"), 4,
       vb::ansi::Encode(QStringLiteral("林权"))},  // no room for the zero
      {QStringLiteral("林权"), 100, vb::ansi::Encode(QStringLiteral("林权")) + '\0'},
      {QString(), 0, QByteArray()},
      {QString(), 2, QByteArray(1, '\0')},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(reg.UpdateKey(HKEY_LOCAL_MACHINE, QStringLiteral("Write"), QStringLiteral("v"), 1,
                              c.text, c.count));
    // Starts as a kind other than REG_SZ, so a query that fails cannot pass the check of the kind
    // below.
    quint32 type = 0;
    EXPECT_EQ(Stored(HKEY_LOCAL_MACHINE, QStringLiteral("Write"), QStringLiteral("v"), &type),
              c.stored)
        << c.text.toStdString() << " " << c.count;
    EXPECT_EQ(type, win::REG_SZ);
  }
  // The last case left a single zero byte, which reads as an empty text.
  EXPECT_EQ(reg.GetKeyValue(HKEY_LOCAL_MACHINE, QStringLiteral("Write"), QStringLiteral("v")),
            QString());
}

// Success here means that the key exists, not that data was stored: kind 4 with the text "258"
// creates both levels of the path and leaves no value "n".
TEST_F(VBRegOperTest, UpdateKeyOfAnotherKindOnlyCreatesTheKey) {
  EXPECT_TRUE(reg.UpdateKey(HKEY_LOCAL_MACHINE, QStringLiteral("Other\\Kind"), QStringLiteral("n"),
                            4, QStringLiteral("258"), 4));
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, QStringLiteral("Other\\Kind")));
  EXPECT_EQ(Stored(HKEY_LOCAL_MACHINE, QStringLiteral("Other\\Kind"), QStringLiteral("n")),
            "<none>");
}

TEST_F(VBRegOperTest, AKeyTheUserMayOnlyReadBehavesAsMissing) {
  const QString path = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO");
  Put(HKEY_LOCAL_MACHINE, path, QStringLiteral("PATH"), win::REG_SZ,
      QByteArray("C:\\msinfo32.exe\0", 16));
  // Must follow Put, which opens the key for writing and would be refused afterwards.
  ASSERT_EQ(win::RegSetUserReadOnly(HKEY_LOCAL_MACHINE, path, true), win::ERROR_SUCCESS);

  EXPECT_EQ(reg.GetKeyValue(HKEY_LOCAL_MACHINE, path, QStringLiteral("PATH")), QString());
  EXPECT_FALSE(
      reg.UpdateKey(HKEY_LOCAL_MACHINE, path, QStringLiteral("PATH"), 1, QStringLiteral("x"), 2));
  EXPECT_FALSE(reg.UpdateKey(HKEY_LOCAL_MACHINE, path + QStringLiteral("\\Sub"), QString(), 1,
                             QStringLiteral("x"), 2));
  // The two deletions are judged by the stored bytes alone, which must still be there under a
  // plain KEY_READ open.
  reg.DeleteValue(HKEY_LOCAL_MACHINE, path, QStringLiteral("PATH"));
  reg.DeleteKey(HKEY_LOCAL_MACHINE, path);
  // Untouched, as a reader with read rights sees.
  EXPECT_EQ(Stored(HKEY_LOCAL_MACHINE, path, QStringLiteral("PATH")),
            QByteArray("C:\\msinfo32.exe\0", 16));
}

TEST_F(VBRegOperTest, DeletionsTakeOneValueOrAKeyWithoutSubkeys) {
  reg.UpdateKey(HKEY_CLASSES_ROOT, QStringLiteral("QOVANTREL.fpd"), QString(), 1,
                QStringLiteral("ORVEX"), 10);
  reg.UpdateKey(HKEY_CLASSES_ROOT, QStringLiteral("QOVANTREL.fpd"), QStringLiteral("a"), 1,
                QStringLiteral("1"), 2);
  reg.UpdateKey(HKEY_CLASSES_ROOT, QStringLiteral("QOVANTREL.fpd\\DefaultIcon"), QString(), 1,
                QStringLiteral("icon"), 8);

  // The value was written as "a", so value names ignore case as well. The default value of the
  // same key must survive.
  reg.DeleteValue(HKEY_CLASSES_ROOT, QStringLiteral("QOVANTREL.fpd"), QStringLiteral("A"));
  EXPECT_EQ(Stored(HKEY_CLASSES_ROOT, QStringLiteral("QOVANTREL.fpd"), QStringLiteral("a")),
            "<none>");
  EXPECT_EQ(reg.GetKeyValue(HKEY_CLASSES_ROOT, QStringLiteral("QOVANTREL.fpd"), QString()),
            QStringLiteral("ORVEX"));

  reg.DeleteKey(HKEY_CLASSES_ROOT, QStringLiteral("QOVANTREL.fpd"));  // has a subkey: kept
  EXPECT_EQ(reg.GetKeyValue(HKEY_CLASSES_ROOT, QStringLiteral("QOVANTREL.fpd"), QString()),
            QStringLiteral("ORVEX"));
  // The subkey has to go first; with it gone, the same deletion that had no effect above now
  // removes the parent.
  reg.DeleteKey(HKEY_CLASSES_ROOT, QStringLiteral("QOVANTREL.fpd\\DefaultIcon"));
  reg.DeleteKey(HKEY_CLASSES_ROOT, QStringLiteral("qovantrel.fpd"));
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, QStringLiteral("QOVANTREL.fpd")));
  // Deleting what is not there has no effect.
  reg.DeleteKey(HKEY_CLASSES_ROOT, QStringLiteral("QOVANTREL.fpd"));
  reg.DeleteValue(HKEY_CLASSES_ROOT, QStringLiteral("Missing"), QStringLiteral("v"));
}

// Text and number are both checked after the reload, since a store that kept the bytes but lost
// the kind would no longer read 02 01 00 00 as "258".
TEST_F(VBRegOperTest, ValuesSurviveReopeningTheStore) {
  ASSERT_TRUE(reg.UpdateKey(HKEY_LOCAL_MACHINE, QStringLiteral("software\\qovantrel\\DataFace"),
                            QStringLiteral("AppPath"), 1, QStringLiteral("/opt/林权"), 12));
  Put(HKEY_LOCAL_MACHINE, QStringLiteral("software\\qovantrel\\DataFace"), QStringLiteral("n"),
      win::REG_DWORD, QByteArray("\x02\x01\0\0", 4));
  win::RegReloadStore();
  EXPECT_EQ(reg.GetKeyValue(HKEY_LOCAL_MACHINE, QStringLiteral("software\\qovantrel\\DataFace"),
                            QStringLiteral("AppPath")),
            QStringLiteral("/opt/林权"));
  EXPECT_EQ(reg.GetKeyValue(HKEY_LOCAL_MACHINE, QStringLiteral("software\\qovantrel\\DataFace"),
                            QStringLiteral("n")),
            QStringLiteral("258"));
  // Comparing addresses shows that repeated calls hand out one shared object.
  EXPECT_EQ(&myVBRegOper(), &myVBRegOper());
}

}  // namespace
