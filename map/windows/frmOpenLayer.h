#pragma once
// "选择图层", the layer manager of one map: a list of layer data files
// (shapefiles and images, "data connections") with their name, kind, folder
// and coordinate system and a check box each. The user orders and checks
// entries, adds them (a new standard layer, files from disk), removes them,
// copies the checked entries' files to a folder, and rebuilds the map from
// the checked entries in list order, shown or hidden. The list is kept
// between two openings in the caller's layer order file (LayerOrderFile):
// read and merged with the map's layers when the window opens, written when
// it closes.
//
// MoOpenLayer::Show is the way to open it: it sets the four members and
// shows the one window of the process, modeless. The window listens to no
// event of the map; its list is built once per opening.

#include <QDialog>
#include <QPointer>
#include <QString>
#include <memory>
#include <vector>

#include "map/windows/LayerOrderFile.h"

class Legend;
class MoOpenImage;
class MoOpenLayer;
class MoOpenShp;

namespace bar {
class ActiveBar;
class Tool;
}  // namespace bar
namespace ctl {
class ListView;
}
namespace mo {
class Map;
}

class frmOpenLayer : public QDialog {
  Q_OBJECT
 public:
  explicit frmOpenLayer(QWidget* parent = nullptr);
  ~frmOpenLayer() override;

  // The one window of the process, made on first use (deleted when it
  // closes) and given to `owner`.
  static frmOpenLayer& Instance(QWidget* owner);
  // Shows the window, centred when it opens, and brings it to the front.
  void ShowWindow();

  // ---- set before the window loads ----
  QPointer<mo::Map> Map1;               // the map rebuilt and listed
  QPointer<MoOpenLayer> MoOpenLayer1;   // whose events a rebuild raises
  QString ObjectName;                   // the calling module: names the order file
  QPointer<Legend> Legend1;             // the map's layer list, or none

  bar::ActiveBar* ActiveBar31 = nullptr;
  // 图层名称 | 类型 | 位置 | 坐标系统; the row's tag is its key.
  ctl::ListView* ListView1 = nullptr;

  // The commands of the bar.
  void ActiveBar31_ToolClick(bar::Tool* tool);
  void MoveUp();
  void MoveDown();
  void CheckAll();
  void CheckInvert();
  void CheckNone();
  // Empties the map and adds the checked entries from the last to the first
  // (so the first ends on top), hidden unless `visible`.
  void LoadLayers(bool visible);
  void NewLayer();
  void ImportSystemData();
  void ImportOutsideData();
  void ExportData();
  void DeleteConnections();
  void ClearList();

  // The rows as entries, in list order.
  std::vector<LayerEntry> Entries() const;

  // Closing (any way) writes the order file.
  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Form_Load();
  void Form_Unload();
  void AddRow(const LayerEntry& entry);
  void Move(int step);  // -1 up, +1 down
  void Import(const QString& startFolder);
  bool AnyChecked() const;
  MoOpenShp& Shp();
  MoOpenImage& Image();

  std::unique_ptr<MoOpenShp> mShp;
  std::unique_ptr<MoOpenImage> mImage;
  bool mLoaded = false;
};
