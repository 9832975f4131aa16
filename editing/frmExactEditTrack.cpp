// The precise editor's coordinate files (the coordinate list and the track
// list read from and written to .GPS/.TXT files) and its vertex panel: one
// vertex of a line or polygon moved until the feature reaches a typed area or
// length, along a track or (for a line) along a neighbouring segment, and
// the track list's own editing.

#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <cmath>

#include "coords/CoordinateFile.h"
#include "coords/CoordinateGlobals.h"
#include "coords/DegreeText.h"
#include "coords/MoProjection.h"
#include "coords/MoSiteFormat.h"
#include "coordwin/CoordinateListRows.h"
#include "coordwin/SiteText.h"
#include "editing/VertexSearch.h"
#include "editing/frmExactEdit.h"
#include "foundation/VBDialog.h"
#include "platform/mo/ShapeTypes.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Interaction.h"

namespace {

// Searches stop when the measure is this close to the target (亩 or metres).
constexpr double kTolerance = 0.00001;

const QString kPart = CoordinateFile::PartText;

bool Numeric(const QString& text, double* value) {
  bool ok = false;
  const double v = vb::CDbl(text, &ok);
  if (ok && value) *value = v;
  return ok;
}

void AppendRow(ctl::ListView& list, const QString& x, const QString& y) {
  const ctl::ListItem item = list.ListItems().Add();
  item.SetSubItems(1, x);
  item.SetSubItems(2, y);
}

void SetRowXY(ctl::ListView& list, int row, const mo::Point& p) {
  const ctl::ListItem item = list.ListItems().Item(row);
  item.SetSubItems(1, vb::CStr(p.X()));
  item.SetSubItems(2, vb::CStr(p.Y()));
}

// The vertex row next to `row` along its open line (row − 1, or row + 1
// with `forward`): 0 at the line's ends and beside a Part row, where there
// is no segment.
int SegmentNeighbour(const ctl::ListView& list, int row, bool forward) {
  const int r = forward ? row + 1 : row - 1;
  return r >= 1 && r <= list.ListItems().Count() && frmExactEdit::RowPoint(list, r) ? r : 0;
}

// The first vertex row among row − 1, row − 2, … (or row + 1, … with
// `forward`), taken as a ring, at most n − 1 rows looked at; 0 when none.
int NeighbourRow(const ctl::ListView& list, int row, bool forward) {
  const int n = list.ListItems().Count();
  for (int step = 1; step < n; ++step) {
    int r = forward ? row + step : row - step;
    r = ((r - 1) % n + n) % n + 1;
    if (frmExactEdit::RowPoint(list, r)) return r;
  }
  return 0;
}

// The vertex address of row `row`: its part (the Part rows above it) and its
// index among the vertex rows of that part above it.
void VertexAddress(const ctl::ListView& list, int row, int* part, int* index) {
  *part = 0;
  *index = 0;
  for (int r = 1; r < row; ++r) {
    if (frmExactEdit::RowPoint(list, r)) {
      ++*index;
    } else if (list.CellText(r, 1) == kPart && list.CellText(r, 2) == kPart) {
      ++*part;
      *index = 0;
    }
  }
}

// The first part of the list, up to the part of row `row`, that has too few
// vertex rows (fewer than `least`) to become a part of the shape, counted
// from 1; 0 when each of them is a part of the shape, so that the row's part
// in the list is its part in the shape.
int ShortPartUpTo(const ctl::ListView& list, int row, int least) {
  int part = 1, count = 0;
  const int n = list.ListItems().Count();
  for (int r = 1; r <= n; ++r) {
    if (frmExactEdit::RowPoint(list, r)) {
      ++count;
      continue;
    }
    if (list.CellText(r, 1) != kPart || list.CellText(r, 2) != kPart) continue;
    if (count < least) return part;
    if (r > row) return 0;
    ++part;
    count = 0;
  }
  return count < least ? part : 0;
}

void NotFound() {
  vb::MsgBox(QStringLiteral("轨迹上未找到相应点！"), vb::vbOKOnly + vb::vbInformation, QStringLiteral("提示"));
}

}  // namespace

