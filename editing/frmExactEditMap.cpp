// The map side of the precise editor: clicks on the map feed points into the
// entry control and the lists, every redraw of the tracking layer draws the
// edited shape with its vertices, numbers and measures, the track and the
// highlighted point, and a click on a row of the list highlights its vertex.

#include <QCheckBox>
#include <QLabel>

#include "coordwin/CoordinateListEditor.h"
#include "coordwin/CoordinateListRows.h"
#include "coordwin/SiteText.h"
#include "editing/MOSnap.h"
#include "editing/frmExactEdit.h"
#include "map/core/MoNormal.h"
#include "platform/mo/ShapeTypes.h"
#include "platform/vb/Conversion.h"

namespace {

// Key states of the map's mouse events.
constexpr int kCtrl = 2;
constexpr int kCtrlShift = 3;

constexpr int kRed = 255;
constexpr int kGreen = 65280;
constexpr int kBlue = 16711680;

mo::Symbol LineSymbol(int size, int color) {
  mo::Symbol s;
  s.SetSymbolType(mo::moLineSymbol);
  s.SetStyle(mo::moSolidLine);
  s.SetSize(size);
  s.SetColor(color);
  return s;
}

mo::Symbol FillSymbol() {
  mo::Symbol s;
  s.SetSymbolType(mo::moFillSymbol);
  s.SetStyle(mo::moLightGrayFill);
  s.SetSize(1);
  s.SetColor(kRed);
  s.SetOutline(true);
  s.SetOutlineColor(kBlue);
  return s;
}

QString Figure(double v) { return vb::Format(v, QStringLiteral("0.00")); }

}  // namespace

void frmExactEdit::Map1_MouseDown(int, int shift, double x, double y) {
  const bool activeAtPress = mPressSeen ? mPressActive : KeyAll;
  mPressSeen = false;
  if (!KeyAll || !activeAtPress || !Map1) return;
  ClickPoint = Map1->ToMapPoint(x, y);
  // The snapped point is the one used; the highlight stays where the user
  // clicked.
  mo::Point use = *ClickPoint;
  const MOSnap& snap = myMOSnap();
  if (snap.Key()) {
    if (const std::optional<mo::Point> snapped = snap.SnapPoint()) use = *snapped;
  }
  if (shift == kCtrl) {
    SiteText1->SetProjPoint(use);
  } else if (shift == kCtrlShift) {
    if (mWidthTwips == kWideTwips) {
      CoordinateListRows::AppendPoint(*ListView2, use);
    } else if (mWidthTwips == kNarrowTwips) {
      // The list takes the point as the entry control gives it back.
      SiteText1->SetProjPoint(use);
      mList->AppendEntered();
    }
  }
  Redraw();
}

void frmExactEdit::Map1_AfterTrackingLayerDraw(QPainter*) {
  if (!KeyAll || !Map1) return;
  mo::Map& map = *Map1;
  CreateShap();
  const int type = ShapeType();
  switch (type) {
    case mo::moShapeTypePoint: {
      const mo::Symbol marker = MoNormal::CircleMarker(3, kRed, kGreen);
      if (const mo::Points* points = mCurPoints.AsPoints())
        for (const mo::Point& p : points->Vertices()) map.DrawShape(p, marker);
      Label2->setText(QString());
      break;
    }
    case mo::moShapeTypeLine:
      if (mCurLine.IsNothing()) {
        Label2->setText(QString());
      } else {
        map.DrawShape(mCurLine, LineSymbol(1, kGreen));
        Label2->setText(Figure(mCurLine.Length()) + QStringLiteral("米"));
      }
      break;
    case mo::moShapeTypePolygon:
      if (mCurPolygon.IsNothing()) {
        Label2->setText(QString());
      } else {
        map.DrawShape(mCurPolygon, FillSymbol());
        const double area = mCurPolygon.Area();
        Label2->setText(Figure(area * 3 / 2000) + QStringLiteral("亩") + QChar(10) + Figure(area) +
                        QStringLiteral("平方米") + QChar(10) + Figure(mCurPolygon.Length()) +
                        QStringLiteral("米"));
      }
      break;
    default:
      break;
  }
  if (type == mo::moShapeTypePoint || type == mo::moShapeTypeLine ||
      type == mo::moShapeTypePolygon) {
    const mo::Shape shape = LayerShape();
    if (!shape.IsNothing()) mMoNormal.DrawFeature(map, shape, true, Check1->isChecked(), 300);
  }
  if (!mCurTrack.IsNothing()) map.DrawShape(mCurTrack, LineSymbol(2, kRed));
  const mo::Symbol trackPoint = MoNormal::CircleMarker(3, kRed, kGreen);
  const int n = ListView2->ListItems().Count();
  for (int i = 1; i <= n; ++i) {
    if (const std::optional<mo::Point> p = RowPoint(*ListView2, i)) map.DrawShape(*p, trackPoint);
  }
  if (ClickPoint) map.DrawShape(*ClickPoint, MoNormal::CircleMarker(4, kGreen, kBlue));
}

void frmExactEdit::ListView1_ItemClick(const ctl::ListItem& item) {
  if (!item) return;
  const std::optional<mo::Point> p = RowPoint(*ListView1, item.Index());
  if (!p) return;
  ctl::ListItems& items = ListView1->ListItems();
  for (int i = 1; i <= items.Count(); ++i) items.Item(i).SetForeColor(Qt::black);
  item.SetForeColor(Qt::red);
  ClickPoint = p;
  SiteText1->SetProjPoint(*p);
  Redraw();
}

