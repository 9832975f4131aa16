#pragma once
// The register's runs that write a value into many records (设置小班号, 小班面积,
// 小班四至, 合同字号, the batch settings): when the run writes over values a
// user set, it asks first, naming how many, with 否 as the answer of Enter.

#include <QSet>
#include <QString>

class QAbstractButton;
class QPushButton;
class QWidget;

namespace ReplacedValues {

// How many rows of the query `select` (its first column a record id) are
// among `ids`; every row when `ids` is null. -1 when the query fails.
qsizetype Among(const QString& select, const QSet<QString>* ids);

// "将替换[n]个已设置的<what>,是否继续？", declared as changing stored values.
// True with nothing to replace (count 0) without a question; false when the
// count could not be read (-1) or the answer is 否.
bool Accepted(qsizetype count, const QString& what);

// A run window opens with the focus on `first` (its first field, or the run
// button where it has none), never on its keep box `keep`; Enter never
// presses `run`, which is declared as changing stored values while `keep` is
// unticked (it asks first) and as the window's save while it is ticked (it
// only fills empty values).
void Open(QWidget* first, QPushButton* run, QAbstractButton* keep);

}  // namespace ReplacedValues