void frmExactEdit::ConnectTrackControls() {
  connect(Command1, &QToolButton::clicked, this, [this] { Command1_Click(); });
  connect(Command11, &QToolButton::clicked, this, [this] { Command11_Click(); });
  connect(Command28, &QToolButton::clicked, this, [this] { Command28_Click(); });
  connect(Command29, &QToolButton::clicked, this, [this] { Command29_Click(); });
  connect(Command25, &QToolButton::clicked, this, [this] { Command25_Click(); });
  connect(Command26, &QToolButton::clicked, this, [this] { Command26_Click(); });
  connect(Command33, &QToolButton::clicked, this, [this] { Command33_Click(); });
  connect(Command34, &QToolButton::clicked, this, [this] { Command34_Click(); });
  connect(ListView1, &ctl::ListView::DblClick, this, [this] { ListView1_DblClick(); });
  connect(ListView2, &ctl::ListView::DblClick, this, [this] { ListView2_DblClick(); });
  connect(ListView2, &ctl::ListView::ItemClick, this,
          [this](const ctl::ListItem& item) { ListView2_ItemClick(item); });
}

// ---- coordinate files ---------------------------------------------------------

void frmExactEdit::Command1_Click() {
  const QString path = myVBDialog().OpenDialog(QString(), QString(), CoordinateFile::FileFilter,
                                               QStringLiteral("请选择打开文件的位置"), 0, QString(), QString());
  if (path.isEmpty() || !QFileInfo(path).isFile()) return;
  // Projected numbers are in the entry control's input system, degrees on
  // its geographic system; both end in the system coordinate system.
  const mo::CoordSys in = SiteText1->InProjCoordSysValue();
  const mo::CoordSys geo = in.IsProjected() ? mo::CoordSys(in.AsProjCoordSys().GeoCoordSys()) : in;
  const mo::CoordSys& sys = mySysCoordinateSystem();
  const DegreeText degrees;
  int refused = 0;
  for (const CoordinateFile::Row& row : CoordinateFile::Read(path)) {
    if (row.IsPart) {
      AppendRow(*ListView1, kPart, kPart);
      continue;
    }
    mo::Point p;
    if (row.Kind == DegreeText::siteProjected) {
      double x = 0, y = 0;
      DegreeText::NumberValue(row.X, x);
      DegreeText::NumberValue(row.Y, y);
      p = myMoProjection().ChangePointCoordinateSystem(x, y, in, sys);
    } else {
      const double lon = degrees.SiteValue(row.X), lat = degrees.SiteValue(row.Y);
      if (lat > 90) {  // no such latitude: not carried through the projection
        ++refused;
        continue;
      }
      const mo::Point projected = myMoProjection().ChangePointCoordinateSystem(lon, lat, geo, in);
      p = myMoProjection().ChangePointCoordinateSystem(projected.X(), projected.Y(), in, sys);
    }
    if (!std::isfinite(p.X()) || !std::isfinite(p.Y())) {
      ++refused;
      continue;
    }
    AppendRow(*ListView1, vb::CStr(p.X()), vb::CStr(p.Y()));
  }
  CoordinateListRows::Renumber(*ListView1, true);
  Redraw();
  if (refused > 0)
    vb::MsgBox(QStringLiteral("有%1个点无法换算到系统坐标系（纬度须在-90°至90°之间），没有读入。").arg(refused),
               vb::vbOKOnly + vb::vbInformation, QStringLiteral("提示"));
}

void frmExactEdit::SaveListAsFile(const ctl::ListView& list) {
  const int n = list.ListItems().Count();
  if (n == 0) return;
  const QString path = myVBDialog()
                           .SaveDialog(QString(), QString(), CoordinateFile::GpsFilter,
                                       QStringLiteral("请选择保存文件的位置"), 0, QString(), QString())
                           .trimmed();
  if (path.isEmpty()) return;
  QStringList lines;
  lines.reserve(n);
  for (int i = 1; i <= n; ++i) lines << CoordinateFile::PointLine(list.CellText(i, 1), list.CellText(i, 2), true);
  if (!CoordinateFile::Write(path, lines))
    vb::MsgBox(QStringLiteral("文件无法写入：") + path, vb::vbOKOnly + vb::vbExclamation, QStringLiteral("提示"));
}

void frmExactEdit::Command11_Click() { SaveListAsFile(*ListView1); }
void frmExactEdit::Command28_Click() { SaveListAsFile(*ListView2); }

