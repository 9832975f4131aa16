#pragma once
// The repair dialogs of the import layer's attribute check, one per error
// kind: frmImportLayerSet4 "身份证编号", frmImportLayerSet2 "林地权属",
// frmImportLayerSet3 "林木权属", frmImportLayerSet1 "苏木镇_嘎查村". Each asks
// for its value, writes it into the chosen records of the import layer (the
// wizard's working copy, ImportLayerRepair) and removes the repaired rows
// from the check window's error list; the list, disabled while a dialog is
// open, is enabled again however the dialog closes. When the check window
// has gone meanwhile, no list is touched.
//
// Each dialog is one instance, shown modeless and deleted when it closes, so
// it starts fresh every time.

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "import/ImportLayerRepair.h"
#include "platform/mo/MapLayer.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ctl {
class ListView;
}

class frmImportLayerSet : public QDialog {
  Q_OBJECT
 public:
  // The dialog of an error kind of ImportLayerCheck, made on first use and
  // owned by `owner`; null for a kind without one.
  static frmImportLayerSet* ForKind(const QString& kind, QWidget* owner);

  QStringList Arr;            // featureids of the records to repair, in list order
  mo::MapLayer MapLayer1;     // the import layer
  QPointer<ctl::ListView> List;  // the check window's error list

  // Reads what the input needs and enables "确定(&O)" exactly when the
  // records of MapLayer1 can be edited. Called after Arr and MapLayer1 are set.
  virtual void Form_Load();

  // The error kind the dialog repairs.
  const QString& Kind() const { return mKind; }

  QGroupBox* Frame1 = nullptr;
  QLabel* Label1 = nullptr;
  QPushButton* Command1 = nullptr;  // 确定(&O)
  QPushButton* Command2 = nullptr;  // 返回(&C)

  void Command1_Click();
  void Command2_Click();

 protected:
  frmImportLayerSet(QWidget* parent, const QString& caption, const QString& kind,
                    const QString& label);
  // The frame's input laid out to the right of Label1.
  void SetInput(QWidget* input, QWidget* second = nullptr, QLabel* secondLabel = nullptr);
  // The message of a failed test of the input; empty when it passes.
  virtual QString Test() const = 0;
  // The fields to write and their values.
  virtual ImportLayerRepair::Values Values() const = 0;
  void hideEvent(QHideEvent* e) override;

 private:
  QString mKind;
};

// "修复->身份证编号": a number of 15 or 18 characters.
class frmImportLayerSet4 : public frmImportLayerSet {
  Q_OBJECT
 public:
  explicit frmImportLayerSet4(QWidget* parent = nullptr);
  QLineEdit* Text1 = nullptr;

 protected:
  QString Test() const override;
  ImportLayerRepair::Values Values() const override;
};

// "修复->林地权属" and "修复->林木权属": one item of a fixed list.
class frmImportLayerSetChoice : public frmImportLayerSet {
  Q_OBJECT
 public:
  QComboBox* Combo1 = nullptr;

 protected:
  frmImportLayerSetChoice(QWidget* parent, const QString& field, const QStringList& items);
  QString Test() const override;
  ImportLayerRepair::Values Values() const override;

 private:
  QString mField;
};

class frmImportLayerSet2 : public frmImportLayerSetChoice {
  Q_OBJECT
 public:
  explicit frmImportLayerSet2(QWidget* parent = nullptr);
};

class frmImportLayerSet3 : public frmImportLayerSetChoice {
  Q_OBJECT
 public:
  explicit frmImportLayerSet3(QWidget* parent = nullptr);
};

// "修复->苏木镇(嘎查村)": a township of the county and one of its villages.
class frmImportLayerSet1 : public frmImportLayerSet {
  Q_OBJECT
 public:
  explicit frmImportLayerSet1(QWidget* parent = nullptr);
  void Form_Load() override;
  // The villages of the chosen township.
  void Combo1_Click();

  QComboBox* Combo1 = nullptr;  // townships
  QComboBox* Combo2 = nullptr;  // villages of the chosen township
  QLabel* Label2 = nullptr;

  // In step with the lists: the codes of the townships and of the villages.
  const QStringList& TownshipCodes() const { return mTownshipCodes; }
  const QStringList& VillageCodes() const { return mVillageCodes; }

 protected:
  // A village is demanded (and so a township): an empty 嘎查村 would only
  // fail the check again.
  QString Test() const override;
  ImportLayerRepair::Values Values() const override;

 private:
  QStringList mTownshipCodes, mVillageCodes;
};
