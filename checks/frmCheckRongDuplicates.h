#pragma once
// The lists of numbers used more than once:
//   frmCheckRong9  "检查重复合同字号": a contract number (合同字号) that more
//                  than one contract carries in one village and contract form;
//   frmCheckRong10 "检查重复林权证字号": a certificate number (林权证字号) that
//                  more than one certificate carries.
// Duplicates are counted over distinct contracts (certificates), so that a
// contract whose patches differ in other ways is never its own duplicate.
// Each duplicated number is listed once, with every row of its view that
// carries it; the caption gives how many numbers were found. Nothing is
// written.

#include <QPointer>

#include "checks/CheckListWindow.h"

class frmCheckRongDuplicates : public CheckListWindow {
  Q_OBJECT
 public:
  // `contracts`: frmCheckRong9; else frmCheckRong10.
  frmCheckRongDuplicates(bool contracts, QWidget* parent = nullptr);
  static frmCheckRongDuplicates* ShowFor(bool contracts, QWidget* owner);
  static frmCheckRongDuplicates* Instance(bool contracts);

  void loadInfo() override;
  // How many numbers the last load found.
  int Found() const { return mFound; }

 private:
  void Form_Load();
  bool mContracts;
  QString mCaption;
  int mFound = 0;
};