void frmExactEdit::Command29_Click() {
  const QString path = myVBDialog().OpenDialog(QString(), QString(), CoordinateFile::GpsFilter,
                                               QStringLiteral("请选择打开文件的位置"), 0, QString(), QString());
  if (path.trimmed().isEmpty() || !QFileInfo(path).isFile()) return;
  for (const CoordinateFile::NumericRow& row : CoordinateFile::ReadNumeric(path)) {
    switch (row.Type) {
      case CoordinateFile::NumericRow::Part:
        AppendRow(*ListView2, kPart, kPart);
        break;
      case CoordinateFile::NumericRow::Projected:
        AppendRow(*ListView2, row.XText, row.YText);
        break;
      case CoordinateFile::NumericRow::Geographic: {
        MoSiteFormat& site = myMoSiteFormat();
        if (!site.SetGeoPoint1(row.X, row.Y)) break;
        AppendRow(*ListView2, vb::CStr(site.ProjPoint->X()), vb::CStr(site.ProjPoint->Y()));
        break;
      }
    }
  }
  CoordinateListRows::Renumber(*ListView2, true);
  Redraw();
}

// ---- the vertex panel -----------------------------------------------------------

int frmExactEdit::PanelRow() const {
  const QString tag = Frame3->property("Tag").toString();
  bool ok = false;
  const int row = tag.toInt(&ok);
  return ok ? row : 0;
}

void frmExactEdit::ListView1_DblClick() {
  Frame3->setProperty("Tag", QString());
  const ctl::ListItem selected = ListView1->SelectedItem();
  if (!selected) return;
  const int row = selected.Index();
  if (!frmExactEdit::RowPoint(*ListView1, row)) return;
  Redraw();
  CreateShap();
  const int type = ShapeType();
  const bool polygon = type == mo::moShapeTypePolygon && !mCurPolygon.IsNothing();
  const bool line = type == mo::moShapeTypeLine && !mCurLine.IsNothing();
  if (!polygon && !line) return;
  SetFormWidthTwips(kWideTwips);
  Frame3->setVisible(true);
  Frame1->setEnabled(false);
  Frame3->setProperty("Tag", QString::number(row));
  Frame3Caption->setText(QStringLiteral("编辑") + QString::number(row) + QStringLiteral("号点"));
  ListView2->ListItems().Clear();
  Label5->setVisible(line);
  Label7->setVisible(line);
  if (polygon) {
    Text1->setText(vb::CStr(VertexSearch::Measure(mCurPolygon)));
    Label3->setText(QStringLiteral("面积为:") + Text1->text() + QStringLiteral("亩"));
  } else {
    const mo::Point here = *frmExactEdit::RowPoint(*ListView1, row);
    const auto length = [&](int neighbour) {
      const std::optional<mo::Point> p = neighbour ? frmExactEdit::RowPoint(*ListView1, neighbour) : std::nullopt;
      return p ? std::hypot(p->X() - here.X(), p->Y() - here.Y()) : 0.0;
    };
    Label5->setText(vb::Format(length(SegmentNeighbour(*ListView1, row, false)), QStringLiteral("0.00000")));
    Label7->setText(QStringLiteral("-") +
                    vb::Format(length(SegmentNeighbour(*ListView1, row, true)), QStringLiteral("0.00000")));
    Text1->setText(vb::CStr(VertexSearch::Measure(mCurLine)));
    Label3->setText(QStringLiteral("长度为:") + Text1->text() + QStringLiteral("米"));
  }
  Redraw();
}

void frmExactEdit::ClosePanel() {
  SetFormWidthTwips(kNarrowTwips);
  Frame3->setVisible(false);
  Frame1->setEnabled(true);
  ListView2->ListItems().Clear();
  Redraw();
}

void frmExactEdit::Command26_Click() { ClosePanel(); }

void frmExactEdit::MovedTo(int row, const mo::Point& moved) {
  SetRowXY(*ListView1, row, moved);
  ClickPoint = moved;
  // The entry control shows the vertex as it is now, as a click on its row would.
  SiteText1->SetProjPoint(moved);
}

