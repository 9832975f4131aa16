#pragma once
// "工程版本转换": upgrades a project database of an older data version to the
// current one in place, and offers to open it afterwards.

#include <QDialog>

class frmConvertVersion : public QDialog {
  Q_OBJECT
 public:
  // The current data version of project databases.
  static QString CurrentVersion();

  // The one instance, created on first use.
  static frmConvertVersion& Instance();

  // Shows the window modeless, owned by owner, with path in its path box
  // (empty: the box stays as it is).
  void ShowFor(QWidget* owner, const QString& path);

  explicit frmConvertVersion(QWidget* parent = nullptr);
  ~frmConvertVersion() override;
};
