#pragma once
// "扣除工具": cuts the polygons of one polygon layer of a caller's map (the
// deduct layer) out of those of another (the from-layer). A from-layer
// polygon that shares area with deduct polygons keeps the part outside them
// (cut by their union at once); one that they cover wholly, or but for a
// sliver under a billionth of its area, is deleted after the user agrees.
//
// The whole deduction is one edit of the from-layer, kept whole or not at
// all; the map shows it at its next redraw. On a layer of the open project's
// patches (the clerk's to cut) the register follows in the same unit of
// work: a cut patch gets its 面积 in the layer and in 图斑, and a patch left
// without features loses its register rows as a deleted patch does (after
// the question about an issued certificate it would take along).

#include <QPointer>
#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
namespace mo {
class Map;
class MapLayer;
}  // namespace mo

class frmDeduct : public QWidget {
  Q_OBJECT
 public:
  explicit frmDeduct(QWidget* parent = nullptr);
  ~frmDeduct() override;

  // The map; set before the window is shown. Fills both lists.
  void SetMap1(mo::Map* map);
  mo::Map* Map1() const;

  QLabel* Label1 = nullptr;
  QComboBox* Combo1 = nullptr;  // 从图层
  QLabel* Label2 = nullptr;
  QComboBox* Combo2 = nullptr;  // 扣除图层
  QPushButton* Command1 = nullptr;  // 扣除
  QPushButton* Command2 = nullptr;  // 返回

  // What a deduction did, or why it did nothing.
  enum class Outcome { Done, Nothing, Refused, Declined, Failed };
  struct Result {
    Outcome outcome = Outcome::Nothing;
    int cut = 0;      // records that took a smaller shape
    int deleted = 0;  // records deleted
  };
  // Cuts every polygon of `deduct` out of the polygons of `from`.
  static Result Deduct(const mo::MapLayer& from, const mo::MapLayer& deduct);

 private:
  void Combo_Click(QComboBox* combo, const QString& refusal);
  void Command1_Click();

  QPointer<mo::Map> mMap;
};
