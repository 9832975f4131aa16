#pragma once
// 申请材料: the ten document flags of the certificates ticked on the current
// certificate page (five before issue, five after), shown as one box each:
// ticked when every certificate has the document, unticked when none has it,
// mixed (greyed) when they differ or nothing was read. A save writes each box
// that is not mixed into every one of the certificates, in one transaction;
// a mixed box leaves each certificate's flag as it was.

#include <QDialog>
#include <QStringList>
#include <array>
#include <functional>

class QCheckBox;
class QPushButton;

class frmFileSQ : public QDialog {
  Q_OBJECT
 public:
  // The ids of the certificates ticked on the main window's current page,
  // in node order (none when that page is no certificate page).
  using Selection = std::function<QStringList()>;

  explicit frmFileSQ(Selection selected, QWidget* parent = nullptr);

  // Opens the window modal over `owner`; it closes at once, without a word,
  // when no certificate is ticked.
  static void ShowFor(QWidget* owner, Selection selected);

  // The flag columns of 林权证, in box order; each is its box's caption too.
  static const std::array<const char*, 10>& Columns();

  std::array<QCheckBox*, 10> Check1{};
  QPushButton* Command1 = nullptr;  // 保存(&S)
  QPushButton* Command2 = nullptr;  // 全选, before issue
  QPushButton* Command3 = nullptr;  // 全选, after issue
  QPushButton* Command6 = nullptr;  // 返回(&C)

  // Reads the flags of the ticked certificates into the boxes; the number
  // of certificates ticked (0: the window has nothing to show).
  int Form_Activate();
  void Command1_Click();

 private:
  Selection mSelected;
};
