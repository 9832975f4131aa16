// The contents of the six booklet pages: page 1's number and dates, one
// block of 27 labels per patch on pages 1 to 4, the patch maps of page 6.

#include <QDate>
#include <QDir>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <cmath>

#include "coords/CoordinateGlobals.h"
#include "data/UserContext.h"
#include "data/VBDbOper.h"
#include "documents/certificate/frmPrintLQZ.h"
#include "documents/pictures/MoAddFeatures.h"
#include "documents/word/BoundaryPoints.h"
#include "foundation/VBFile.h"
#include "foundation/VBNormal.h"
#include "map/core/MoNormal.h"
#include "platform/ctl/PictureBox.h"
#include "platform/mo/Rings.h"
#include "platform/mo/Map.h"
#include "platform/mo/MoRecordset.h"
#include "platform/vb/App.h"
#include "platform/vb/Screen.h"

namespace {

double Tpx() { return vb::Screen::TwipsPerPixelX(); }
double Tpy() { return vb::Screen::TwipsPerPixelY(); }
int PxX(double twips) { return static_cast<int>(std::lround(twips / Tpx())); }
int PxY(double twips) { return static_cast<int>(std::lround(twips / Tpy())); }

// How a label keeps to its room on the printed form: a name on one line
// in smaller type, wrapped only when even small type does not fit; a note
// wrapped over its box; a column of boundary points one point a line (a
// coordinate never broken), its type made smaller until every line fits.
enum class Fit { Free, Name, Wrap, Lines };

// The page-1 block: the field each label shows, its place and its room on
// the form (up to the next value of its row or the edge of the half page).
struct BlockLabel {
  const char* field;
  double left, top, width, height;
  Fit fit;
};
const BlockLabel kBlock[27] = {
    {"林地所有权权利人", 12780, 2280, 3815, 540, Fit::Name},
    {"林地使用权权利人", 16695, 2280, 2505, 540, Fit::Name},
    {"森林或林木所有权权利人", 12780, 2850, 3815, 540, Fit::Name},
    {"森林或林木使用权权利人", 16695, 2850, 2505, 540, Fit::Name},
    {"座落", 12780, 3405, 6420, 560, Fit::Name},
    {"小地名", 12780, 4000, 2660, 540, Fit::Name},
    {"嘎查村", 15540, 4000, 1895, 540, Fit::Name},
    {"小班号", 17535, 4000, 1665, 540, Fit::Name},
    {"面积", 12780, 4580, 3815, 500, Fit::Name},
    {"优势树种", 16695, 4580, 2505, 500, Fit::Name},
    {"株数", 12780, 5100, 3815, 540, Fit::Name},
    {"一级林种", 16695, 5100, 2505, 540, Fit::Name},
    {"使用期", 13410, 5660, 1200, 440, Fit::Name},
    {"使用止期", 16695, 5660, 2505, 440, Fit::Name},
    {"注记", 11955, 8460, 3915, 1830, Fit::Wrap},
    {"经办人", 13050, 11420, 3230, 800, Fit::Name},
    {"负责人", 16380, 11420, 2820, 800, Fit::Name},
    {"经办人时间年", 12060, 12280, 0, 0, Fit::Free},
    {"经办人时间月", 12870, 12280, 0, 0, Fit::Free},
    {"经办人时间日", 13725, 12280, 0, 0, Fit::Free},
    {"负责人时间年", 15525, 12280, 0, 0, Fit::Free},
    {"负责人时间月", 16335, 12280, 0, 0, Fit::Free},
    {"负责人时间日", 17190, 12280, 0, 0, Fit::Free},
    {"四至1", 10590, 6645, 2640, 1695, Fit::Lines},
    {"四至2", 13245, 6105, 2730, 2235, Fit::Lines},
    {"四至3", 16005, 6105, 2730, 4305, Fit::Lines},
    {"申请编号", 10600, 1800, 8600, 450, Fit::Name},
};
// Each patch block's page (0-based) and its offset from the page-1 block.
struct BlockPlace {
  int page;
  double dx, dy;
};
const BlockPlace kBlockPlaces[6] = {{0, 0, 0},     {1, -9525, -45}, {1, 0, -45},
                                    {2, -9525, 0}, {2, 0, 0},       {3, -9540, -90}};

// Page 1's number and date labels.
const double kHeaderPlaces[12][2] = {{2910, 2090},  {5175, 2165},  {7005, 2165},  {6530, 5115},
                                     {6530, 6000},  {6530, 7005},  {3240, 8790},  {4950, 8825},
                                     {7785, 8825},  {6000, 12120}, {6810, 12120}, {7575, 12120}};

// What the printed booklet shows under the values: the forms of each half,
// for the preview only (printing leaves the background out).
const char* const kPageHalves[6][2] = {
    {"林权证", "森林、林木、林地状况登记表 No 1"},
    {"森林、林木、林地状况登记表 No 2", "森林、林木、林地状况登记表 No 3"},
    {"森林、林木、林地状况登记表 No 4", "森林、林木、林地状况登记表 No 5"},
    {"森林、林木、林地状况登记表 No 6", "变更登记"},
    {"变更登记", "变更登记"},
    {"森林、林木、林地四至范围图", "注意事项"},
};

QImage PageBackground(int page, const QSize& size) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(QColor(250, 246, 232));
  QPainter p(&image);
  p.setPen(QPen(QColor(170, 150, 120), 2));
  const int half = size.width() / 2;
  p.drawRect(QRect(8, 8, half - 16, size.height() - 16));
  p.drawRect(QRect(half + 8, 8, half - 16, size.height() - 16));
  QFont f = p.font();
  f.setPixelSize(std::max(12, size.height() / 40));
  p.setFont(f);
  p.setPen(QColor(150, 120, 90));
  for (int h = 0; h < 2; ++h)
    p.drawText(QRect(h * half, 16, half, size.height() / 12), Qt::AlignHCenter | Qt::AlignTop,
               QString::fromUtf8(kPageHalves[page][h]));
  return image;
}

