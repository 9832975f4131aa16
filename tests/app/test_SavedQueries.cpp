// The 14 saved queries of a project database: every column that a query
// text selects is reachable by its plain name (the alias, else the column
// name after the table), also where two joined tables share that name.

#include <gtest/gtest.h>

#include <QStringList>

#include "app/DataVersion.h"
#include "data/Settings.h"
#include "data/VBDbOper.h"
#include "platform/ado/Recordset.h"
#include "platform/vb/App.h"

namespace {

// The names a query text gives its columns: the select list cut at the
// commas outside parentheses, each item named by its alias or by the part
// after its last ".".
QStringList SelectedNames(const QString& text) {
  QString list = text.section(QStringLiteral("SELECT "), 1).trimmed();
  if (list.startsWith(QStringLiteral("DISTINCT "))) list = list.mid(9);
  QStringList items;
  int depth = 0, start = 0;
  for (int i = 0; i < list.size(); ++i) {
    const QChar c = list[i];
    if (c == QLatin1Char('(')) ++depth;
    if (c == QLatin1Char(')')) --depth;
    if (depth == 0 && c == QLatin1Char(',')) {
      items << list.mid(start, i - start);
      start = i + 1;
    }
    if (depth == 0 && list.mid(i, 6) == QStringLiteral(" FROM ")) {
      items << list.mid(start, i - start);
      break;
    }
  }
  QStringList names;
  for (const QString& item : items) {
    const int as = item.lastIndexOf(QStringLiteral(" AS "), -1, Qt::CaseInsensitive);
    names << (as >= 0 ? item.mid(as + 4) : item.section(QLatin1Char('.'), -1)).trimmed();
  }
  return names;
}

TEST(SavedQueries, EveryColumnIsReachableByItsPlainName) {
  VBDbOper db;
  ASSERT_TRUE(db.OpenDataBaseAccess(vb::App::Path() + QStringLiteral("/Model/林权.fpd"),
                                    mySettings().DatabasePassword(), false));
  ASSERT_EQ(DataVersion::SavedQueries().size(), 14);
  for (const DataVersion::SavedQuery& q : DataVersion::SavedQueries()) {
    const QStringList names = SelectedNames(q.text);
    ASSERT_FALSE(names.isEmpty()) << q.name.toStdString();
    // The columns the database reports are the names of the text, in order.
    ado::Recordset all;
    ASSERT_TRUE(db.Query(QStringLiteral("select * from [%1] where 1=0").arg(q.name), all, false))
        << q.name.toStdString();
    QStringList reported;
    for (int i = 0; i < all.FieldCount(); ++i) reported << all.Fields(i).Name();
    EXPECT_EQ(reported.join(QLatin1Char(',')), names.join(QLatin1Char(','))) << q.name.toStdString();
    // Each one read by its name alone.
    for (const QString& name : names) {
      ado::Recordset rs;
      EXPECT_TRUE(db.Query(QStringLiteral("select [%1] from [%2]").arg(name, q.name), rs, false))
          << q.name.toStdString() << " " << name.toStdString();
      EXPECT_EQ(rs.FieldCount(), 1) << q.name.toStdString() << " " << name.toStdString();
    }
  }
}

}  // namespace
