#pragma once
// The co-owners of one patch (table 共有权利人): the people who share the
// forest right of the patch with the household, each with a share of the
// patch's area.

#include <QPointer>
#include <QString>
#include <QWidget>

class frmGYQLR : public QWidget {
  Q_OBJECT
 public:
  explicit frmGYQLR(QWidget* parent = nullptr);

  // Shows the one co-owner window for the patch `patchId`, owned by
  // `mainWindow`; `ownerForm` is the attribute editor whose public slot
  // Command10_Click() is invoked when the window closes; a null or destroyed
  // owner is skipped.
  static frmGYQLR* ShowFor(QWidget* mainWindow, const QString& patchId, QWidget* ownerForm);
  // The window of the run; nullptr before the first ShowFor.
  static frmGYQLR* Instance();

  QString SelectID;            // the patch's 编号
  QPointer<QWidget> OwnerForm;  // told through Command10_Click when the window closes
};
