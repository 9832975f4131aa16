#include "maptools/analysis/frmBuffer.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

#include "coords/CoordinateFile.h"
#include "coords/DegreeText.h"
#include "foundation/VBDialog.h"
#include "map/core/MoNormal.h"
#include "platform/ctl/ListView.h"
#include "platform/mo/Map.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/Polygon.h"
#include "platform/mo/Symbol.h"
#include "platform/mo/TrackingLayer.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Screen.h"

namespace {

using vb::Screen::PxX;
using vb::Screen::PxY;

const QString kPart = CoordinateFile::PartText;

QPushButton* Button(QWidget* parent, const char* name, const QString& caption) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QString::fromLatin1(name));
  return b;
}

QString Number(double v) { return DegreeText::NumberText(v); }

}  // namespace

frmBuffer::frmBuffer(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setWindowTitle(QStringLiteral("缓冲区分析"));
  setAttribute(Qt::WA_DeleteOnClose);
  ListView1 = new ctl::ListView(this);
  ListView1->setObjectName(QStringLiteral("ListView1"));
  for (const char* caption : {"序号", "横坐标", "纵坐标", "经度", "纬度"})
    ListView1->ColumnHeaders().Add(QString::fromUtf8(caption), 1100);
  ListView1->SetFullRowSelect(true);
  Label6 = new QLabel(QStringLiteral("距离(M):"), this);
  Text1 = new QLineEdit(QStringLiteral("100"), this);
  Text1->setObjectName(QStringLiteral("Text1"));
  Command19 = Button(this, "Command19", QStringLiteral("生成"));
  Command1 = Button(this, "Command1", QStringLiteral("保存地理坐标"));
  Command2 = Button(this, "Command2", QStringLiteral("保存投影坐标"));
  Command4 = Button(this, "Command4", QStringLiteral("保存CSV文件"));
  Command3 = Button(this, "Command3", QStringLiteral("返回"));

  auto* distance = new QHBoxLayout;
  distance->addWidget(Label6);
  distance->addWidget(Text1, 1);
  distance->addWidget(Command19);
  auto* buttons = new QHBoxLayout;
  for (QWidget* w : std::initializer_list<QWidget*>{Command1, Command2, Command4, Command3}) buttons->addWidget(w);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(ListView1, 1);
  layout->addLayout(distance);
  layout->addLayout(buttons);
  setFixedSize(PxX(4995), PxY(3585));

  connect(Command19, &QPushButton::clicked, this, [this] { MakeBuffer(); });
  connect(Command1, &QPushButton::clicked, this, [this] { Save(VertexFile::Geographic); });
  connect(Command2, &QPushButton::clicked, this, [this] { Save(VertexFile::Projected); });
  connect(Command4, &QPushButton::clicked, this, [this] { Save(VertexFile::Csv); });
  connect(Command3, &QPushButton::clicked, this, [this] { close(); });
  connect(ListView1, &ctl::ListView::ItemClick, this, [this](const ctl::ListItem& i) { ListView1_ItemClick(i); });
}

frmBuffer::~frmBuffer() { Unload(); }

mo::Map* frmBuffer::Map1() const { return mMap.data(); }

void frmBuffer::SetMap1(mo::Map* map) {
  QObject::disconnect(mDown);
  QObject::disconnect(mDraw);
  mMap = map;
  if (!mMap) return;
  mDown = connect(mMap, &mo::Map::MouseDown, this,
                  [this](int, int, double x, double y) { Map1_MouseDown(x, y); });
  mDraw = connect(mMap, &mo::Map::AfterTrackingLayerDraw, this, [this](QPainter*) { Map1_AfterTrackingLayerDraw(); });
  // The vertex marker of the tracking layer; it stays on the map afterwards.
  mo::TrackingLayer& tracking = mMap->TrackingLayer();
  tracking.SetSymbolCount(1);
  tracking.Symbol(0) = MoNormal::CircleMarker(3, 0x0000FF, 0x00FF00);
}

void frmBuffer::closeEvent(QCloseEvent* e) {
  Unload();
  e->accept();
}

void frmBuffer::Unload() {
  QObject::disconnect(mDown);
  QObject::disconnect(mDraw);
  mSelectedVertex.reset();
  mBufferShape = mo::Shape();
  if (mMap) {
    mMap->TrackingLayer().ClearEvents();
    mMap->TrackingLayer().Refresh(true);
  }
  mMap.clear();
}

void frmBuffer::Map1_MouseDown(double x, double y) {
  mPickedShape = mo::Shape();
  mPickedSystem = mo::CoordSys();
  mBufferShape = mo::Shape();
  mSelectedVertex.reset();
  if (!mMap) return;
  const mo::Point at = mMap->ToMapPoint(x, y);
  const double tolerance = mMap->ToMapDistance(3 * vb::Screen::TwipsPerPixelX());
  mo::Layers& layers = mMap->Layers();
  for (int i = 0; i < layers.Count(); ++i) {
    const mo::Layer layer = layers.Item(i);
    const mo::MapLayer* features = layer.AsMapLayer();
    if (!features) continue;
    mPickedSystem = features->CoordinateSystem();
    if (!features->Visible()) continue;
    const std::shared_ptr<mo::Recordset> found = features->SearchByDistance(mo::Shape(at), tolerance, QString());
    if (!found || found->Eof()) continue;
    mPickedShape = found->Fields(QStringLiteral("shape")).Value().value<mo::Shape>();
    MakeBuffer();
    return;
  }
}

