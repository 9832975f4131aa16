#pragma once
// "缓冲区分析": the buffer of one feature clicked on a caller's map, at a
// typed distance, its vertices listed part by part (with longitude and
// latitude when the feature's layer is projected) and shown on the map, and
// saved as a geographic (TXT), projected (GPS) or CSV vertex file.
//
// The caller sets Map1 and shows the window modeless. While it is open every
// mouse-down on the map is a pick; closing it takes its drawing off the map.

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <optional>

#include "platform/mo/CoordSys.h"
#include "platform/mo/Point.h"
#include "platform/mo/Shape.h"

class QLabel;
class QLineEdit;
class QPushButton;
namespace ctl {
class ListView;
class ListItem;
}  // namespace ctl
namespace mo {
class Map;
}

class frmBuffer : public QWidget {
  Q_OBJECT
 public:
  explicit frmBuffer(QWidget* parent = nullptr);
  ~frmBuffer() override;

  // The map; set before the window is shown.
  void SetMap1(mo::Map* map);
  mo::Map* Map1() const;

  ctl::ListView* ListView1 = nullptr;
  QLabel* Label6 = nullptr;
  QLineEdit* Text1 = nullptr;        // distance, "100"
  QPushButton* Command19 = nullptr;  // 生成
  QPushButton* Command1 = nullptr;   // 保存地理坐标
  QPushButton* Command2 = nullptr;   // 保存投影坐标
  QPushButton* Command4 = nullptr;   // 保存CSV文件
  QPushButton* Command3 = nullptr;   // 返回

  const mo::Shape& BufferShape() const { return mBufferShape; }
  const mo::Shape& PickedShape() const { return mPickedShape; }
  const std::optional<mo::Point>& SelectedVertex() const { return mSelectedVertex; }

  // The kinds of vertex file the three save buttons write.
  enum class VertexFile { Geographic, Projected, Csv };
  // One line per row of the list, in list order; a row that fails the
  // file's test gives an empty line.
  QStringList VertexLines(VertexFile kind) const;
  // Writes `lines` as ANSI text, CR LF after each; nothing for no lines
  // (true). False when the file could not be written.
  static bool WriteVertexFile(const QString& path, const QStringList& lines);

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void Map1_MouseDown(double x, double y);
  void Map1_AfterTrackingLayerDraw();
  void MakeBuffer();
  void ListView1_ItemClick(const ctl::ListItem& item);
  void Save(VertexFile kind);
  void Unload();

  QPointer<mo::Map> mMap;
  QMetaObject::Connection mDown, mDraw;
  mo::Shape mPickedShape;
  mo::CoordSys mPickedSystem;  // of the last feature layer looked at while picking
  mo::Shape mBufferShape;
  std::optional<mo::Point> mSelectedVertex;
};