// The room of the county name before the number line's 林证字.
constexpr double kCountyWidth = 1500, kCountyHeight = 420;

QLabel* PageLabel(QWidget* page, double left, double top, double width = 0, double height = 0,
                  Fit fit = Fit::Free) {
  auto* label = new QLabel(page);
  label->setAttribute(Qt::WA_TranslucentBackground);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->move(PxX(left), PxY(top));
  label->setProperty("fit", static_cast<int>(fit));
  label->setProperty("room", QSize(PxX(width), PxY(height)));
  return label;
}

// The size `text` takes in `font` on the label, laid out as the label lays
// it out (wrapped at `width` when asked).
QSizeF TextSize(const QLabel* label, const QFont& font, const QString& text, bool wrap,
                double width) {
  const QFontMetricsF fm(font, label);
  const int flags = Qt::AlignLeft | Qt::AlignTop | (wrap ? Qt::TextWordWrap : 0);
  return fm.boundingRect(QRectF(0, 0, wrap ? width : 1e6, 1e6), flags, text).size();
}

// The largest type, from the label's own size down in quarter points, at
// which `text` fits `room`; 0 when not even the smallest does.
double LargestFit(const QLabel* label, const QFont& base, const QString& text, bool wrap,
                  const QSizeF& room, double smallest) {
  double largest = base.pointSizeF();
  if (largest <= 0) largest = base.pixelSize() * 72.0 / label->logicalDpiY();
  for (double pt = largest; pt >= smallest; pt -= 0.25) {
    QFont f = base;
    f.setPointSizeF(pt);
    const QSizeF size = TextSize(label, f, text, wrap, room.width());
    if (size.width() <= room.width() && size.height() <= room.height()) return pt;
  }
  return 0;
}

