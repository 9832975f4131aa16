/*
 * Joins a check box and a date edit into one picker whose value can be NULL. The check box state,
 * not the date, decides whether there is a value, so the edit keeps its date while unchecked.
 * While the check box is hidden it is held checked, which keeps the edit enabled. User edits and
 * SetValue both reach Change through the two child widgets' signals.
 */
#include "platform/ctl/DTPicker.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>

#include "platform/vb/Conversion.h"

namespace ctl {

DTPicker::DTPicker(QWidget* parent)
    : QWidget(parent), mCheck(new QCheckBox(this)), mEdit(new QDateEdit(this)) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  layout->addWidget(mCheck);
  layout->addWidget(mEdit, 1);
  mCheck->setChecked(true);
  mCheck->setVisible(false);
  mEdit->setCalendarPopup(true);
  mEdit->setDate(QDate::currentDate());
  ApplyFormat();
  // Connected after the initial date and check are set, so construction emits no Change.
  connect(mEdit, &QDateEdit::dateChanged, this, [this] { Q_EMIT Change(); });
  connect(mCheck, &QCheckBox::toggled, this, [this](bool on) {
    mEdit->setEnabled(on);
    Q_EMIT Change();
  });
}

void DTPicker::SetCheckBox(bool on) {
  mCheckBox = on;
  mCheck->setVisible(on);
  // Checking the hidden box also enables the edit again through toggled; otherwise it could stay
  // disabled with no way to switch it on.
  if (!on) mCheck->setChecked(true);
}

bool DTPicker::Checked() const { return !mCheckBox || mCheck->isChecked(); }

QDate DTPicker::Date() const { return mEdit->date(); }

QVariant DTPicker::Value() const {
  if (!Checked()) return QVariant();
  return mEdit->date();
}

// NULL and blank text succeed only with a check box, as there is otherwise no way to hold them.
bool DTPicker::SetValue(const QVariant& v) {
  if (vb::IsNull(v) || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty())) {
    if (mCheckBox) mCheck->setChecked(false);
    return mCheckBox;
  }
  QDate d;
  if (v.typeId() == QMetaType::QDate) {
    d = v.toDate();
  } else if (v.typeId() == QMetaType::QDateTime) {
    d = v.toDateTime().date();
  } else {
    bool ok = false;
    QDateTime dt = vb::CDate(v, &ok);
    if (!ok) return false;
    d = dt.date();
  }
  if (!d.isValid()) return false;
  // Setting a new date on an unchecked picker emits Change twice: first while Value is still NULL,
  // then with the date once the box is checked.
  mEdit->setDate(d);
  if (mCheckBox) mCheck->setChecked(true);
  return true;
}

void DTPicker::SetFormat(int format) {
  mFormat = format;
  ApplyFormat();
}

void DTPicker::SetCustomFormat(const QString& f) {
  mCustomFormat = f;
  ApplyFormat();
}

void DTPicker::ApplyFormat() {
  switch (mFormat) {
    case dtpLongDate: mEdit->setDisplayFormat(QStringLiteral("yyyy'年'M'月'd'日'")); break;
    case dtpTime: mEdit->setDisplayFormat(QStringLiteral("H:mm:ss")); break;
    case dtpCustom:
      // An empty custom format falls through to the short date.
      if (!mCustomFormat.isEmpty()) {
        mEdit->setDisplayFormat(mCustomFormat);
        break;
      }
      [[fallthrough]];
    default: mEdit->setDisplayFormat(QStringLiteral("yyyy-MM-dd")); break;
  }
}

}  // namespace ctl
