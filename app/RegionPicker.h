#pragma once
// The township, village and (optionally) household lists of the project
// windows 导出工程 and 删除工程: townships of the county from 视图_林户, the
// villages of the chosen township, the households of the chosen village,
// each list with its codes by position.

#include <QStringList>
#include <QWidget>

class QComboBox;
class QGridLayout;

class RegionPicker : public QWidget {
  Q_OBJECT
 public:
  RegionPicker(bool households, QWidget* parent = nullptr);

  void Form_Load();    // the township list
  void Combo1_Click(); // the villages of the chosen township
  void Combo2_Click(); // the households of the chosen village

  // The chosen codes ("" when none).
  QString Township() const;
  QString Village() const;
  QString Household() const;

  QComboBox* Combo1 = nullptr;
  QComboBox* Combo2 = nullptr;
  QComboBox* Combo3 = nullptr;  // null without households

 private:
  static QString At(const QComboBox* box, const QStringList& codes);
  QStringList mTownships, mVillages, mHouseholds;
};
