#pragma once
// Labels of one feature layer looked up in a table of a database: a feature
// and a row match on pairs of key fields (a field of the layer and a column of
// the table, paired by position), and the label is one column of the first
// matching row. The labels are drawn over the map after every layer it draws,
// so the last drawing ends on top; they are never stored.
//
// The table's rows are read once per redraw of the map (at its first layer
// event; again after Link and Show) and matched in memory, so a whole
// county's features label with one query, and a change of the table shows at
// the next redraw. Table and column names are checked against the
// database's own lists and written as quoted names; the extra condition is
// parsed (controls::BoundCondition) and its values bound. Key values never
// become SQL text.

#include <QFont>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "data/ClsDbOper.h"
#include "platform/mo/Point.h"
#include "platform/mo/Symbol.h"

namespace mo {
class Map;
}

class MoLayerLabelDB : public QObject {
  Q_OBJECT
 public:
  explicit MoLayerLabelDB(QObject* parent = nullptr);
  ~MoLayerLabelDB() override;

  // Binds the map (its drawing events from now on), keeps the layer index,
  // the table and copies of both key lists, and opens the database; the
  // result of the open (with Prompt, a failure says so under "错误信息").
  // Neither shows nor redraws.
  bool Link(mo::Map* myMap, const QString& myDBConnectionString, int myLayerIndex, const QString& myTableName,
            const QStringList& myLayerFields, const QStringList& myTableFields, bool Prompt);
  // Hides, opens the linked database silently (when that fails the labels
  // stay hidden), keeps the label column, the text colour, rotation and font
  // and the extra condition (empty: none), then shows and redraws.
  void Show(const QString& myLabelField, const QFont& myFont, int FontColor, int FontRotation,
            const QString& myConditionString);
  // Hides the labels and redraws.
  void Hide();
  bool Shown() const { return mShown; }
  const mo::TextSymbol& TextSymbol() const { return mSymbol; }

  struct Label {
    QString text;
    mo::Point at;
  };
  // What a drawing pass draws now, in record order: empty while hidden, and
  // when the layer, the table, a key or the label column is missing. The
  // table is read anew with `reread`, or when it has not been read since the
  // last Link or Show.
  std::vector<Label> Labels(bool reread);

 private:
  struct Rows;
  void Map1_AfterLayerDraw(int index);
  // The table's rows as they are now, or null when a pass draws nothing.
  std::shared_ptr<Rows> ReadRows();
  void Forget();

  QPointer<mo::Map> mMap;
  QMetaObject::Connection mDraw;
  bool mShown = false;
  QString mConnectionString;
  int mLayerIndex = 0;
  QString mTableName;
  QStringList mLayerFields, mTableFields;
  QString mLabelField;
  QString mCondition;
  mo::TextSymbol mSymbol;
  std::unique_ptr<ClsDbOper> mDb;
  // The rows of the last read; null when not read since Link or Show.
  std::shared_ptr<Rows> mRows;
  bool mRead = false;
};
