#pragma once
// "工程版本转换": upgrades a project database of an older data version to the
// current one in place (DataVersion::Convert), and offers to open it
// afterwards.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class frmConvertVersion : public QDialog {
  Q_OBJECT
 public:
  // The current data version of project databases.
  static QString CurrentVersion();

  // The one instance, created on first use (again after it was unloaded).
  static frmConvertVersion& Instance();

  // Shows the window modeless, owned by owner, with path in its path box
  // (empty: the box stays as it is).
  void ShowFor(QWidget* owner, const QString& path);

  explicit frmConvertVersion(QWidget* parent = nullptr);
  ~frmConvertVersion() override;

  QLabel* Label1 = nullptr;     // "工程路径："
  QLineEdit* Text1 = nullptr;   // the path box
  QPushButton* Command1 = nullptr;  // "浏览"
  QPushButton* Command2 = nullptr;  // "转换"
  QLabel* Label2 = nullptr;     // the red note on the layers

  // "浏览": a project database from the file dialog into the path box.
  void Command1_Click();
  // "转换": converts the database of the path box and reports the result.
  void Command2_Click();
};
