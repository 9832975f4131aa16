/*
 * Builds the controls of a point-list window and ties them to a map. The constructor creates and
 * wires the controls but places none of them, so a derived class has to call LayOut before the
 * window is shown. A click on a point row puts its point in mHighlight and refreshes the tracking
 * layer, whose draw callback then paints it. Closing runs Unload, which drops that point and
 * releases the link to the map.
 */
#include "coordwin/VertexListWindow.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "coordwin/VertexList.h"
#include "map/core/MoNormal.h"
#include "platform/ctl/ListView.h"
#include "platform/mo/Map.h"
#include "platform/mo/TrackingLayer.h"
#include "platform/vb/Screen.h"

namespace {

QPushButton* Button(QWidget* parent, const char* name, const QString& caption) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QString::fromLatin1(name));
  return b;
}

}  // namespace

VertexListWindow::VertexListWindow(const QString& caption, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setWindowTitle(caption);
  // The window deletes itself once closed, so it has to live on the heap, and a caller's pointer
  // must not be used afterwards.
  setAttribute(Qt::WA_DeleteOnClose);
  ListView1 = new ctl::ListView(this);
  ListView1->setObjectName(QStringLiteral("ListView1"));
  VertexList::AddColumns(*ListView1, 1100);
  ListView1->SetFullRowSelect(true);
  Label6 = new QLabel(QStringLiteral("距离(M):"), this);
  Text1 = new QLineEdit(QStringLiteral("100"), this);
  Text1->setObjectName(QStringLiteral("Text1"));
  Command19 = Button(this, "Command19", QStringLiteral("生成"));
  Command1 = Button(this, "Command1", QStringLiteral("保存地理坐标"));
  Command2 = Button(this, "Command2", QStringLiteral("保存投影坐标"));
  Command4 = Button(this, "Command4", QStringLiteral("保存CSV文件"));
  Command3 = Button(this, "Command3", QStringLiteral("返回"));

  const std::pair<QPushButton*, VertexList::File> saves[] = {{Command1, VertexList::File::Geographic},
                                                             {Command2, VertexList::File::Projected},
                                                             {Command4, VertexList::File::Csv}};
  // The kind is copied into each lambda because the array of pairs is gone once the constructor
  // returns.
  for (const auto& [button, kind] : saves)
    connect(button, &QPushButton::clicked, this, [this, kind = kind] { VertexList::Save(*ListView1, kind); });
  connect(Command3, &QPushButton::clicked, this, [this] { close(); });
  connect(ListView1, &ctl::ListView::ItemClick, this, [this](const ctl::ListItem& item) {
    const std::optional<mo::Point> marked = VertexList::MarkRow(*ListView1, item);
    // A part row has no point; the highlight of an earlier click stays.
    if (!marked) return;
    mHighlight = marked;
    if (mo::Map* map = Map1()) map->TrackingLayer().Refresh(true);
  });
}

VertexListWindow::~VertexListWindow() = default;

// Call once per window: a widget that has a layout does not accept a second one.
void VertexListWindow::LayOut(std::initializer_list<QWidget*> beforeDistance, int widthTwips, int heightTwips) {
  auto* distance = new QHBoxLayout;
  for (QWidget* w : beforeDistance) distance->addWidget(w);
  distance->addWidget(Label6);
  distance->addWidget(Text1, 1);
  distance->addWidget(Command19);
  auto* buttons = new QHBoxLayout;
  for (QWidget* w : std::initializer_list<QWidget*>{Command1, Command2, Command4, Command3}) buttons->addWidget(w);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(ListView1, 1);
  layout->addLayout(distance);
  layout->addLayout(buttons);
  setFixedSize(vb::Screen::PxX(widthTwips), vb::Screen::PxY(heightTwips));
}

void VertexListWindow::SetMap1(mo::Map* map) {
  mLink.Connect(
      this, map, [this](double x, double y) { Map1_MouseDown(x, y); }, [this] { Map1_AfterTrackingLayerDraw(); });
  if (map) SetUpTracking(*map);
}

void VertexListWindow::Map1_AfterTrackingLayerDraw() {
  if (mo::Map* map = Map1(); map && mHighlight)
    map->DrawShape(mo::Shape(*mHighlight), MoNormal::CircleMarker(4, 0x00FF00, 0xFF0000));
}

void VertexListWindow::Unload() {
  // Cleared before the link goes, so that a redraw set off by unlinking finds no point to paint.
  mHighlight.reset();
  mLink.Unload();
}

// Unload is virtual and runs here rather than in the destructor, where the overrides of derived
// classes could no longer be reached.
void VertexListWindow::closeEvent(QCloseEvent* e) {
  Unload();
  e->accept();
}
