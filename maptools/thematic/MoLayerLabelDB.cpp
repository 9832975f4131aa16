#include "maptools/thematic/MoLayerLabelDB.h"

#include <QRegularExpression>

#include "controls/querypanel/BoundCondition.h"
#include "map/core/MoNormal.h"
#include "maptools/thematic/FeatureAnchor.h"
#include "platform/mo/Map.h"
#include "platform/mo/MoRecordset.h"
#include "platform/vb/Conversion.h"

namespace {

// How a key pair compares, by the type word of its table column.
enum class Kind { None, Number, Text, Date };

Kind KindOf(const QVariant& typeWord) {
  const QString w = typeWord.toString();
  if (w == QStringLiteral("数字")) return Kind::Number;
  if (w == QStringLiteral("文本")) return Kind::Text;
  if (w == QStringLiteral("日期")) return Kind::Date;
  return Kind::None;
}

QString NumberKey(double d) { return QString::number(d == 0 ? 0.0 : d, 'g', 17); }
QString DateKey(const QVariant& v) { return vb::CDate(v).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")); }

// The key a feature's value gives for a pair: a value that is no number
// compares as 0 with a number column; text is compared as it converts; a
// value that is no date leaves a date pair out (false).
bool FeatureKey(Kind kind, const QVariant& v, QString* key) {
  switch (kind) {
    case Kind::Number: *key = NumberKey(vb::IsNumeric(v) ? vb::CDbl(v) : 0); return true;
    case Kind::Text: *key = vb::CStr(v); return true;
    case Kind::Date:
      if (!vb::IsDate(v)) return false;
      *key = DateKey(v);
      return true;
    case Kind::None: return false;
  }
  return false;
}

// The key of a table value, as the database's "=" compares it; false for a
// value that equals nothing (NULL, a number column holding no number).
bool RowKey(Kind kind, const QVariant& v, QString* key) {
  if (vb::IsNull(v)) return false;
  switch (kind) {
    case Kind::Number:
      if (!vb::IsNumeric(v)) return false;
      *key = NumberKey(vb::CDbl(v));
      return true;
    case Kind::Text: *key = v.typeId() == QMetaType::QString ? v.toString() : vb::CStr(v); return true;
    case Kind::Date:
      if (!vb::IsDate(v)) return false;
      *key = DateKey(v);
      return true;
    case Kind::None: return false;
  }
  return false;
}

void AppendPart(QString* key, const QString& part) {
  *key += QString::number(part.size());
  *key += u':';
  *key += part;
}

// A name that goes between brackets as it stands.
bool Quotable(const QString& name) { return !name.isEmpty() && !name.contains(u']'); }

// The position of the column named `name` (without regard to case, as the
// database reads names); -1 when there is none.
int ColumnOf(const QStringList& columns, const QString& name) {
  if (!Quotable(name)) return -1;
  for (int i = 0; i < columns.size(); ++i)
    if (columns[i].compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

// The table as a quoted name, spelt as the database lists it: a listed table
// or view, or "owner.table" with a plain owner name and a listed table.
// Empty when the database has no such table.
QString QuotedTable(const QStringList& tables, const QString& name) {
  const int i = ColumnOf(tables, name);
  if (i >= 0) return controls::Bracketed(tables[i]);
  static const QRegularExpression qualified(QStringLiteral("^(\\w+)\\.([^.]+)$"),
                                            QRegularExpression::UseUnicodePropertiesOption);
  const QRegularExpressionMatch m = qualified.match(name);
  if (!m.hasMatch()) return QString();
  const int j = ColumnOf(tables, m.captured(2));
  if (j < 0) return QString();
  return controls::Bracketed(m.captured(1)) + u'.' + controls::Bracketed(tables[j]);
}

}  // namespace

// The key columns and the label column of the table's rows (the extra
// condition applied), in the table's order, with an index of the first row
// of each key for every set of pairs that takes part in a feature's match.
struct MoLayerLabelDB::Rows {
  std::vector<Kind> kinds;  // one per key pair
  std::vector<QVector<QVariant>> values;  // the pairs' columns in order, then the label
  QHash<QByteArray, QHash<QString, int>> index;

  // The first row whose pairs marked in `used` equal `key`; -1 when none.
  int Find(const QByteArray& used, const QString& key) {
    auto at = index.find(used);
    if (at == index.end()) at = index.insert(used, Build(used));
    return at->value(key, -1);
  }

 private:
  QHash<QString, int> Build(const QByteArray& used) const {
    QHash<QString, int> out;
    QString key, part;
    for (int r = 0; r < int(values.size()); ++r) {
      key.clear();
      bool matchable = true;
      for (int i = 0; i < int(kinds.size()) && matchable; ++i) {
        if (!used[i]) continue;
        matchable = RowKey(kinds[i], values[r][i], &part);
        AppendPart(&key, part);
      }
      if (matchable && !out.contains(key)) out.insert(key, r);
    }
    return out;
  }
};

MoLayerLabelDB::MoLayerLabelDB(QObject* parent) : QObject(parent) {}
MoLayerLabelDB::~MoLayerLabelDB() = default;

bool MoLayerLabelDB::Link(mo::Map* myMap, const QString& myDBConnectionString, int myLayerIndex,
                          const QString& myTableName, const QStringList& myLayerFields,
                          const QStringList& myTableFields, bool Prompt) {
  if (myMap != mMap) {
    QObject::disconnect(mDraw);
    mMap = myMap;
    if (myMap)
      mDraw = connect(myMap, &mo::Map::AfterLayerDraw, this,
                      [this](int index, bool, QPainter*) { Map1_AfterLayerDraw(index); });
  }
  mLayerIndex = myLayerIndex;
  mTableName = myTableName;
  mLayerFields = myLayerFields;
  mTableFields = myTableFields;
  mConnectionString = myDBConnectionString;
  Forget();
  if (!mDb) mDb = std::make_unique<ClsDbOper>();
  return mDb->OpenDataBase(myDBConnectionString, Prompt);
}

void MoLayerLabelDB::Show(const QString& myLabelField, const QFont& myFont, int FontColor, int FontRotation,
                          const QString& myConditionString) {
  mShown = false;
  if (!mDb) mDb = std::make_unique<ClsDbOper>();
  if (!mDb->OpenDataBase(mConnectionString, false)) return;
  mLabelField = myLabelField;
  mSymbol.SetColor(FontColor);
  mSymbol.SetRotation(FontRotation);
  QFont font = mSymbol.Font();
  MoNormal::CopyFontProperties(myFont, &font);
  mSymbol.SetFont(font);
  mCondition = myConditionString;
  Forget();
  mShown = true;
  if (mMap) mMap->Refresh();
}

void MoLayerLabelDB::Hide() {
  mShown = false;
  if (mMap) mMap->Refresh();
}

void MoLayerLabelDB::Forget() {
  mRows.reset();
  mRead = false;
}

std::shared_ptr<MoLayerLabelDB::Rows> MoLayerLabelDB::ReadRows() {
  if (!mDb || mLayerFields.size() != mTableFields.size()) return nullptr;
  const QString table = QuotedTable(mDb->GetTablesName(true, true, false), mTableName);
  if (table.isEmpty()) return nullptr;
  ado::Recordset probe;
  if (!mDb->Query(QStringLiteral("select * from ") + table + QStringLiteral(" where 1=0"), probe, false) ||
      probe.IsNothing())
    return nullptr;
  QStringList columns;
  for (int i = 0; i < probe.FieldCount(); ++i) columns << probe.Fields(i).Name();
  const int label = ColumnOf(columns, mLabelField);
  if (label < 0) return nullptr;
  auto rows = std::make_shared<Rows>();
  QStringList selected;
  for (const QString& name : mTableFields) {
    const int c = ColumnOf(columns, name);
    if (c < 0) return nullptr;
    rows->kinds.push_back(KindOf(mDb->ReturnDataType(probe.Fields(c).Type(), 2)));
    selected << controls::Bracketed(columns[c]);
  }
  selected << controls::Bracketed(columns[label]);
  QString where;
  QVariantList params;
  if (!mCondition.isEmpty() && !controls::BoundCondition(mCondition, columns, &where, &params, nullptr))
    return nullptr;
  const QString sql = QStringLiteral("select ") + selected.join(u',') + QStringLiteral(" from ") + table +
                      (where.isEmpty() ? QString() : QStringLiteral(" where ") + where);
  QStringList names;
  const bool read = mDb->ReadRows(sql, params, &names, [&](const QVector<QVariant>& row) {
    rows->values.push_back(row);
    return true;
  });
  return read ? rows : nullptr;
}

std::vector<MoLayerLabelDB::Label> MoLayerLabelDB::Labels(bool reread) {
  std::vector<Label> out;
  if (!mShown || !mMap) return out;
  const std::shared_ptr<mo::Recordset> records = FeatureRecords(*mMap, mLayerIndex);
  if (!records) return out;
  if (reread || !mRead) {
    mRows = ReadRows();
    mRead = true;
  }
  if (!mRows) return out;
  Rows& rows = *mRows;
  std::vector<mo::Field> keys;
  for (const QString& name : mLayerFields) {
    keys.push_back(records->Fields(name));
    if (keys.back().IsNothing()) return out;
  }
  const mo::Field shape = records->Fields(QStringLiteral("shape"));
  const int pairs = int(keys.size());
  QByteArray used(pairs, 0);
  QString key, part;
  for (records->MoveFirst(); !records->Eof(); records->MoveNext()) {
    key.clear();
    bool any = false;
    for (int i = 0; i < pairs; ++i) {
      used[i] = FeatureKey(rows.kinds[i], keys[i].Value(), &part);
      if (!used[i]) continue;
      AppendPart(&key, part);
      any = true;
    }
    // With no pair taking part there is no condition to look up by.
    if (!any) continue;
    const int row = rows.Find(used, key);
    if (row < 0) continue;
    const QVariant text = rows.values[row].back();
    if (vb::IsNull(text)) continue;
    const std::optional<mo::Point> at = FeatureAnchor(shape);
    if (!at) continue;
    out.push_back({vb::CStr(text), *at});
  }
  return out;
}

void MoLayerLabelDB::Map1_AfterLayerDraw(int index) {
  if (!mShown || !mMap) return;
  // The layers draw from the last index to 0: the last index starts a redraw.
  const bool redraw = index >= mMap->Layers().Count() - 1;
  for (const Label& l : Labels(redraw)) mMap->DrawText(l.text, l.at, mSymbol);
}
