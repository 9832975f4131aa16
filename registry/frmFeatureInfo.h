#pragma once
// 属性信息: the registry attributes of one patch, its row of 图斑 and its
// survey row of 调查. The lists come from the dictionary 字段值 and from the
// values already in use; the township drives the village list, the village
// the lists of 组社 and 小地名; the land kind "宜林地" empties and locks the
// fields that describe a standing forest. Saving writes both rows, regroups
// the patch's household and writes the patch's registry values onto its
// layer feature as one unit of work on the project (all of it or nothing).
// Before anything is written every value is checked against its column of
// 图斑 or 调查 and against the field of the patch's layer it is copied into
// (GBK bytes of the dBase table).
//
// Every opening makes a new window, so that several patches can be open at
// once. Only a clerk (经办人) saves; for any other role the window opens
// read-only and every writing handler refuses again.
//
// A stored value that its drop-down list lacks stays selected as an item of
// its own, marked "（不在列表中）" (dark red in the open list), and is saved
// unchanged until the user picks another item.

#include <QDialog>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

#include "registry/FieldCheck.h"

class QComboBox;
class QLabel;
class QPushButton;
class QShowEvent;
class UnsavedEdits;
namespace ctl {
class DTPicker;
class SSTab;
}  // namespace ctl
namespace mo {
class MapLayer;
}

class frmFeatureInfo : public QDialog {
  Q_OBJECT
 public:
  // The project layer the window reads and writes at the moment it needs
  // it (null while no project layer is open): the layers may be replaced
  // while the window stays open.
  using LayerSource = std::function<const mo::MapLayer*()>;

  explicit frmFeatureInfo(QWidget* mainWindow, LayerSource polygons = {}, LayerSource lines = {});
  ~frmFeatureInfo() override;

  // A new window on the patch `patchId` (its 图斑编号), owned by the main
  // window, shown modeless and deleted when it closes.
  static frmFeatureInfo* Open(QWidget* mainWindow, const QString& patchId, LayerSource polygons,
                              LayerSource lines);

  // The marker of a stored value that its list lacks.
  static QString NotInListText();
  // The value a combo box stands for: its text, the stored value behind a
  // marked item, "" for a list without selection.
  static QString ComboValue(const QComboBox* combo);
  // Gives a combo box a stored value: a drop-down list selects its item, or
  // a marked item of the value when it lacks one ("" selects nothing).
  static void SetComboValue(QComboBox* combo, const QString& value);

  QString SelectID;           // the patch's 图斑编号
  QStringList TownshipCodes;  // 苏木镇编号 of each item of Combo1
  QStringList VillageCodes;   // 嘎查村编号 of each item of Combo2

  ctl::SSTab* SSTab1 = nullptr;
  QComboBox* Combo1 = nullptr;    // township
  QComboBox* Combo2 = nullptr;    // village
  QComboBox* Combo3[16] = {};     // 图斑 fields
  QComboBox* Combo4[10] = {};     // 调查 fields
  QWidget* Text1[7] = {};         // 图斑 fields; 4 and 6 take several lines
  QWidget* Text2[11] = {};        // 调查 fields
  QWidget* Text3 = nullptr;       // 四至
  ctl::DTPicker* DTPicker1 = nullptr;  // 调查时间, with a no-date state
  QLabel* Label2 = nullptr;       // the legend, then the result of the last save
  QPushButton* Command1 = nullptr;   // propose 小班号
  QPushButton* Command2 = nullptr;   // area
  QPushButton* Command8 = nullptr;   // four boundaries
  QPushButton* Command9 = nullptr;   // 管理: the co-owner window
  QPushButton* Command10 = nullptr;  // co-owner summary
  QPushButton* Command5 = nullptr;   // 保存(&O)
  QPushButton* Command6 = nullptr;   // 返回(&C)
  UnsavedEdits* Edits = nullptr;     // asks before typed values are given up

  // The stand fields of the 宜林地 rule.
  QList<QWidget*> StandFields() const;
  // The caption of the label of a field control ("" when it has none).
  QString LabelOf(const QWidget* control) const;

  void Form_Load();
  void Combo1_Click();
  void Combo2_Click();
  // The 宜林地 rule, run whenever 林地种类 is picked or given a value.
  void Combo3_Click(int index);
  void Command1_Click();
  void Command2_Click();
  void Command8_Click();
  void Command9_Click();
  void Command5_Click();

 public Q_SLOTS:
  // The co-owner summary: shown and written at once. The co-owner window
  // calls it when it closes.
  void Command10_Click();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void BuildLayout();
  void FillLists();
  void SetVillageCode(const QString& code);
  void ApplyStandRule();
  // False, with the refusal on the status line, for a user who may not edit.
  bool MayEdit();
  // The first required field left empty ("" when none).
  QString MissingRequired() const;
  // The pairs (column, value) the save writes into 图斑 and into 调查.
  void RowPairs(QStringList* fields, QStringList* texts, QStringList* surveyFields,
                QStringList* surveyTexts) const;
  // The first value that its column of 图斑 or 调查, or its field of the
  // patch's layer, refuses.
  FieldCheck::Refusal BadInput() const;
  // The refusal on the status line, its tab in front, the cursor in its box.
  void ShowRefused(const FieldCheck::Refusal& bad);
  bool SaveRows();
  QString VillageCode() const;
  bool VillageKnown() const;
  void Hint(const QString& text);

  QWidget* mMainWindow = nullptr;
  LayerSource mPolygons, mLines;
  QHash<const QWidget*, QLabel*> mLabels;
  bool mLoaded = false;
};