void frmExactEdit::Command25_Click() {
  const int row = PanelRow();
  double target = 0;
  if (row <= 0 || row > ListView1->ListItems().Count() || !Numeric(Text1->text(), &target)) return;
  const std::optional<mo::Point> here = frmExactEdit::RowPoint(*ListView1, row);
  if (!here) return;
  const int tracks = ListView2->ListItems().Count();
  if (ShapeType() == mo::moShapeTypeLine && tracks == 0) {
    // A line without a track: the segment to a neighbour gets the length.
    // An open line's ends have a segment on one side only.
    const int anchorRow = SegmentNeighbour(*ListView1, row, target <= 0);
    const std::optional<mo::Point> anchor = anchorRow ? frmExactEdit::RowPoint(*ListView1, anchorRow) : std::nullopt;
    const std::optional<mo::Point> moved =
        anchor ? VertexSearch::PlaceAtDistance(*anchor, *here, target) : std::nullopt;
    if (moved) MovedTo(row, *moved);
    ClosePanel();
    if (!moved) NotFound();
    return;
  }
  if (tracks < 2) return;
  // A part of the list too short to be a part of the shape would make the
  // row's part another part of the shape.
  const int least = ShapeType() == mo::moShapeTypePolygon ? 3 : 2;
  if (const int shortPart = ShortPartUpTo(*ListView1, row, least)) {
    vb::MsgBox(QStringLiteral("坐标列表的第") + QString::number(shortPart) +
                   QStringLiteral("部分点数太少,不成图形的部分,不能寻找！请先修改坐标列表。"),
               vb::vbOKOnly + vb::vbInformation, QStringLiteral("提示"));
    return;
  }
  CreateShap();
  const mo::Shape shape = LayerShape();
  int part = 0, index = 0;
  VertexAddress(*ListView1, row, &part, &index);
  for (int s = 1; s < tracks; ++s) {
    const std::optional<mo::Point> t1 = frmExactEdit::RowPoint(*ListView2, s), t2 = frmExactEdit::RowPoint(*ListView2, s + 1);
    if (!t1 || !t2) continue;
    const std::optional<mo::Shape> found =
        VertexSearch::SearchTrackSegment(shape, part, index, *t1, *t2, target, kTolerance);
    if (!found) continue;
    const mo::Parts& parts = found->AsPolygon() ? found->AsPolygon()->Parts() : found->AsLine()->Parts();
    MovedTo(row, parts.Item(part).Item(index));
    ClosePanel();
    return;
  }
  NotFound();
}

// ---- the track list ----------------------------------------------------------------

void frmExactEdit::ListView2_ItemClick(const ctl::ListItem& item) {
  const std::optional<mo::Point> p = frmExactEdit::RowPoint(*ListView2, item.Index());
  if (!p) return;
  ctl::ListItems& items = ListView2->ListItems();
  for (int i = 1; i <= items.Count(); ++i) items.Item(i).SetForeColor(Qt::black);
  item.SetForeColor(Qt::red);
  ClickPoint = *p;
  Redraw();
}

void frmExactEdit::Command33_Click() {
  const ctl::ListItem selected = ListView2->SelectedItem();
  if (!selected) return;
  ListView2->ListItems().Remove(selected);
  CoordinateListRows::Renumber(*ListView2, true);
  Redraw();
}

void frmExactEdit::Command34_Click() {
  ListView2->ListItems().Clear();
  Redraw();
}

void frmExactEdit::ListView2_DblClick() {
  const int type = ShapeType();
  if (type != mo::moShapeTypePolygon && type != mo::moShapeTypeLine) return;
  const ctl::ListItem selected = ListView2->SelectedItem();
  if (!selected) return;
  const int row = selected.Index();
  const std::optional<mo::Point> here = frmExactEdit::RowPoint(*ListView2, row);
  if (!here) return;
  const int previousRow = NeighbourRow(*ListView2, row, false);
  if (previousRow == 0) return;
  const mo::Point previous = *frmExactEdit::RowPoint(*ListView2, previousRow);
  double typed = 0;
  if (!Numeric(vb::InputBox(QStringLiteral("请输入延长的长度(M):"), QStringLiteral("输入"), QStringLiteral("0")),
               &typed))
    return;
  const double length = typed + std::hypot(here->X() - previous.X(), here->Y() - previous.Y());
  const std::optional<mo::Point> moved = VertexSearch::PlaceAtDistance(previous, *here, length);
  if (!moved) {
    vb::MsgBox(QStringLiteral("无法延长！"), vb::vbOKOnly + vb::vbInformation, QStringLiteral("提示"));
    return;
  }
  SetRowXY(*ListView2, row, *moved);
  ClickPoint = *moved;
  Redraw();
}