// Sets a label's text and makes it keep to its room: a free label takes its
// text's size; the others take the largest type at which all of the text
// fits, so nothing of it is cut at the room's edge (the preview and the
// printed page draw the same labels).
void SetText(QLabel* label, const QString& text) {
  // The label's own type, kept aside the first time it is made smaller.
  if (!label->property("baseFont").isValid()) label->setProperty("baseFont", label->font());
  const QFont base = label->property("baseFont").value<QFont>();
  const Fit fit = static_cast<Fit>(label->property("fit").toInt());
  const QSize room = label->property("room").toSize();
  constexpr double kSmallestName = 6, kSmallest = 1;
  label->setFont(base);
  label->setWordWrap(false);
  label->setMinimumSize(0, 0);
  label->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  label->setText(text);
  if (fit == Fit::Free || text.isEmpty() || room.isEmpty()) {
    label->adjustSize();
    return;
  }
  QFont font = base;
  bool wrap = fit == Fit::Wrap;
  double pt = 0;
  if (fit == Fit::Name) pt = LargestFit(label, base, text, false, room, kSmallestName);
  if (pt == 0 && fit != Fit::Lines) {
    wrap = true;
    pt = LargestFit(label, base, text, true, room, kSmallest);
  }
  if (pt == 0 && fit == Fit::Lines) pt = LargestFit(label, base, text, false, room, kSmallest);
  font.setPointSizeF(pt > 0 ? pt : kSmallest);
  label->setFont(font);
  label->setWordWrap(wrap);
  if (wrap || fit == Fit::Lines) {
    label->setFixedSize(room);
  } else {
    label->adjustSize();
  }
}

QString Trimmed(const ado::Recordset& rs, const char* field) {
  return myVBNormal().FieldValue(rs.Fields(QString::fromUtf8(field)));
}

// Year, month and day of a stored date as plain numbers; "/" each when the
// value is no date.
QStringList DateParts(const QVariant& value) {
  QDate d = value.toDate();
  if (!d.isValid()) d = QDate::fromString(value.toString().left(10), Qt::ISODate);
  if (!d.isValid()) return {QStringLiteral("/"), QStringLiteral("/"), QStringLiteral("/")};
  return {QString::number(d.year()), QString::number(d.month()), QString::number(d.day())};
}

}  // namespace

