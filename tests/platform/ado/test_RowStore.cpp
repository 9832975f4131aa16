#include <gtest/gtest.h>
#include <sqlite3.h>

#include <climits>

#include "platform/ado/RowStore.h"
#include "platform/ado/SqliteSession.h"

using ado::detail::RowStore;
using ado::detail::StoredValue;
using ado::detail::ValueKind;

namespace {

// One stored value: how SQLite holds it.
struct Stored {
  int storage;
  qint64 integer = 0;
  double real = 0;
  QByteArray bytes;
};

void Add(RowStore& s, const Stored& v, ValueKind kind) {
  switch (v.storage) {
    case SQLITE_NULL: s.AddNull(); break;
    case SQLITE_INTEGER: s.AddInteger(v.integer, kind); break;
    case SQLITE_FLOAT: s.AddReal(v.real, kind); break;
    case SQLITE_BLOB: s.AddBlob(v.bytes.constData(), int(v.bytes.size())); break;
    default: s.AddText(v.bytes.constData(), int(v.bytes.size()), kind);
  }
}

QVariant Expected(const Stored& v, ValueKind kind) {
  return StoredValue(v.storage, v.storage == SQLITE_BLOB ? ValueKind::Blob : kind, v.integer, v.real,
                     v.bytes.constData(), int(v.bytes.size()));
}

Stored Int(qint64 i) { return {SQLITE_INTEGER, i}; }
Stored Real(double d) { return {SQLITE_FLOAT, 0, d}; }
Stored Text(const QByteArray& t) { return {SQLITE_TEXT, 0, 0, t}; }
Stored Blob(const QByteArray& b) { return {SQLITE_BLOB, 0, 0, b}; }

}  // namespace

// Every stored form and every way of reading it gives the value the column
// reader gives for the same stored value: same type, same value.
TEST(RowStore, PackedValuesReadAsTheColumnReaderReadsThem) {
  const QList<Stored> values = {
      {SQLITE_NULL},
      Int(0), Int(-128), Int(127), Int(-129), Int(128), Int(-32768), Int(32767), Int(-32769),
      Int(32768), Int(INT_MIN), Int(INT_MAX), Int(qint64(INT_MIN) - 1), Int(qint64(INT_MAX) + 1),
      Int(LLONG_MIN), Int(LLONG_MAX), Int(40000),
      Real(0.25), Real(-1e300), Real(40000.5),
      Text(""), Text("P00000001"), Text(QStringLiteral("小班 7 的备注").toUtf8()),
      Text(QByteArray(255, 'a')), Text(QByteArray(256, 'b')), Text(QByteArray(70000, 'c')),
      Text("2009-05-01 00:00:00"), Text("2009-05-01"), Text("2009-05-01T08:30:00"),
      Text("2009-02-30"), Text("2009/5/1"), Text("no date"), Text("12"),
      Text("9999-12-31 23:59:59"), Text("0001-01-01 00:00:00"), Text("2009-05-01 24:00:00"),
      Text("2000-02-29"), Text("1900-02-29"), Text("2004-02-29 12:00:00"), Text("2004-02-29 12:00:00"),
      Text("2004-02-29 13:00:00"), Text("2003-02-29"), Text("0000-01-01"), Text("2009-00-10"), Text("2009-13-01"), Text("2009-04-31"),
      Text("2009-12-31"), Text("2009-05-01 23:60:00"), Text("2009-05-01 23:59:60"),
      Blob(""), Blob(QByteArray("a\0b", 3)), Blob(QByteArray(300, '\0')),
  };
  const ValueKind kinds[] = {ValueKind::Auto, ValueKind::Int,  ValueKind::BigInt, ValueKind::Double,
                             ValueKind::Bool, ValueKind::Date, ValueKind::Text,   ValueKind::Blob};
  RowStore s;
  for (ValueKind kind : kinds) {
    s.Begin(false);
    for (const Stored& v : values) Add(s, v, kind);
    s.End();
  }
  ASSERT_EQ(s.size(), std::size(kinds));
  for (qsizetype r = 0; r < s.size(); ++r) {
    const QVector<QVariant> row = s.Row(r);
    ASSERT_EQ(row.size(), values.size());
    for (int c = 0; c < values.size(); ++c) {
      const QVariant want = Expected(values[c], kinds[r]);
      const QVariant got = s.At(r, c);
      EXPECT_EQ(got.typeId(), want.typeId()) << "row " << r << " value " << c;
      EXPECT_EQ(got, want) << "row " << r << " value " << c;
      EXPECT_EQ(row[c], want) << "row " << r << " value " << c;
    }
    EXPECT_FALSE(s.At(r, int(values.size())).isValid());
    EXPECT_FALSE(s.At(r, -1).isValid());
    EXPECT_FALSE(s.Key(r).isValid());
  }
}

