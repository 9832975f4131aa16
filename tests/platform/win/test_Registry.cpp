/*
 * Checks a registry kept in a JSON file: keys and values, access rights, deletion, and how the
 * store treats its file. The fixture points the store at a file in a temporary folder, and its
 * helpers create keys, write text and read one value back. Tests that must prove something reached
 * the disk call RegReloadStore between writing and reading, so the answer cannot come from memory.
 * The others work through open handles, which must be closed by whoever opened them.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include "platform/win/Registry.h"

using namespace win;

namespace {

// Each test works on a store file of its own.
class RegistryStore : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mDir.isValid());
    RegUseStoreFile(File());
  }
  void TearDown() override { RegUseStoreFile(QString()); }

  QString File() const { return mDir.filePath(QStringLiteral("Registry.json")); }

  // Makes the key with any missing parents under HKEY_LOCAL_MACHINE. The caller closes the handle;
  // on failure the test is marked failed but goes on with whatever the handle holds.
  HKEY Create(const QString& path, quint32 access = KEY_ALL_ACCESS) {
    HKEY key = 0;
    EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, path, access, &key), ERROR_SUCCESS)
        << path.toStdString();
    return key;
  }

  // Stores exactly the bytes given. No terminating zero is added, so a test that wants one
  // includes it in the array.
  static void SetText(HKEY key, const QString& name, const QByteArray& bytes) {
    EXPECT_EQ(RegSetValueEx(key, name, REG_SZ, bytes.constData(), quint32(bytes.size())),
              ERROR_SUCCESS);
  }

  // Opens, reads and closes in one step, and returns a marker text in place of an error code. "<no
  // value>" therefore also proves that the key exists. Values over 256 bytes do not fit the buffer
  // and would come back as "<no value>" too.
  static QByteArray Read(HKEY root, const QString& path, const QString& name,
                         quint32* type = nullptr) {
    HKEY key = 0;
    if (RegOpenKeyEx(root, path, KEY_READ, &key) != ERROR_SUCCESS) return "<no key>";
    char buf[256];
    quint32 size = sizeof buf;
    const long rc = RegQueryValueEx(key, name, type, buf, &size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS ? QByteArray(buf, size) : QByteArray("<no value>");
  }

  QTemporaryDir mDir;
};

TEST_F(RegistryStore, NamesIgnoreCaseAndTheDefaultValueIsItsOwnValue) {
  HKEY key = Create(QStringLiteral("Software\\Tarvokin\\林权"));
  SetText(key, QString(), QByteArray("default\0", 8));
  SetText(key, QStringLiteral("Name"), QByteArray("named\0", 6));
  RegCloseKey(key);

  EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\tarvokin\\林权"), QString()),
            QByteArray("default\0", 8));
  EXPECT_EQ(
      Read(HKEY_LOCAL_MACHINE, QStringLiteral("software\\TARVOKIN\\林权"), QStringLiteral("NAME")),
      QByteArray("named\0", 6));
  // Roots are separate trees.
  EXPECT_EQ(Read(HKEY_CLASSES_ROOT, QStringLiteral("Software\\Tarvokin\\林权"), QString()),
            "<no key>");
  // "/" is an ordinary character of a key name.
  EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, QStringLiteral("Software/Tarvokin"), QString()), "<no key>");

  // Writing under another letter case replaces the value, keeping one.
  key = Create(QStringLiteral("software\\tarvokin\\林权"));
  // Only the letter case of the name differs from the value written above, so a second entry would
  // leave "named" to be found under "Name".
  SetText(key, QStringLiteral("nAmE"), QByteArray("again\0", 6));
  RegCloseKey(key);
  EXPECT_EQ(
      Read(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Tarvokin\\林权"), QStringLiteral("Name")),
      QByteArray("again\0", 6));
}

TEST_F(RegistryStore, QueryTellsTheSizeAndRefusesASmallBuffer) {
  HKEY key = Create(QStringLiteral("Sizes"));
  SetText(key, QStringLiteral("v"), QByteArray("0123456789"));
  // 258 is 0x0102, so its four bytes in little-endian memory are 02 01 00 00, as compared below.
  const quint32 number = 258;
  ASSERT_EQ(
      RegSetValueEx(key, QStringLiteral("n"), REG_DWORD, reinterpret_cast<const char*>(&number), 4),
      ERROR_SUCCESS);

  // Without a buffer the call succeeds and reports just the type and size.
  quint32 type = 0, size = 0;
  EXPECT_EQ(RegQueryValueEx(key, QStringLiteral("v"), &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 10u);
  EXPECT_EQ(type, REG_SZ);
  char buf[10];
  // size goes in as the room available and comes out as the length of the value: 9 is one byte
  // short of 10, so the call fails but tells how much is needed.
  size = 9;
  EXPECT_EQ(RegQueryValueEx(key, QStringLiteral("v"), &type, buf, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 10u);
  size = 10;
  EXPECT_EQ(RegQueryValueEx(key, QStringLiteral("v"), &type, buf, &size), ERROR_SUCCESS);
  EXPECT_EQ(QByteArray(buf, 10), "0123456789");
  size = 4;
  EXPECT_EQ(RegQueryValueEx(key, QStringLiteral("n"), &type, buf, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_DWORD);
  EXPECT_EQ(QByteArray(buf, 4), QByteArray("\x02\x01\0\0", 4));
  EXPECT_EQ(RegQueryValueEx(key, QStringLiteral("missing"), &type, buf, &size),
            ERROR_FILE_NOT_FOUND);

  // Deletion ignores case as well: "V" removes "v", and the second call finds nothing left.
  EXPECT_EQ(RegDeleteValue(key, QStringLiteral("V")), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValue(key, QStringLiteral("v")), ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);

  // A handle opened for reading cannot write.
  ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("Sizes"), KEY_READ, &key),
            ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueEx(key, QStringLiteral("x"), REG_SZ, "x", 1), ERROR_ACCESS_DENIED);
  RegCloseKey(key);
  // The handle was closed on the line above, so it is refused as a handle before the value
  // matters.
  EXPECT_EQ(RegQueryValueEx(key, QStringLiteral("n"), &type, buf, &size), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryStore, OnlyAKeyWithoutSubkeysIsDeleted) {
  RegCloseKey(Create(QStringLiteral("A\\B\\C")));
  // This handle stays open while its key is deleted, for the check further down.
  HKEY c = 0;
  ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("A\\B\\C"), KEY_READ, &c),
            ERROR_SUCCESS);

  EXPECT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, QStringLiteral("A\\B")), ERROR_ACCESS_DENIED);
  // "<no value>" means that C can still be opened: the refused deletion of its parent removed
  // nothing below it.
  EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, QStringLiteral("A\\B\\C"), QString()), "<no value>");
  EXPECT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, QStringLiteral("a\\b\\c")), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, QStringLiteral("A\\B\\C")), ERROR_FILE_NOT_FOUND);
  // A handle of a deleted key no longer reaches anything.
  quint32 size = 0;
  EXPECT_EQ(RegQueryValueEx(c, QString(), nullptr, nullptr, &size), ERROR_KEY_DELETED);
  RegCloseKey(c);
  // The same call was refused above; with C gone, B has no subkeys and can be deleted.
  EXPECT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, QStringLiteral("A\\B")), ERROR_SUCCESS);
  // An empty path would mean the root itself, which cannot be deleted.
  EXPECT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, QString()), ERROR_INVALID_PARAMETER);
  // Deleting B leaves its parent A in place, although A now has no subkeys.
  EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, QStringLiteral("A"), QString()), "<no value>");
}

TEST_F(RegistryStore, AReadOnlyKeyOpensForReadingOnly) {
  HKEY key = Create(QStringLiteral("Machine\\Locked"));
  SetText(key, QStringLiteral("v"), "x");
  RegCloseKey(Create(QStringLiteral("Machine\\Locked\\Below")));
  RegCloseKey(key);
  // The mark is set under another letter case than the key was created with, and must still reach
  // it.
  ASSERT_EQ(RegSetUserReadOnly(HKEY_LOCAL_MACHINE, QStringLiteral("machine\\locked"), true),
            ERROR_SUCCESS);
  EXPECT_EQ(RegSetUserReadOnly(HKEY_LOCAL_MACHINE, QStringLiteral("Machine\\Missing"), true),
            ERROR_FILE_NOT_FOUND);
  RegReloadStore();  // the mark is kept in the file

  struct Case {
    const char* path;
    quint32 access;
    long expected;
  } cases[] = {
      {"Machine\\Locked", KEY_READ, ERROR_SUCCESS},
      {"Machine\\Locked", KEY_QUERY_VALUE, ERROR_SUCCESS},
      {"Machine\\Locked", 0x2003F, ERROR_ACCESS_DENIED},
      {"Machine\\Locked", KEY_SET_VALUE, ERROR_ACCESS_DENIED},
      {"Machine\\Locked\\Below", 0x2003F, ERROR_ACCESS_DENIED},  // the mark holds below
      {"Machine", 0x2003F, ERROR_SUCCESS},                       // but not above
  };
  // The requested access decides, not a later write: opening for writing fails at once, even for
  // KEY_SET_VALUE alone. Only a successful open gives a handle to close.
  for (const Case& c : cases) {
    HKEY h = 0;
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, QString::fromUtf8(c.path), c.access, &h), c.expected)
        << c.path << " " << std::hex << c.access;
    if (c.expected == ERROR_SUCCESS) RegCloseKey(h);
  }
  EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, QStringLiteral("Machine\\Locked"), QStringLiteral("v")), "x");

  HKEY h = 0;
  EXPECT_EQ(
      RegCreateKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("Machine\\Locked\\New"), KEY_WRITE, &h),
      ERROR_ACCESS_DENIED);
  // Creating a key that already exists opens it, so this path must respect the mark just as
  // RegOpenKeyEx does.
  EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("Machine\\Locked"), KEY_WRITE, &h),
            ERROR_ACCESS_DENIED);
  // Below carries no mark of its own; it is protected by the one on its parent.
  EXPECT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, QStringLiteral("Machine\\Locked\\Below")),
            ERROR_ACCESS_DENIED);
  EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, QStringLiteral("Machine\\Locked\\New"), QString()),
            "<no key>");

  // The mark does not block its own removal. The open that was refused above then succeeds.
  ASSERT_EQ(RegSetUserReadOnly(HKEY_LOCAL_MACHINE, QStringLiteral("Machine\\Locked"), false),
            ERROR_SUCCESS);
  EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("Machine\\Locked"), 0x2003F, &h),
            ERROR_SUCCESS);
  RegCloseKey(h);
}

TEST_F(RegistryStore, EveryChangeIsInTheFileAtOnce) {
  HKEY key = Create(QStringLiteral("Software\\Kinds"));
  // A zero byte and 0xff are not plain JSON text, so these bytes show that the store encodes
  // binary data without loss.
  const QByteArray binary("\x00\xff\x10", 3);
  const quint32 number = 0xFFFFFFFFu;
  RegSetValueEx(key, QStringLiteral("bin"), REG_BINARY, binary.constData(), 3);
  RegSetValueEx(key, QStringLiteral("num"), REG_DWORD, reinterpret_cast<const char*>(&number), 4);
  // Seven bytes are the six characters and the closing zero. The variable is stored and read back
  // unexpanded.
  RegSetValueEx(key, QStringLiteral("exp"), REG_EXPAND_SZ, "%PATH%\0", 7);
  // An empty value is still a value: it must read back as no bytes, not as "<no value>".
  RegSetValueEx(key, QStringLiteral("empty"), REG_SZ, nullptr, 0);
  RegCloseKey(key);

  ASSERT_TRUE(QFile::exists(File()));
  // Saved by renaming a finished temporary file: nothing else is left beside it.
  EXPECT_EQ(QDir(mDir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Registry.json")});
  QFile f(File());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(QJsonDocument::fromJson(f.readAll()).isObject());
  f.close();

  // Drops what is in memory, so the values and types checked below come from the file.
  RegReloadStore();
  quint32 type = 0;
  EXPECT_EQ(
      Read(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Kinds"), QStringLiteral("bin"), &type),
      binary);
  EXPECT_EQ(type, REG_BINARY);
  EXPECT_EQ(
      Read(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Kinds"), QStringLiteral("num"), &type),
      QByteArray("\xff\xff\xff\xff", 4));
  EXPECT_EQ(type, REG_DWORD);
  EXPECT_EQ(
      Read(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Kinds"), QStringLiteral("exp"), &type),
      QByteArray("%PATH%\0", 7));
  EXPECT_EQ(type, REG_EXPAND_SZ);
  EXPECT_EQ(
      Read(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Kinds"), QStringLiteral("empty"), &type),
      QByteArray());
}

TEST_F(RegistryStore, AChangeThatCannotBeSavedIsUndoneAndReported) {
  RegCloseKey(Create(QStringLiteral("Kept")));
  // The store's folder cannot be made: its parent is a file.
  QFile blocker(mDir.filePath(QStringLiteral("blocker")));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  // The path uses the plain file "blocker" as a folder, so saving must fail whatever rights the
  // user has.
  RegUseStoreFile(mDir.filePath(QStringLiteral("blocker/Registry.json")));

  HKEY key = 0;
  EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("Lost"), KEY_WRITE, &key),
            ERROR_WRITE_FAULT);
  // The key must be gone from memory too; otherwise the program would go on with a change that the
  // next run would not find.
  EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, QStringLiteral("Lost"), QString()), "<no key>");
  // Back on the first store, the failed write has neither damaged what was saved there nor carried
  // the lost key over.
  RegUseStoreFile(File());
  EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, QStringLiteral("Kept"), QString()), "<no value>");
  EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, QStringLiteral("Lost"), QString()), "<no key>");
}

TEST_F(RegistryStore, AFileChangedByAnotherCopyIsReadAgain) {
  HKEY key = Create(QStringLiteral("Shared"));
  SetText(key, QStringLiteral("v"), "first");
  const QString earlier = mDir.filePath(QStringLiteral("earlier.json"));
  // The copy can be taken while the key is open because each change is already in the file.
  ASSERT_TRUE(QFile::copy(File(), earlier));
  SetText(key, QStringLiteral("v"), "second, longer");
  RegCloseKey(key);

  // Another copy of the program writes the file (here: the earlier state).
  QFile::remove(File());
  // QFile::copy does not replace an existing file, hence the removal first.
  ASSERT_TRUE(QFile::copy(earlier, File()));
  // RegReloadStore is not called here: the read itself has to notice that the file is another one.
  // The two values differ in length, so the files differ in size as well.
  EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, QStringLiteral("Shared"), QStringLiteral("v")), "first");
}

TEST_F(RegistryStore, ADamagedFileIsKeptAside) {
  QFile f(File());
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("{ not json");
  f.close();
  RegReloadStore();

  // A file that cannot be parsed counts as an empty store, and reading from it is no error.
  EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, QStringLiteral("Any"), QString()), "<no key>");
  // This change writes a new store file, so the damaged content has to be moved to the ".broken"
  // file before it would be overwritten.
  RegCloseKey(Create(QStringLiteral("Fresh")));
  QFile aside(File() + QStringLiteral(".broken"));
  ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
  EXPECT_EQ(aside.readAll(), "{ not json");
}

}  // namespace