void frmPrintLQZ::BuildPages() {
  const QSize pagePx(PxX(kPageWidth), PxY(kPageHeight));
  for (int i = 0; i < 6; ++i) {
    auto* page = new ctl::PictureBox(this);
    page->hide();
    page->setFixedSize(pagePx);
    page->SetCanvasTwips(kPageWidth, kPageHeight);
    page->SetBackColor(0xFFFFFF);
    page->SetPicture(PageBackground(i, pagePx));
    Picture1[i] = page;
  }
  for (int i = 0; i < 12; ++i) {
    const bool county = i == 0 || i == 6;
    HeaderLabels[i] = PageLabel(Picture1[0], kHeaderPlaces[i][0], kHeaderPlaces[i][1],
                                county ? kCountyWidth : 0, county ? kCountyHeight : 0,
                                county ? Fit::Name : Fit::Free);
  }

  QFont song(QStringLiteral("宋体"));
  song.setPointSize(12);
  for (int b = 0; b < 6; ++b) {
    const BlockPlace& at = kBlockPlaces[b];
    for (int k = 0; k < 27; ++k) {
      const BlockLabel& l = kBlock[k];
      double left = l.left + at.dx;
      if (b == 5 && k == 26) left -= 250;
      QLabel* label = PageLabel(Picture1[at.page], left, l.top + at.dy, l.width, l.height, l.fit);
      label->setProperty("field", QString::fromUtf8(l.field));
      if ((k == 15 || k == 16) && b < 5) label->setFont(song);
      PatchLabels[b][k] = label;
    }
  }
  // Change registration (pages 4 and 5), never filled.
  for (int n = 0; n < 6; ++n)
    for (int k = 0; k < 9; ++k) {
      QWidget* page = Picture1[n < 2 ? 3 : 4];
      ChangeLabels.push_back(PageLabel(page, 10600 + (n % 2) * 4000, 2000 + k * 1100));
    }

  for (int i = 0; i < 6; ++i) {
    auto* picture = new QLabel(Picture1[5]);
    picture->setScaledContents(true);
    picture->setAttribute(Qt::WA_TranslucentBackground);
    Image1[i] = picture;
    auto* map = new mo::Map(this);
    map->hide();
    map->SetBackColor(0xFFFFFF);
    Map[i] = map;
    connect(map, &mo::Map::AfterTrackingLayerDraw, this, [this, i](QPainter*) { DrawMapAnnotations(i + 1); });
    mPictures[i] = std::make_unique<MoAddFeatures>();
    mo::Symbol vertex;
    vertex.SetSymbolType(mo::moPointSymbol);
    vertex.SetStyle(0);
    vertex.SetSize(2);
    vertex.SetColor(0);
    vertex.SetOutlineColor(0);
    mPictures[i]->PointSymbol = vertex;
    mo::TextSymbol numbers;
    QFont times(QStringLiteral("Times New Roman"));
    times.setPointSize(10);
    times.setBold(true);
    numbers.SetFont(times);
    numbers.SetColor(0);
    numbers.SetHorizontalAlignment(3);
    numbers.SetVerticalAlignment(2);
    mPictures[i]->TextSymbol1 = numbers;
    mPictures[i]->DrawScale = false;
    mPictures[i]->DrawCompass = false;
  }
}

void frmPrintLQZ::FillCertificateHeader() {
  for (QLabel* l : HeaderLabels) SetText(l, QStringLiteral("/"));
  for (auto& block : PatchLabels)
    for (QLabel* l : block) SetText(l, QString());
  for (QLabel* l : ChangeLabels) SetText(l, QString());

  ado::Recordset rs;
  if (myDbProject().Query(QStringLiteral("select 林权证字号 from 林权证 where 编号=?"), {SelectID}, rs,
                          true) &&
      !rs.Eof()) {
    // The number line's short form of the county: its first character.
    SetText(HeaderLabels[0], myUnitName().left(1));
    const QString number = Trimmed(rs, "林权证字号");
    if (number.count(QLatin1Char('_')) == 1) {
      SetText(HeaderLabels[1], number.section(QLatin1Char('_'), 0, 0));
      SetText(HeaderLabels[2], number.section(QLatin1Char('_'), 1, 1));
    }
    IssueDate = QDateTime::currentDateTime();
    SetText(HeaderLabels[3], QString::number(IssueDate.date().year()));
    SetText(HeaderLabels[4], QString::number(IssueDate.date().month()));
    SetText(HeaderLabels[5], QString::number(IssueDate.date().day()));
    for (int i = 0; i < 6; ++i) SetText(HeaderLabels[6 + i], HeaderLabels[i]->text());
  }
  FillPatchBlocks();
}