void frmBuffer::MakeBuffer() {
  mBufferShape = mo::Shape();
  mSelectedVertex.reset();
  const QString typed = Text1->text();
  if (!vb::IsNumeric(typed) || mPickedShape.IsNothing() || !mMap) return;
  mMap->FlashShape(mPickedShape, 1);
  mBufferShape = mPickedShape.Buffer(std::floor(vb::Val(typed)));
  mo::TrackingLayer& tracking = mMap->TrackingLayer();
  tracking.ClearEvents();
  ctl::ListItems& items = ListView1->ListItems();
  items.Clear();
  const mo::Polygon* buffer = mBufferShape.AsPolygon();
  if (!buffer) {
    mMap->TrackingLayer().Refresh(true);
    return;
  }
  const bool projected = mPickedSystem.IsProjected();
  const mo::CoordSys geographic = projected ? mo::CoordSys(mPickedSystem.AsProjCoordSys().GeoCoordSys()) : mo::CoordSys();
  const mo::Parts& parts = buffer->Parts();
  int number = 0;
  for (int p = 0; p < parts.Count(); ++p) {
    const mo::Points& ring = parts.Item(p);
    for (int v = 0; v < ring.Count(); ++v) {
      const mo::Point vertex = ring.Item(v);
      const ctl::ListItem row = items.Add(QString::number(++number));
      tracking.AddEvent(mo::Shape(vertex), 0);
      row.SetSubItems(1, Number(vertex.X()));
      row.SetSubItems(2, Number(vertex.Y()));
      double lon = vertex.X(), lat = vertex.Y();
      if (projected && mo::TransformXY(mPickedSystem, geographic, &lon, &lat, 1)) {
        row.SetSubItems(3, Number(lon));
        row.SetSubItems(4, Number(lat));
      }
    }
    if (p + 1 < parts.Count()) {
      const ctl::ListItem separator = items.Add(QString::number(++number));
      for (int c = 1; c <= 4; ++c) separator.SetSubItems(c, kPart);
    }
  }
  tracking.Refresh(true);
}

void frmBuffer::ListView1_ItemClick(const ctl::ListItem& item) {
  if (item.IsNothing() || !vb::IsNumeric(item.SubItems(1)) || !vb::IsNumeric(item.SubItems(2))) return;
  ctl::ListItems& items = ListView1->ListItems();
  for (int i = 1; i <= items.Count(); ++i) items.Item(i).SetForeColor(Qt::black);
  item.SetForeColor(Qt::red);
  mSelectedVertex = mo::Point(vb::Val(item.SubItems(1)), vb::Val(item.SubItems(2)));
  if (mMap) mMap->TrackingLayer().Refresh(true);
}

void frmBuffer::Map1_AfterTrackingLayerDraw() {
  if (!mMap) return;
  if (!mBufferShape.IsNothing()) {
    mo::Symbol s;
    s.SetSymbolType(mo::moFillSymbol);
    s.SetStyle(mo::moTransparentFill);
    s.SetSize(2);
    s.SetOutline(true);
    s.SetOutlineColor(0x0000FF);
    s.SetColor(0x00FFFF);
    mMap->DrawShape(mBufferShape, s);
  }
  if (mSelectedVertex) mMap->DrawShape(mo::Shape(*mSelectedVertex), MoNormal::CircleMarker(4, 0x00FF00, 0xFF0000));
}

QStringList frmBuffer::VertexLines(VertexFile kind) const {
  QStringList lines;
  const ctl::ListItems& items = ListView1->ListItems();
  for (int i = 1; i <= items.Count(); ++i) {
    const ctl::ListItem row = items.Item(i);
    const QString x = row.SubItems(1), y = row.SubItems(2), lon = row.SubItems(3), lat = row.SubItems(4);
    switch (kind) {
      case VertexFile::Geographic:
        lines << (!lon.trimmed().isEmpty() && !lat.trimmed().isEmpty() ? lon + QLatin1Char(',') + lat : QString());
        break;
      case VertexFile::Projected:
        lines << (!x.trimmed().isEmpty() && !y.trimmed().isEmpty() ? x + QLatin1Char(',') + y : QString());
        break;
      case VertexFile::Csv:
        lines << (vb::IsNumeric(lon) && vb::IsNumeric(lat)
                      ? lon + QLatin1Char(',') + lat + QStringLiteral(",\"") +
                            QStringLiteral("%1").arg(row.Text().toInt(), 3, 10, QLatin1Char('0')) + QLatin1Char('"')
                      : QString());
        break;
    }
  }
  return lines;
}

bool frmBuffer::WriteVertexFile(const QString& path, const QStringList& lines) {
  if (lines.isEmpty()) return true;
  return CoordinateFile::Write(path, lines);
}

void frmBuffer::Save(VertexFile kind) {
  if (ListView1->ListItems().Count() == 0) return;
  static const struct {
    const char* name;
    const char* extension;
  } kFiles[] = {{"地理坐标", "TXT"}, {"投影坐标", "GPS"}, {"CSV文件", "CSV"}};
  const auto& file = kFiles[static_cast<int>(kind)];
  // The dialog asks before an existing file is replaced.
  const QString path = myVBDialog().SaveDialog(QString::fromUtf8(file.name), QString::fromUtf8(file.extension),
                                               QString(), QStringLiteral("请选择保存文件的位置"), 0, QString(),
                                               QString());
  if (path.isEmpty()) return;
  WriteVertexFile(path, VertexLines(kind));
}
