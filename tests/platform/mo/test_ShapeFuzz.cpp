// Bounded fuzzing of what comes from outside: mutated shapefile sets (bit
// flips, overwritten bytes and length fields, truncations) must read as a
// consistent set or be refused, never crash, hang or allocate absurdly; and
// mutated search expressions must parse, bind and evaluate by the rules.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <random>

#include "platform/mo/Expression.h"
#include "platform/mo/ShapeFileIo.h"

using namespace mo;

namespace {

// An unreadable file and an empty one both come back as an empty array, so callers needing the
// difference must check separately.
QByteArray Bytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// Truncate matters here: a mutated file shorter than the one it replaces would otherwise keep the
// old tail. A short write counts as failure, and f closes on return, before the next read opens
// the path.
bool Put(const QString& path, const QByteArray& data) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}
// This is the peak, not the current use, so it never falls. Memory touched briefly during a read
// still shows after it is freed. Linux reports it in kilobytes.
long MaxRssKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// A small set of `layerType` with text, number, date and logical fields and
// a null record.
shp::FileSet Seed(int layerType, int fileType) {
  TableDesc d;
  d.SetFieldCount(5);
  const std::vector<std::pair<const char*, int>> fields = {{"图斑编号", moString},
                                                           {"面积", moDouble},
                                                           {"株数", moLong},
                                                           {"日期", moDate},
                                                           {"有林", moBoolean}};
  for (int i = 0; i < 5; ++i) {
    d.SetFieldName(i, QString::fromUtf8(fields[size_t(i)].first));
    d.SetFieldType(i, fields[size_t(i)].second);
    d.SetFieldLength(i, 8);
  }
  // The second decimal is needed by the value -0.25 in the third row.
  d.SetFieldScale(1, 2);
  shp::FileSet set;
  set.shapeType = layerType;
  set.fileShapeType = fileType;
  set.table = *shp::MakeTable(d);
  std::vector<Shape> shapes;
  // The outer ring runs clockwise and the inner one counter-clockwise, which is the convention for
  // holes.
  Polygon hole(Points({{0, 0}, {0, 10}, {10, 10}, {10, 0}}));
  hole.Parts().Add(Points({{2, 2}, {4, 2}, {4, 4}, {2, 4}}));
  // The parts have 2 and 3 vertices, so the second part starts at vertex 2 of 5 and a mix-up of
  // part starts cannot go unnoticed.
  Line two(Points({{0, 0}, {5, 5}}));
  two.Parts().Add(Points({{7, 7}, {8, 9}, {9, 7}}));
  switch (layerType) {
    // In each case the middle shape is the null record, and there must be exactly three shapes
    // because rows below is indexed alongside them. The rectangle here and the single point in the
    // multipoint case also make FromShape convert to the layer's type.
    case moShapeTypePolygon: shapes = {Shape(hole), Shape(), Shape(Rectangle(20, 5, 30, 0))}; break;
    case moShapeTypeLine:
      shapes = {Shape(two), Shape(), Shape(Line(Points({{1, 1}, {2, 2}})))};
      break;
    case moShapeTypeMultipoint:
      shapes = {Shape(Points({{1, 2}, {3, 4}})), Shape(), Shape(Point(5, 6))};
      break;
    default: shapes = {Shape(Point(1, 2, 3)), Shape(), Shape(Point(-4, 5))}; break;
  }
  // Empty variants stand for NULL and are spread so that number, date and logical fields each get
  // one. The third text has blanks on both sides.
  const std::vector<QVariantList> rows = {
      {"1501林", 12.5, 7, QDate(2024, 5, 6), true},
      {"", QVariant(), -3, QVariant(), false},
      {" a ", -0.25, QVariant(), QDate(1999, 12, 31), QVariant()}};
  for (size_t i = 0; i < shapes.size(); ++i) {
    set.shapes.push_back(*shp::FromShape(shapes[i], layerType));
    // Encode writes one field in place into this record, so the blank one supplies whatever bytes
    // the fields do not cover.
    QByteArray rec = set.table.BlankRecord();
    for (int f = 0; f < 5; ++f) shp::Encode(set.table, f, rows[i][f], rec.data());
    // Records lie end to end without separators, one per shape in the same order. ExpectConsistent
    // checks that same rule on every set that reads.
    set.table.records += rec;
  }
  return set;
}