void frmPrintLQZ::FillPatchBlocks() {
  ado::Recordset rs;
  myDbProject().Query(QStringLiteral("select * from 视图_林权证图斑 where 林权证编号=? order by 图斑编号"),
                      {SelectID}, rs, true);
  PatchArea.fill(0);
  PatchForestType.fill(QString());
  for (int i = 0; !rs.Eof() && i < 6; rs.MoveNext(), ++i) {
    std::array<QLabel*, 27>& block = PatchLabels[i];
    for (int k = 0; k <= 16; ++k) {
      const QString field = block[k]->property("field").toString();
      const ado::Field value = rs.Fields(field);
      QString text;
      if (field == QStringLiteral("注记")) {
        const QString owners = Trimmed(rs, "共有权利人");
        text = owners.isEmpty() ? Trimmed(rs, "注记") : owners + QStringLiteral("  ") + Trimmed(rs, "注记");
      } else if (field == QStringLiteral("面积")) {
        text = myVBNormal().ExportFieldValueNum(value, 0, 0, 2);
        text = text.isEmpty() ? QStringLiteral("/") : text + QStringLiteral("亩");
      } else if (field == QStringLiteral("使用期") || field == QStringLiteral("株数")) {
        text = myVBNormal().ExportFieldValueNum(value, 0, 0, 0);
        if (text.isEmpty()) text = QStringLiteral("/");
      } else if (field == QStringLiteral("使用止期")) {
        text = myVBNormal().ExportFieldValueDate(value, true, 0);
      } else {
        text = myVBNormal().ExportFieldValueString(value, 0, 0);
        if (text.isEmpty()) text = QStringLiteral("/");
      }
      SetText(block[k], text);
    }
    // The dates the clerk and the head recorded, under their names.
    const QStringList clerk = DateParts(rs.Fields(QStringLiteral("经办人日期")).Value());
    const QStringList head = DateParts(rs.Fields(QStringLiteral("负责人日期")).Value());
    for (int d = 0; d < 3; ++d) {
      SetText(block[17 + d], clerk[d]);
      SetText(block[20 + d], head[d]);
    }
    const QStringList pieces =
        GetPoints(Trimmed(rs, "图斑编号"), Trimmed(rs, "图斑类型")).split(QChar(u'\0'));
    for (int c = 0; c < 3; ++c) SetText(block[23 + c], c < pieces.size() ? pieces[c] : QString());
    const QString application = Trimmed(rs, "申请编号");
    SetText(block[26], application.isEmpty() ? QStringLiteral("/") : QStringLiteral("申请编号:") + application);
    PatchArea[i] = myVBNormal().FieldNumValue(rs.Fields(QStringLiteral("面积")));
    PatchForestType[i] = Trimmed(rs, "一级林种");
  }
  DrawPatchMaps();
}

void frmPrintLQZ::DrawPatchMaps() {
  ado::Recordset rs;
  myDbProject().Query(QStringLiteral("select 图斑编号, 图斑类型 from 视图_林权证图斑 where 林权证编号=? "
                                     "order by 图斑编号"),
                      {SelectID}, rs, true);
  std::vector<std::pair<QString, QString>> patches;
  for (; !rs.Eof(); rs.MoveNext()) patches.emplace_back(Trimmed(rs, "图斑编号"), Trimmed(rs, "图斑类型"));
  mViewPatchCount = static_cast<int>(patches.size());
  LayoutPatchPictures(4320, 1800, 6555, 7965);
  for (int i = 0; i < mViewPatchCount && i < 6; ++i) {
    const bool polygon = patches[i].second == QStringLiteral("面");
    mo::MapLayer* layer = polygon ? mLink.Polygons() : mLink.Lines();
    mo::Map& map = *Map[i];
    map.Layers().Clear();
    if (!layer) continue;
    std::shared_ptr<mo::Recordset> found =
        layer->SearchExpression(QStringLiteral("图斑编号=") + VBDbOper::TextLiteral(patches[i].first));
    if (!found || found->Eof()) continue;
    const mo::Shape shape = found->Fields(QStringLiteral("shape")).Value().value<mo::Shape>();
    if (shape.IsNothing()) continue;
    MoAddFeatures& picture = *mPictures[i];
    picture.Range = static_cast<int>(std::lround(map.WidthTwips() / 15));
    mo::Symbol symbol;
    if (polygon) {
      symbol.SetSymbolType(mo::moFillSymbol);
      symbol.SetStyle(mo::moTransparentFill);
      symbol.SetSize(1);
      symbol.SetOutline(true);
      symbol.SetOutlineColor(0);
      symbol.SetColor(0);
    } else {
      symbol.SetSymbolType(mo::moLineSymbol);
      symbol.SetStyle(0);
      symbol.SetSize(1);
      symbol.SetColor(0);
    }
    picture.Symbol1 = symbol;
    picture.Add(&map, mySysCoordinateSystem(), shape, 0);
    map.TrackingLayer().Refresh(true);
  }
  ExportPatchPictures();
}