// Many rows, some far longer than a block: every row keeps its key and its
// values wherever its block begins and ends.
// Also when a store takes the blocks of one freed before it, and while
// another store is filled beside it.
TEST(RowStore, RowsAcrossManyBlocksKeepTheirKeysAndValues) {
  const int rows = 60000;
  auto note = [](int pass, int i) {
    return i % 10000 == 7 ? QByteArray(300000 + i, char('x' + pass))
                          : QByteArray::number(i * 7919 + pass) + "号";
  };
  auto fill = [&](RowStore& s, int pass) {
    for (int i = 0; i < rows; ++i) {
      s.Begin(true);
      s.AddKey(qint64(i) * 1000003 + pass);
      s.AddInteger(i, ValueKind::Int);
      const QByteArray t = note(pass, i);
      s.AddText(t.constData(), int(t.size()), ValueKind::Text);
      if (i % 3) s.AddReal(i / 4.0 + pass, ValueKind::Double); else s.AddNull();
      s.End();
    }
  };
  auto check = [&](const RowStore& s, int pass) {
    ASSERT_EQ(s.size(), rows);
    for (int i = 0; i < rows; ++i) {
      ASSERT_EQ(s.Key(i), QVariant(qint64(i) * 1000003 + pass)) << pass << ' ' << i;
      ASSERT_EQ(s.At(i, 0), QVariant(i)) << pass << ' ' << i;
      ASSERT_EQ(s.At(i, 1).toString(), QString::fromUtf8(note(pass, i))) << pass << ' ' << i;
      ASSERT_EQ(s.At(i, 2), i % 3 ? QVariant(i / 4.0 + pass) : QVariant()) << pass << ' ' << i;
    }
  };
  {
    RowStore first;
    fill(first, 0);
    check(first, 0);
  }
  RowStore second, third;
  fill(second, 1);
  fill(third, 2);
  check(second, 1);
  check(third, 2);
}

// A row changed in place is unpacked once and keeps its key; deletions leave
// every other row as it was, and a store taken by a move leaves an empty one.
TEST(RowStore, ChangedDeletedAndMovedRows) {
  RowStore s;
  for (int i = 0; i < 5; ++i) {
    s.Begin(true);
    s.AddKey(100 + i);
    s.AddInteger(i, ValueKind::Auto);
    s.AddText("t", 1, ValueKind::Text);
    s.End();
  }
  s.push_back({QVariant(5), QVariant(QStringLiteral("added"))}, QVariant(qint64(105)));

  s.Mutable(1)[1] = QStringLiteral("changed");
  EXPECT_EQ(s.At(1, 1).toString(), QStringLiteral("changed"));
  EXPECT_EQ(s.Key(1), QVariant(qint64(101)));
  s.Mutable(2)[0] = 22;
  EXPECT_EQ(s.Key(2), QVariant(qint64(102)));
  EXPECT_EQ(s.At(2, 0), QVariant(22));
  EXPECT_EQ(s.At(2, 1).toString(), QStringLiteral("t"));

  s.removeAt(0);  // packed
  ASSERT_EQ(s.size(), 5);
  const qint64 before[] = {101, 102, 103, 104, 105};
  for (int r = 0; r < 5; ++r) EXPECT_EQ(s.Key(r).toLongLong(), before[r]) << r;
  EXPECT_EQ(s.At(0, 1).toString(), QStringLiteral("changed"));

  // A store taken by a move leaves an empty one that packs rows of its own.
  RowStore moved = std::move(s);
  EXPECT_EQ(moved.size(), 5);
  EXPECT_TRUE(s.isEmpty());
  s.Begin(false);
  s.AddText("new", 3, ValueKind::Text);
  s.End();
  EXPECT_EQ(s.At(0, 0).toString(), QStringLiteral("new"));

  moved.removeAt(0);  // unpacked
  ASSERT_EQ(moved.size(), 4);
  const qint64 keys[] = {102, 103, 104, 105};
  for (int r = 0; r < 4; ++r) EXPECT_EQ(moved.Key(r).toLongLong(), keys[r]) << r;
  EXPECT_EQ(moved.At(0, 0), QVariant(22));
  EXPECT_EQ(moved.At(3, 1).toString(), QStringLiteral("added"));
  moved.clear();
  EXPECT_TRUE(moved.isEmpty());
}
