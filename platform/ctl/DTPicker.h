#pragma once
// The date picker. With CheckBox on it may hold no date: unchecked, its Value
// is NULL (an invalid QVariant); without a check box it always holds a date.

#include <QDate>
#include <QString>
#include <QVariant>
#include <QWidget>

class QCheckBox;
class QDateEdit;

namespace ctl {

enum DTPickerFormat : int { dtpLongDate = 0, dtpShortDate = 1, dtpTime = 2, dtpCustom = 3 };

class DTPicker : public QWidget {
  Q_OBJECT
 public:
  explicit DTPicker(QWidget* parent = nullptr);

  bool CheckBox() const { return mCheckBox; }
  void SetCheckBox(bool on);

  // A QDate, or NULL when the check box is shown and unchecked.
  QVariant Value() const;
  // A date (QDate, QDateTime or a date text) sets the date and checks the
  // box; NULL or an empty text unchecks it (with a check box; without one
  // the date is kept). False when the value is not a date.
  bool SetValue(const QVariant& v);
  // The date shown, whether checked or not.
  QDate Date() const;
  bool Checked() const;

  int Format() const { return mFormat; }
  void SetFormat(int format);
  QString CustomFormat() const { return mCustomFormat; }
  void SetCustomFormat(const QString& f);

 Q_SIGNALS:
  void Change();

 private:
  void ApplyFormat();

  QCheckBox* mCheck;
  QDateEdit* mEdit;
  bool mCheckBox = false;
  int mFormat = dtpShortDate;
  QString mCustomFormat;
};

}  // namespace ctl
