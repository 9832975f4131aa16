#include "registry/ReplacedValues.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QVector>

#include "data/VBDbOper.h"
#include "platform/vb/Interaction.h"

namespace ReplacedValues {

qsizetype Among(const QString& select, const QSet<QString>* ids) {
  VBDbOper& db = myDbProject();
  if (!db.OpenDataBase(QString(), true)) return -1;
  qsizetype count = 0;
  QStringList columns;
  const bool read = db.ReadRows(select, {}, &columns, [&](const QVector<QVariant>& row) {
    if (!ids || ids->contains(row.value(0).toString())) ++count;
    return true;
  });
  return read ? count : -1;  // a failure was shown by the reading
}

bool Accepted(qsizetype count, const QString& what) {
  if (count < 0) return false;
  if (count == 0) return true;
  return vb::MsgBox(QStringLiteral("将替换[%1]个已设置的%2,是否继续？").arg(count).arg(what),
                    vb::vbYesNo | vb::vbQuestion | vb::vbChangesStored, QStringLiteral("选择")) == vb::vbYes;
}

void Open(QWidget* first, QPushButton* run, QAbstractButton* keep) {
  // With the keep box ticked the run only fills values that are empty: the
  // window's own save. Unticked it replaces set values, and asks first.
  auto declare = [run, keep] {
    vb::Declare(run, keep && keep->isChecked() ? vb::Effect::Saves : vb::Effect::Changes);
    run->setDefault(false);
    run->setAutoDefault(false);
  };
  declare();
  if (keep && !keep->property("runFollowsKeep").toBool()) {
    keep->setProperty("runFollowsKeep", true);
    QObject::connect(keep, &QAbstractButton::toggled, run, declare);
  }
  if (first) first->setFocus(Qt::OtherFocusReason);
}

}  // namespace ReplacedValues
