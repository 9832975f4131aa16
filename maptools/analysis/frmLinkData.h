#pragma once
// "属性连接工具": writes values into one attribute field of the features of
// a layer of a map, in three modes. 动态连接 takes each row of a join file or
// of a database table and writes its value into the features whose key field
// equals the row's key; 固定连接 writes a fixed text, another field's value or
// a value from the shape (area, perimeter, four boundaries) into the features
// that meet a condition; 图层连接 copies a field from the features of one
// layer into the features of another at the same place, for all of them or
// one pair per click on the map.
//
// The window reads its controls and hands the runs to AttributeJoin, which
// writes the layer once at the end of each run; nothing is undone. A table is
// read only when the source database lists it.

#include <QDialog>
#include <QMetaObject>
#include <memory>
#include <optional>
#include <vector>

#include "data/ClsDbOper.h"
#include "foundation/VBProgressBar.h"
#include "maptools/analysis/AttributeJoin.h"
#include "platform/mo/MapLayer.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
namespace ctl {
class ListView;
}
namespace mo {
class Map;
}

class frmLinkData : public QDialog {
  Q_OBJECT
 public:
  explicit frmLinkData(QWidget* owner = nullptr);
  ~frmLinkData() override;

  QString SystemDataConnectionString;
  mo::Map* Map1() const { return mMap; }
  // Binds the map (its mouse presses reach the window) and loads the layer
  // lists.
  void SetMap1(mo::Map* map);

  // The handlers of the window's controls.
  void Command1_Click();  // "....": choose and load a join file
  void Command3_Click();  // "连接"
  void Command4_Click();  // "系统数据库"
  void Command5_Click();  // "外部数据库"
  void Combo7_Click();    // a table chosen
  void Map1_MouseDown(int button, int shift, double x, double y);

  // Clears `combo` when asked; then, unless `texts` is empty, adds the
  // default (when given) and every text that differs from it, and makes the
  // default the box's text.
  static void FillComboFromArray(QComboBox* combo, const QStringList& texts, bool clear,
                                 const QString& defaultText = QString());

  QRadioButton *Option1, *Option2, *Option10;
  QPushButton *Command2, *Command3;
  QLabel* Label7;
  QGroupBox *Frame1, *Frame2, *Frame3;
  // 动态连接
  QComboBox *comLayName, *Combo1, *Combo2, *Combo3, *Combo4, *Combo7;
  QPlainTextEdit* Text2;
  QRadioButton *Option7, *Option8;
  QLineEdit* Text1;
  QPushButton *Command1, *Command4, *Command5;
  ctl::ListView* ListView1;
  // 固定连接
  QComboBox *Combo5, *Combo6, *Combo8;
  QPlainTextEdit* Text3;
  QLineEdit* Text4;
  QRadioButton *Option3, *Option9, *Option5, *Option4, *Option6, *Option13;
  // 图层连接
  QRadioButton *Option11, *Option12;
  QCheckBox* Check1;
  QComboBox *Combo9, *Combo10, *Combo11, *Combo12;
  QLabel *Label15, *Label18;

  VBProgressBar& ProgressBar() { return mProgress; }

 private:
  void LoadLayers();
  void ShowMode();
  void ShowSource();
  void FillFields(QComboBox* layerList, const std::vector<QComboBox*>& fieldLists);
  // The chosen feature layer of a layer list; null without a choice or for
  // an image layer.
  std::optional<mo::MapLayer> ChosenLayer(QComboBox* layerList) const;
  // The cell `column` (from 0) of list row `row` (from 0).
  QString Cell(int row, int column) const;
  void RunDynamic();
  void RunFixed();
  void RunLayerJoin();
  // Closes the progress window and shows the run's outcome.
  void Finish(AttributeJoin::Outcome outcome);

  mo::Map* mMap = nullptr;
  QMetaObject::Connection mMouseDown;
  std::unique_ptr<ClsDbOper> mDb;
  VBProgressBar mProgress;
  bool mListFromFile = false;  // the list's first column is 序号
};

// The entry of the attribute join window.
class MoLinkData {
 public:
  // Opens a further window over `myMap` (nothing when it has no layer),
  // modeless, owned by `OwnerForm`; returns it (null when none opened).
  static frmLinkData* Show(mo::Map* myMap, QWidget* OwnerForm, const QString& SystemDataConnectionString);
};
