// A drawing cut short lacks the DXF's closing group (0 / EOF); the DXF reader
// reads such a file as far as it goes, so it is refused as damaged, with the
// reason left on the connection, wherever the cut falls. A whole drawing
// still reads in the forms writers give it (CRLF lines, indented codes,
// blank lines and a Ctrl-Z after the end).

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <functional>

#include "platform/mo/DataConnection.h"
#include "platform/mo/FeatureStore.h"
#include "platform/mo/GeoDataset.h"

using namespace mo;

namespace {

// Ten closed squares on layer Parcels as DXF text (AutoCAD 2000).
QByteArray TenSquares() {
  QByteArray s = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n"
                 "0\nSECTION\n2\nENTITIES\n";
  for (int i = 0; i < 10; ++i) {
    const QByteArray x0 = QByteArray::number(20 * i), x1 = QByteArray::number(20 * i + 10);
    s += "0\nLWPOLYLINE\n8\nParcels\n90\n4\n70\n1\n10\n" + x0 + "\n20\n0\n10\n" + x1 +
         "\n20\n0\n10\n" + x1 + "\n20\n10\n10\n" + x0 + "\n20\n10\n";
  }
  return s + "0\nENDSEC\n0\nEOF\n";
}

// The same drawing in the binary form (two-byte group codes, texts ending
// in a zero byte, reals as 8 bytes): ten lines.
QByteArray BinaryLines() {
  QByteArray b("AutoCAD Binary DXF\r\n\x1a\0", 22);
  auto code = [&b](quint16 c) {
    char le[2];
    qToLittleEndian(c, le);
    b.append(le, 2);
  };
  auto text = [&](quint16 c, const char* v) {
    code(c);
    b.append(v, qsizetype(strlen(v)) + 1);
  };
  auto real = [&](quint16 c, double v) {
    code(c);
    char le[8];
    qToLittleEndian(v, le);
    b.append(le, 8);
  };
  text(0, "SECTION"), text(2, "ENTITIES");
  for (int i = 0; i < 10; ++i) {
    text(0, "LINE"), text(8, "0");
    real(10, i), real(20, 0), real(30, 0), real(11, i + 1), real(21, 1), real(31, 0);
  }
  text(0, "ENDSEC"), text(0, "EOF");
  return b;
}

class DrawingDamage : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mDir.isValid());
    mConn.SetDatabase("[CADArea]" + mDir.path() + "/");
    ASSERT_TRUE(mConn.Connect());
  }
  void Put(const QByteArray& bytes) {
    QFile f(mDir.filePath("图.dxf"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
  }

  QTemporaryDir mDir;
  DataConnection mConn;
};

}  // namespace

TEST_F(DrawingDamage, ADrawingCutShortIsRefusedWhereverTheCutFalls) {
  const QByteArray whole = TenSquares();
  struct Case {
    const char* cut;
    QByteArray bytes;
  };
  const std::vector<Case> cases = {
      {"in half, inside a line", whole.left(whole.size() / 2)},
      {"after a whole entity",
       whole.left(whole.indexOf("0\nLWPOLYLINE", whole.size() / 2))},
      {"after the last section closed", whole.left(whole.lastIndexOf("0\nEOF"))},
      {"inside the end-of-file group", whole.left(whole.size() - 3)},
      {"a binary drawing, before its end", BinaryLines().chopped(5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cut);
    Put(c.bytes);
    EXPECT_EQ(mConn.FindGeoDataset("图.dxf"), nullptr);
    EXPECT_TRUE(mConn.LastError().contains("damaged")) << mConn.LastError().toStdString();
  }
}

TEST_F(DrawingDamage, AWholeDrawingReadsInTheFormsWritersGiveIt) {
  QByteArray crlf = TenSquares();
  crlf.replace("\n", "\r\n");
  QByteArray indented = TenSquares();
  indented.replace("\n0\n", "\n  0\n");
  const std::vector<std::pair<const char*, QByteArray>> cases = {
      {"as written", TenSquares()},
      {"CRLF lines", crlf},
      {"indented codes", indented},
      {"blank lines and a Ctrl-Z after the end", TenSquares() + "\n\n\x1a"},
  };
  for (const auto& [form, bytes] : cases) {
    SCOPED_TRACE(form);
    Put(bytes);
    const auto ds = mConn.FindGeoDataset("图.dxf");
    ASSERT_NE(ds, nullptr) << mConn.LastError().toStdString();
    EXPECT_EQ(ds->Store()->RecordCount(), 10);
    EXPECT_TRUE(mConn.LastError().isEmpty());
  }
  // A whole binary drawing is not called damaged; whether it reads is the
  // DXF reader's business.
  Put(BinaryLines());
  if (!mConn.FindGeoDataset("图.dxf")) {
    EXPECT_FALSE(mConn.LastError().contains("damaged"));
  }
}