// What a set read without error must hold.
void ExpectConsistent(const shp::FileSet& s, const QString& what) {
  // A failed ASSERT leaves only this function, not the calling test, which goes on to its next
  // step. The text in what lists the edits, so a failure can be traced to its mutation.
  const shp::Table& t = s.table;
  ASSERT_EQ(int(s.shapes.size()), t.Count()) << what.toStdString();
  ASSERT_EQ(t.records.size(), qsizetype(t.Count()) * t.recordLength) << what.toStdString();
  ASSERT_EQ(t.desc.FieldCount(), int(t.columns.size())) << what.toStdString();
  // The first byte of a dBASE record is the deletion flag, so columns start at 1 and must follow
  // each other without gaps. Five columns of 8 bytes would sit at 1, 9, 17, 25 and 33.
  int offset = 1;
  for (const shp::Column& c : t.columns) {
    ASSERT_EQ(c.offset, offset) << what.toStdString();
    offset += c.length;
  }
  // After the loop, offset is one past the last column. With the five columns of 8 bytes it would
  // be 41, so no field can reach beyond its record.
  ASSERT_EQ(offset, t.recordLength) << what.toStdString();
  for (const shp::Geometry& g : s.shapes) {
    // x and y alternate in one flat array, so an odd size would mean half a vertex.
    ASSERT_EQ(g.xy.size() % 2, 0u) << what.toStdString();
    // A null record keeps its place among the shapes, since the table still has a row for it, but
    // it may carry no coordinates and is exempt from the type check.
    if (g.IsNull()) {
      ASSERT_TRUE(g.xy.empty()) << what.toStdString();
      continue;
    }
    ASSERT_EQ(g.shapeType, s.shapeType) << what.toStdString();
    if (g.shapeType == moShapeTypePoint) {
      ASSERT_EQ(g.xy.size(), 2u) << what.toStdString();
    }
    // parts holds the index of each part's first vertex. Strictly rising starts below the vertex
    // count mean that with several parts none is empty: the two-part line from Seed has starts 0
    // and 2 with 5 vertices.
    if (g.shapeType == moShapeTypeLine || g.shapeType == moShapeTypePolygon) {
      ASSERT_FALSE(g.parts.empty()) << what.toStdString();
      ASSERT_EQ(g.parts[0], 0) << what.toStdString();
      for (size_t k = 1; k < g.parts.size(); ++k) {
        ASSERT_GT(g.parts[k], g.parts[k - 1]) << what.toStdString();
        ASSERT_LT(g.parts[k], g.VertexCount()) << what.toStdString();
      }
    }
    // Flipped bits can turn a bound into NaN, and any comparison with NaN is false, so such a box
    // is left unchecked.
    if (!std::isnan(g.xmin) && !std::isnan(g.xmax)) {
      ASSERT_LE(g.xmin, g.xmax) << what.toStdString();
    }
    (void)ToShape(g);
  }
  // Mutated bytes may decode to any value, so results are dropped; the point is that every field
  // of every record can be decoded at all.
  for (int r = 0; r < t.Count(); ++r)
    for (int f = 0; f < int(t.columns.size()); ++f) (void)shp::Decode(t, f, t.Record(r));
}

}  // namespace