void frmPrintLQZ::ExportPatchPictures() {
  for (int i = 0; i < mViewPatchCount && i < 6; ++i) {
    if (Map[i]->Layers().Count() == 0) continue;
    Map[i]->TrackingLayer().Refresh(true);
    // A new file at each showing; the scratch folder is emptied at start.
    const QString path = mPictures[i]->ExportPicture();
    if (!path.isEmpty()) Image1[i]->setPixmap(QPixmap(path));
  }
}

void frmPrintLQZ::LayoutPatchPictures(double top, double left, double width, double height) {
  for (int k = 0; k < 6; ++k) {
    const int column = k % 2, row = k / 2;
    QLabel* picture = Image1[k];
    picture->setGeometry(PxX(left + column * width / 2), PxY(top + row * height / 3),
                         PxX(width / 2), PxY(height / 3));
    picture->show();
    Map[k]->resize(picture->size());
  }
}

QString frmPrintLQZ::GetPoints(const QString& MapID, const QString& MapType) const {
  const BoundaryPoints::LayerRef polygons =
      mLink.Polygons() ? BoundaryPoints::LayerRef(*mLink.Polygons()) : std::nullopt;
  const BoundaryPoints::LayerRef lines =
      mLink.Lines() ? BoundaryPoints::LayerRef(*mLink.Lines()) : std::nullopt;
  const mo::Shape shape = BoundaryPoints::ExportShape(polygons, lines, MapID, MapType);
  const mo::Parts* parts = nullptr;
  if (const mo::Polygon* p = shape.AsPolygon()) parts = &p->Parts();
  if (const mo::Line* l = shape.AsLine()) parts = &l->Parts();
  if (!parts) return QString();
  const bool projected = myExportCoordinateSystem().IsProjected();
  QString text;
  int n = 0;
  const bool rings = shape.AsPolygon() != nullptr;
  for (int i = 0; i < parts->Count(); ++i) {
    // A ring's stored closing vertex is no corner of its own; the picture's
    // numbers walk the corners too.
    const std::vector<mo::Point>& vertices = parts->Item(i).Vertices();
    const int count = rings ? mo::CornerCount(vertices) : static_cast<int>(vertices.size());
    for (int k = 0; k < count; ++k) {
      const mo::Point& v = vertices[k];
      ++n;
      // Three columns: vertices 1-9, 10-21 and 22 on; no part separators.
      if (n == 10 || n == 22)
        text += QChar(u'\0');
      else if (n > 1)
        text += QLatin1Char('\n');
      // North value first, the reverse of the boundary-point lists.
      text += QString::number(n) + QLatin1Char(':') +
              MoNormal::ExportCoordinateText(v.Y(), projected, false) + QLatin1Char(',') +
              MoNormal::ExportCoordinateText(v.X(), projected, true);
    }
  }
  return text;
}

void frmPrintLQZ::DrawMapAnnotations(int n) {
  mo::Map& map = *Map[n - 1];
  if (map.Layers().Count() == 0) return;
  myMoNormal().DrawTextAtCenterBottom(
      map, QStringLiteral("NO%1 1:").arg(n) +
               QString::number(static_cast<qint64>(std::llround(myMoNormal().GetScale(map)))));
  myMoNormal().DrawTextAtRightTop(
      map, PatchForestType[n - 1] + QLatin1Char(' ') + QString::number(PatchArea[n - 1], 'g', 15) +
               QStringLiteral("亩"));
}