TEST(ShapeFuzz, MutatedFileSetsReadConsistentlyOrAreRefused) {
  // Rewritten copies go to a second directory so they cannot disturb the set being mutated.
  QTemporaryDir dir, out;
  ASSERT_TRUE(dir.isValid() && out.isValid());
  // The fixed seed makes a rerun of the same build repeat the same mutations.
  std::mt19937 rng(20240607u);
  // The lower limit of 1 prevents a modulo by zero: pick(0) gives 0, otherwise the result lies in
  // 0 to n - 1.
  auto pick = [&](qsizetype n) { return qsizetype(rng() % quint32(std::max<qsizetype>(n, 1))); };
  // These sit at the edges where size arithmetic goes wrong. 0xFFFFFFFF is -1 when read as signed,
  // and 0x40000000 times 4 wraps to 0 in 32 bits.
  const quint32 interesting[] = {0,          1,          2,          0x7F,       0x80,
                                 0xFF,       0xFFFF,     0x7FFFFFFF, 0x80000000, 0xFFFFFFFF,
                                 0x40000000, 0x00010000, 50,         100,        1000};
  const long rssBefore = MaxRssKb();
  int readable = 0, refused = 0, rewritten = 0;

  const std::vector<std::pair<int, int>> seeds = {{moShapeTypePolygon, 5},
                                                  {moShapeTypeLine, 13},
                                                  {moShapeTypeMultipoint, 28},
                                                  {moShapeTypePoint, 11}};
  for (const auto& [layerType, fileType] : seeds) {
    const QString shpPath = dir.filePath("f.shp");
    ASSERT_TRUE(shp::Write(shpPath, Seed(layerType, fileType)));
    const QString paths[3] = {shpPath, dir.filePath("f.shx"), dir.filePath("f.dbf")};
    // Each iteration mutates a fresh copy of these bytes, so edits never pile up from one
    // iteration to the next.
    const QByteArray original[3] = {Bytes(paths[0]), Bytes(paths[1]), Bytes(paths[2])};
    // If the untouched set did not read, the refusals counted below would prove nothing.
    ASSERT_TRUE(shp::Read(shpPath));

    for (int iter = 0; iter < 1200; ++iter) {
      // Only one of the three files is damaged per iteration, so the reader also meets sets whose
      // files disagree.
      const int which = int(pick(3));
      QByteArray b = original[which];
      const int edits = 1 + int(pick(3));
      QString what = QStringLiteral("seed %1 file %2:").arg(fileType).arg(which);
      // A cut at 0 empties the array, and a further edit would then index a byte that does not
      // exist.
      for (int k = 0; k < edits && !b.isEmpty(); ++k) {
        const qsizetype at = pick(b.size());
        switch (pick(6)) {
          case 0:  // bit flip
            b[at] = char(b[at] ^ (1 << pick(8)));
            what += QStringLiteral(" flip@%1").arg(at);
            break;
          case 1:  // byte overwrite
            b[at] = char(pick(256));
            what += QStringLiteral(" byte@%1").arg(at);
            break;
          case 2:  // truncation
            b.truncate(at);
            what += QStringLiteral(" cut@%1").arg(at);
            break;
          case 3: {  // a 32-bit word, either byte order, at any position
            const quint32 v = interesting[pick(std::size(interesting))];
            const bool big = pick(2) == 0;
            // A word starting in the last three bytes is written only as far as the file goes. As
            // an example of the two orders, 1000 becomes 00 00 03 E8 or E8 03 00 00.
            for (int j = 0; j < 4 && at + j < b.size(); ++j)
              b[at + j] = char(big ? v >> (24 - 8 * j) : v >> (8 * j));
            what += QStringLiteral(" word@%1=%2").arg(at).arg(v);
            break;
          }
          case 4: {  // a length or count field of the file's own layout
            static const int shpFields[] = {24, 32, 100, 104, 108, 112, 144, 148, 152};
            static const int dbfFields[] = {4, 8, 10, 32 + 16, 64 + 16, 96 + 16, 128 + 16};
            const int field = which == 2 ? dbfFields[pick(std::size(dbfFields))]
                                         : shpFields[pick(std::size(shpFields))];
            const quint32 v = interesting[pick(std::size(interesting))];
            // Table offsets from 32 up get a single byte, the low one, so 1000 = 0x3E8 stores
            // 0xE8. The others get four bytes, and a write at 8 therefore also covers the field at
            // 10.
            for (int j = 0; j < (which == 2 && field >= 32 ? 1 : 4) && field + j < b.size(); ++j)
              b[field + j] = char(which == 2 ? v >> (8 * j) : v >> (24 - 8 * j));
            what += QStringLiteral(" field@%1=%2").arg(field).arg(v);
            break;
          }
          default:  // garbage appended
            b += QByteArray(int(1 + pick(40)), char(pick(256)));
            what += QStringLiteral(" append");
            break;
        }
      }
      ASSERT_TRUE(Put(paths[which], b));

      QString error;
      const auto set = shp::Read(shpPath, &error);
      const auto header = shp::ReadHeader(shpPath);
      if (!set) {
        ++refused;
        // A refusal without a message would leave the caller nothing to report.
        EXPECT_FALSE(error.isEmpty()) << what.toStdString();
      } else {
        ++readable;
        ExpectConsistent(*set, what);
        // A set that reads passes the header checks alike, and can be written.
        ASSERT_TRUE(header) << what.toStdString();
        EXPECT_EQ(header->count, int(set->shapes.size())) << what.toStdString();
        EXPECT_EQ(header->shapeType, set->shapeType) << what.toStdString();
        EXPECT_EQ(header->desc.FieldCount(), set->table.desc.FieldCount()) << what.toStdString();
        // The counter lives outside the seed loop, so the limit of 60 rewrites is shared by all
        // seeds and keeps the run short.
        if (rewritten < 60) {
          ++rewritten;
          const QString copy = out.filePath("c.shp");
          ASSERT_TRUE(shp::Write(copy, *set, &error)) << what.toStdString() << error.toStdString();
          const auto again = shp::Read(copy);
          ASSERT_TRUE(again) << what.toStdString();
          EXPECT_EQ(again->shapes.size(), set->shapes.size());
        }
      }
      // ReadHeader may accept a set that Read refuses, but even then the count must not be
      // negative.
      EXPECT_TRUE(!header || header->count >= 0);
      // Without restoring the file, the next iteration might damage another one and test both
      // defects at once.
      ASSERT_TRUE(Put(paths[which], original[which]));
    }
  }
  // The loops make 4 × 1200 = 4800 reads, each counted as readable or refused. The floors are set
  // well below that total.
  EXPECT_GT(readable, 500);  // the mutations still reach the record parser
  EXPECT_GT(refused, 1000);
  // The limit is 256 MiB, expressed in the kilobytes that MaxRssKb returns.
  EXPECT_LT(MaxRssKb() - rssBefore, 256L * 1024);  // no absurd allocation
}

TEST(ShapeFuzz, MutatedExpressionsParseBindAndEvaluateByTheRules) {
  // The position in this list is the index that Bind resolves a name to, so the columns of rows
  // must keep the same order.
  const QStringList fields = {"图斑编号", "面积", "林班", "开始日期", "有林"};
  // The third row is NULL apart from an empty text and a zero, and the fourth holds the largest
  // 32-bit integer and a very large double.
  const std::vector<QVariantList> rows = {
      {QString("150101001"), 12.5, 5, QDate(2019, 1, 1), true},
      {QString("O'Neil"), QVariant(), -150, QDate(2021, 6, 30), false},
      {QString(""), 0.0, QVariant(), QVariant(), QVariant()},
      {QString("15%_"), 1e300, 2147483647, QDate(2000, 2, 29), true},
  };
  // Between them the seeds hold doubled quotes, wildcards, bracketed names, date literals,
  // exponents and nested parentheses, so small edits land near every kind of syntax.
  const QStringList seeds = {
      "featureid=1 or featureid=3",
      "图斑编号='150101001' or 图斑编号='O''Neil'",
      "图斑编号 like '%15%' and not (林班 <> 5) or 面积 >= 1e3",
      "[开始日期] is not null and 开始日期 < #2020-01-01#",
      "有林 = true and 面积 not like '1_.%' or 林班 >= -1.5e2",
      "((面积 > 0) and (林班 < 10)) or not 有林 = false",
  };
  std::mt19937 rng(20240608u);
  auto pick = [&](qsizetype n) { return qsizetype(rng() % quint32(std::max<qsizetype>(n, 1))); };
  // The last entries strain the parser in particular ways: a number beyond the range of double,
  // one whole three-byte character, a byte that is never valid UTF-8, 300 nested parentheses and a
  // very long word.
  const QByteArray tokens[] = {"(",
                               ")",
                               "'",
                               "''",
                               "[",
                               "]",
                               "#",
                               "%",
                               " and ",
                               " or ",
                               " not ",
                               " like ",
                               " is null",
                               "1e999999",
                               "-",
                               "\xE5\x9B\xBE",
                               "\xFF",
                               QByteArray(300, '('),
                               QByteArray(1000, 'x')};

  int valid = 0, negated = 0;
  for (int iter = 0; iter < 20000; ++iter) {
    // Editing the UTF-8 bytes rather than the QString lets a mutation split a Chinese character;
    // fromUtf8 later turns the remains into replacement characters.
    QByteArray b = seeds[pick(seeds.size())].toUtf8();
    const int edits = 1 + int(pick(2));
    for (int k = 0; k < edits; ++k) {
      // The extra position allows inserting at the very end, which is why the cases that overwrite
      // a byte test at against the size first.
      const qsizetype at = pick(b.size() + 1);
      switch (pick(4)) {
        case 0:
          if (at < b.size()) b[at] = char(b[at] ^ (1 << pick(8)));
          break;
        case 1: b.remove(at, 1 + pick(6)); break;
        case 2: b.insert(at, tokens[pick(std::size(tokens))]); break;
        default:
          if (at < b.size()) b[at] = char(pick(256));
      }
    }
    const QString text = QString::fromUtf8(b);
    QString error;
    Expression e = Expression::Parse(text, &error);
    // Validity and message must agree both ways: no silent failure and no message on success.
    ASSERT_EQ(e.IsValid(), error.isEmpty()) << b.toStdString();
    // QVariantList::value gives an empty variant for an index out of range, so a wrong index
    // cannot read past the row. Row ids count from 1, so the seed with featureid 1 and 3 aims at
    // the first and third rows.
    auto matches = [&](const Expression& x, size_t r) {
      return x.Matches([&](int f) { return rows[r].value(f); }, qint64(r) + 1);
    };
    if (!e.IsValid()) {
      // An expression that did not parse can still be evaluated, unbound, and must match no row.
      for (size_t r = 0; r < rows.size(); ++r) ASSERT_FALSE(matches(e, r)) << b.toStdString();
      continue;
    }
    ++valid;
    // A mutated field name may parse well and still name no column, so a failed Bind is an
    // accepted outcome.
    if (!e.Bind(fields)) continue;
    // "not" is the plain negation of a bound expression, NULLs included.
    Expression n = Expression::Parse("not (" + text + ")");
    const bool withNot = n.IsValid() && n.Bind(fields);
    negated += withNot;
    for (size_t r = 0; r < rows.size(); ++r) {
      const bool m = matches(e, r);
      ASSERT_EQ(m, matches(e, r)) << b.toStdString();  // no state kept between calls
      if (withNot) {
        // Exactly one of the two must match. In SQL a comparison with NULL fails both plain and
        // negated, but here a row with an empty 林班 has to match either the condition or its
        // negation.
        ASSERT_NE(matches(n, r), m) << b.toStdString();
      }
    }
  }
  // Were nearly all mutations rejected by the parser, the checks above would pass without testing
  // anything; these floors guard against that.
  EXPECT_GT(valid, 1500);  // the mutations still reach the evaluator
  EXPECT_GT(negated, 500);
}
