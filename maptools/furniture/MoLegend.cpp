/*
 * Places, lays out and draws a map legend, and keeps its settings in an XML file. Draw arms the
 * object; the next mouse-down runs the rubber band and stores the rectangle together with the
 * extent and control size it was dragged in. Each tracking-layer draw then measures the texts, has
 * Layout turn twips and map units into positions, and paints board, title and rows. Drawing needs
 * a bound map with layers, the shown flag and a stored rectangle, and Ini discards the rectangle.
 * The settings window is shared and is filled from this object's settings when it opens.
 */
#include "maptools/furniture/MoLegend.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QCheckBox>
#include <QEvent>
#include <QWidget>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cmath>

#include "foundation/VBFile.h"
#include "map/display/SettingsXml.h"
#include "maptools/furniture/frmLegendSet.h"
#include "platform/mo/Map.h"
#include "platform/vb/App.h"
#include "platform/vb/FileModes.h"
#include "platform/vb/Interaction.h"

namespace {

// One constant serves both the writer and LoadFile, so the root name written and the one expected
// cannot drift apart.
const QString kRoot = QStringLiteral("LegendSymbol");
const QString kMarked = QStringLiteral("√");

using settings_xml::AddChild;
using settings_xml::BoolText;
using settings_xml::FindChild;

// Serves as the board before the first read and again as the base on which ReadLegendSymbol lays
// the values it finds.
mo::Symbol DefaultBoardSymbol() {
  mo::Symbol s;
  s.SetSymbolType(mo::moFillSymbol);
  s.SetStyle(mo::moSolidFill);
  s.SetColor(0xFFFFFF);
  s.SetOutline(true);
  s.SetOutlineColor(0);
  s.SetSize(1);
  return s;
}

QFont DefaultFont() {
  QFont f(QStringLiteral("宋体"));
  f.setPointSize(9);
  return f;
}

}  // namespace

MoLegend::MoLegend(QObject* parent) : QObject(parent) {
  // The defaults have to be in place before the file is read: a failed read writes the file anew
  // from whatever mSettings holds.
  mSettings.TitleFont = DefaultFont();
  mSettings.LegendFont = DefaultFont();
  mSettings.DownBoardSymbol = DefaultBoardSymbol();
  frmLegendSet::Instance().MoLegend1 = this;
  ReadLegendSymbol(SettingsPath());
}

MoLegend::~MoLegend() {
  if (mMapForm) mMapForm->removeEventFilter(this);
  frmLegendSet::Unload();
}

namespace {

// Keeps the settings window's box in step with mShown; code that changes the flag calls this as
// well.
void TickShowLegend(bool on) { frmLegendSet::Instance().Check5->setChecked(on); }

}  // namespace

// The map's form unloading unloads the settings window; the legend stays
// bound to its map.
bool MoLegend::eventFilter(QObject* watched, QEvent* event) {
  if (watched == mMapForm && event->type() == QEvent::Close) frmLegendSet::Unload();
  // The base class returns false, so the close event still reaches the form.
  return QObject::eventFilter(watched, event);
}

QString MoLegend::SettingsPath() { return vb::App::Path() + QStringLiteral("/Model/LegendSymbol.XML"); }

void MoLegend::Ini(mo::Map* myMap, QWidget* myOwnerForm, QWidget* myMapForm) {
  for (const QMetaObject::Connection& c : mConnections) disconnect(c);
  mConnections.clear();
  // Removed from the old form before it is installed on the new one. In the other order, a
  // repeated Ini with the same form would end with no filter at all.
  if (mMapForm) mMapForm->removeEventFilter(this);
  if (myMapForm) myMapForm->installEventFilter(this);
  mMap = myMap;
  mOwnerForm = myOwnerForm;
  mMapForm = myMapForm;
  // The rectangle is in the old map's coordinates, so it is dropped. The shown flag and the
  // settings carry over, but nothing is drawn until a new placement.
  mRectangle.reset();
  if (!myMap) return;
  mConnections.push_back(
      connect(myMap, &mo::Map::MouseDown, this, [this](int, int, double, double) { Map1_MouseDown(); }));
  mConnections.push_back(
      connect(myMap, &mo::Map::MouseUp, this, [this](int, int, double, double) { Map1_MouseUp(); }));
  mConnections.push_back(
      connect(myMap, &mo::Map::AfterTrackingLayerDraw, this, [this](QPainter*) { Map1_AfterTrackingLayerDraw(); }));
}

void MoLegend::Draw(bool AfterShowSetForm) {
  if (!mMap) return;
  // Arms only; no refresh is requested. A rectangle placed earlier stays in use until a new one
  // has been dragged.
  mArmed = true;
  mShown = true;
  mAfterShowSetForm = AfterShowSetForm;
  TickShowLegend(true);
}

void MoLegend::CancelDraw() {
  // The shown flag that Draw set stays, so a legend placed earlier goes on being drawn.
  if (mMap) mArmed = false;
}

void MoLegend::Show() {
  if (!mMap) return;
  mShown = true;
  TickShowLegend(true);
  mMap->Refresh();
}

void MoLegend::Hide() {
  if (!mMap) return;
  // The rectangle is kept, so a later Show brings the legend back in the same place.
  mShown = false;
  TickShowLegend(false);
  mMap->Refresh();
}

void MoLegend::SetParameter(const LegendSettings& settings) {
  if (!mMap) return;
  mSettings = settings;
  mMap->Refresh();
  WriteLegendSymbol(SettingsPath());
}

void MoLegend::ShowSetForm() {
  if (!mMap) return;
  frmLegendSet& form = frmLegendSet::Instance();
  // A window loaded afresh after "返回" has lost its legend: it works for
  // the one that opened it.
  if (!form.MoLegend1) form.MoLegend1 = this;
  // Passing the window flags keeps the form a separate window, since setParent with a parent alone
  // would make it a child widget. Reparenting also hides a widget, which the show below makes
  // good.
  if (mOwnerForm && form.parentWidget() != mOwnerForm) form.setParent(mOwnerForm, form.windowFlags());
  QStringList names;
  for (int i = 0; i < mMap->Layers().Count(); ++i) names << mMap->Layers().Item(i).Name();
  form.Fill(mSettings, names);
  form.show();
  form.raise();
}

void MoLegend::Map1_MouseDown() {
  if (!mArmed || !mMap) return;
  QPointer<mo::Map> map(mMap);
  QPointer<MoLegend> self(this);
  const mo::Rectangle extent = map->Extent();
  const double width = map->WidthTwips(), height = map->HeightTwips();
  // The rubber band runs its own loop: the map or the legend may go meanwhile.
  const mo::Rectangle r = map->TrackRectangle();
  // Comparing with mMap also catches an Ini that bound another map during the loop; the rectangle
  // would then belong to the wrong map.
  if (!self || !map || mMap != map) return;
  mArmed = false;
  if (r.IsEmpty()) return;  // Escape: nothing placed
  // The extent and size from the time of the drag are stored with the rectangle, because Layout
  // needs them to turn its map units back into twips on the window.
  mPlacedExtent = extent;
  mPlacedWidth = width;
  mPlacedHeight = height;
  mRectangle = r;
  map->Refresh();
  // The rubber band takes the button's release, so the map raises no
  // mouse-up for it: the placement ends here.
  EndPlacement();
}

void MoLegend::Map1_MouseUp() {
  // A finished drag has already cleared mArmed, so its placement is not ended a second time from
  // here.
  if (mArmed) EndPlacement();
}

void MoLegend::EndPlacement() {
  // The window does not block, so the signal goes out while it is still open.
  if (mAfterShowSetForm) ShowSetForm();
  Q_EMIT AfterLegendDraw();
}

// ---- measuring and layout ------------------------------------------------------

LegendLayout MoLegend::Layout(const LegendSettings& s, const LegendMeasures& m, const mo::Rectangle& E, double W,
                              double H, const mo::Rectangle& R, const mo::Rectangle& E0, double W0, double H0) {
  LegendLayout out;
  // Map units per twip. An extent 1000 wide on a control of 10000 twips gives 0.1. Settings and
  // text measures are in twips and are multiplied by these before they meet map coordinates.
  const double kx = E.Width() / W, ky = E.Height() / H;
  const double g = s.LegendRange, x = s.XRange, a = s.Ratio();
  const double th = s.ShowTitle ? m.TitleHeight : 0, tw = s.ShowTitle ? m.TitleWidth : 0;
  const int n = int(m.CaptionWidths.size());
  // The rows share what the dragged height leaves after the title and two gaps, and each row gives
  // up one more gap. Pegged, with 3000 twips, a title of 300, gaps of 100 and four rows: (3000 -
  // 300 - 200) / 4 - 100 = 525 twips, or 52.5 map units at ky 0.1. Unpegged, the height stays in
  // map units and only the twips parts are scaled.
  double h = 0;
  if (n > 0) {
    if (s.PegMap) {
      const double ht = R.Height() * H0 / E0.Height();
      h = ((ht - th - 2 * g) / n - g) * ky;
    } else {
      h = (R.Height() - th * ky - 2 * g * ky) / n - g * ky;
    }
  }
  const double least = m.MinimumRowHeight * ky;
  // Written as a negated comparison so that a NaN height also falls back to the minimum. With the
  // minimum in force the board can reach below the dragged rectangle.
  if (!(h >= least)) h = least;
  out.RowHeight = h;
  if (s.ShowDownBoard || s.ShowTitle) {
    // The width follows the contents, not the dragged rectangle. With XRange 100, a caption of
    // 900, ratio 2 and a row height of 52.5 at kx 0.1, a row needs 300 + 900 + 1050 = 2250 twips.
    // The widest row or the title decides.
    double bw = tw;
    for (double cw : m.CaptionWidths) bw = std::max(bw, 3 * x + cw + a * h / kx);
    out.BoardWidth = bw;
  }
  // Pegged, the corner goes from old map units to twips and back through the current extent. A
  // corner 200 units from the left of an extent 1000 wide on 10000 twips lies at 2000 twips; in an
  // extent starting at 300 and 500 wide, on the same control, that is X 400.
  if (s.PegMap) {
    // The corner keeps its distance in twips from the window's top-left.
    const double px = (R.Left() - E0.Left()) * W0 / E0.Width() * E.Width() / W + E.Left();
    // Map Y grows upwards, so the distance from the top edge is subtracted.
    const double py = E.Top() - E.Height() * ((E0.Top() - R.Top()) * H0 / E0.Height()) / H;
    out.Anchor = mo::Point(px, py);
  } else {
    out.Anchor = mo::Point(R.Left(), R.Top());
  }
  const mo::Point& A = out.Anchor;
  if (s.ShowDownBoard) {
    // Reverses the row height sum: 300 + 200 + 4 × (100 + 525) gives the dragged 3000 twips back,
    // unless the minimum row height took over.
    out.BoardHeight = th * ky + 2 * g * ky + n * (g * ky + h);
    const double right = A.X() + out.BoardWidth * kx, bottom = A.Y() - out.BoardHeight;
    out.Board = {A, mo::Point(A.X(), bottom), mo::Point(right, bottom), mo::Point(right, A.Y())};
  }
  // The title is centred on BoardWidth, which is why that width is also computed when the board
  // itself is hidden.
  if (s.ShowTitle) out.Title = mo::Point(A.X() + out.BoardWidth * kx / 2, A.Y() - g * ky);
  // Going down from the corner: a gap, the title, then for each row a gap and the row. With the
  // numbers above, the first centre lies 100 + 300 + 100 + 262.5 = 762.5 twips down and each next
  // one 625 lower, which leaves one gap under the last row.
  for (int k = 0; k < n; ++k)
    out.Rows.emplace_back(A.X(), A.Y() - g * ky - th * ky - k * (g * ky + h) - g * ky - h / 2);
  return out;
}

mo::Shape MoLegend::Swatch(int shapeType, const mo::Point& P, double h, double kx, const LegendSettings& s) {
  // The width follows from the row height: ratio 2 and height 52.5 give 105 map units. A ratio of
  // 0 makes the swatch zero wide.
  const double a = s.Ratio(), left = P.X() + s.XRange * kx, w = a * h;
  const double up = P.Y() + h / 2, down = P.Y() - h / 2;
  switch (shapeType) {
    case mo::moShapeTypePolygon:
      return mo::Polygon(mo::Points{mo::Point(left, up), mo::Point(left, down), mo::Point(left + w, down),
                                    mo::Point(left + w, up)});
    case mo::moShapeTypeLine:
      return mo::Line(mo::Points{mo::Point(left, down), mo::Point(left + w / 3, up),
                                 mo::Point(left + 2 * w / 3, down), mo::Point(left + w, up)});
    case mo::moShapeTypePoint:
      return mo::Point(left + w / 2, P.Y());
    default:
      return mo::Shape();
  }
}

double MoLegend::CaptionX(const mo::Point& P, double h, double kx, const LegendSettings& s) {
  // Margin, swatch, gap: from X 400 with XRange 100, kx 0.1, ratio 2 and height 52.5 the caption
  // starts at 525. The third XRange in the board width is the margin to its right.
  return P.X() + 2 * s.XRange * kx + s.Ratio() * h;
}

QVector<QStringList> MoLegend::AlignedRows(const QVector<QStringList>& rows, const QStringList& layerNames) {
  QVector<QStringList> out;
  for (const QString& name : layerNames) {
    // A layer without an earlier row starts out marked, with its own name as caption. Rows of
    // layers no longer on the map drop out, and layers sharing a name all take the first matching
    // row.
    QStringList row{name, name, kMarked};
    if (!rows.isEmpty()) {
      for (const QStringList& old : rows)
        if (old.size() >= 3 && old[0] == name) {
          row = QStringList{name, old[1], old[2]};
          break;
        }
    }
    out << row;
  }
  return out;
}

void MoLegend::Map1_AfterTrackingLayerDraw() {
  if (!mMap || !mShown || !mRectangle || mMap->Layers().Count() < 1) return;
  mo::Map& map = *mMap;
  QStringList names;
  for (int i = 0; i < map.Layers().Count(); ++i) names << map.Layers().Item(i).Name();
  // Aligned at each redraw, before anything is measured, so layers added, removed or reordered
  // since the last one are taken into account.
  mSettings.SelectLayers = AlignedRows(mSettings.SelectLayers, names);

  LegendMeasures m;
  if (mSettings.ShowTitle) {
    m.TitleWidth = frmLegendSet::StringWidth(mSettings.TitleText, mSettings.TitleFont);
    m.TitleHeight = frmLegendSet::StringHeight(mSettings.TitleText, mSettings.TitleFont);
  }
  // These point into mSettings.SelectLayers, so that list must not change until the drawing below
  // is done. Captions are measured in the same order, which lets index k pair a marked row with
  // its layout point.
  QVector<const QStringList*> marked;
  for (const QStringList& row : std::as_const(mSettings.SelectLayers))
    if (row.value(2) == kMarked) {
      marked << &row;
      m.CaptionWidths.push_back(frmLegendSet::StringWidth(row.value(1), mSettings.LegendFont));
    }
  m.MinimumRowHeight = frmLegendSet::StringHeight(QStringLiteral("图层名称"), mSettings.LegendFont);
  const double w = map.WidthTwips(), h = map.HeightTwips();
  // Layout divides by both sizes.
  if (w <= 0 || h <= 0) return;
  const mo::Rectangle e = map.Extent();
  const LegendLayout layout = Layout(mSettings, m, e, w, h, *mRectangle, mPlacedExtent, mPlacedWidth, mPlacedHeight);
  const double kx = e.Width() / w;

  // The board is drawn first because whatever is drawn later lies on top of it.
  if (!layout.Board.empty())
    map.DrawShape(mo::Polygon(mo::Points(std::vector<mo::Point>(layout.Board))), mSettings.DownBoardSymbol);
  if (layout.Title) {
    mo::TextSymbol title;
    title.SetVerticalAlignment(mo::moAlignTop);
    title.SetHorizontalAlignment(mo::moAlignCenter);
    title.SetFont(mSettings.TitleFont);
    title.SetColor(mSettings.TitleForeColor);
    map.DrawText(mSettings.TitleText, *layout.Title, title);
  }
  mo::TextSymbol caption;
  caption.SetVerticalAlignment(mo::moAlignCenter);
  caption.SetHorizontalAlignment(mo::moAlignLeft);
  caption.SetFont(mSettings.LegendFont);
  caption.SetColor(mSettings.LegendForeColor);
  for (int k = 0; k < marked.size(); ++k) {
    const mo::Point& p = layout.Rows[std::size_t(k)];
    const mo::Layer layer = map.Layers().Item(marked[k]->value(0));
    const mo::Point at(CaptionX(p, layout.RowHeight, kx, mSettings), p.Y());
    if (const mo::MapLayer* feature = layer.AsMapLayer()) {
      const mo::Shape swatch = Swatch(feature->ShapeType(), p, layout.RowHeight, kx, mSettings);
      if (!swatch.IsNothing()) map.DrawShape(swatch, feature->Symbol());
      map.DrawText(marked[k]->value(1), at, caption);
    } else if (layer.AsImageLayer()) {
      // An image layer gets a caption but no swatch. A marked layer of neither kind draws nothing,
      // yet its row still takes up space because it was measured.
      map.DrawText(marked[k]->value(1), at, caption);
    }
  }
}

// ---- the settings file -----------------------------------------------------------

void MoLegend::WriteLegendSymbol(const QString& path) {
  const auto tell = [this](const QString& prompt) {
    // The flag lasts as long as the object, so repeated saves to an unwritable folder bring up a
    // single message.
    if (mWriteFailureTold) return;
    mWriteFailureTold = true;
    vb::MsgBox(prompt, vb::vbCritical, QStringLiteral("提示"));
  };
  const QString folder = myVBFile().ToPath(path);
  if (!QDir().mkpath(folder)) {
    tell(QStringLiteral("系统无法创建目录：\n") + folder + QStringLiteral("\n请关闭！"));
    return;
  }
  const LegendSettings& s = mSettings;
  QString body;
  QXmlStreamWriter w(&body);
  w.setAutoFormatting(true);
  w.writeStartElement(kRoot);
  AddChild(w, QStringLiteral("PegMap"), BoolText(s.PegMap));
  // Fifteen digits, because the default of six would turn 1234.5678 into 1234.57.
  AddChild(w, QStringLiteral("XRange"), QString::number(s.XRange, 'g', 15));
  AddChild(w, QStringLiteral("ShowDownBoard"), BoolText(s.ShowDownBoard));
  AddChild(w, QStringLiteral("ShowTitle"), BoolText(s.ShowTitle));
  AddChild(w, QStringLiteral("TitleForeColor"), QString::number(s.TitleForeColor));
  AddChild(w, QStringLiteral("TitleText"), s.TitleText);
  AddChild(w, QStringLiteral("LegendXScale"), QString::number(s.LegendXScale));
  AddChild(w, QStringLiteral("LegendYScale"), QString::number(s.LegendYScale));
  AddChild(w, QStringLiteral("LegendRange"), QString::number(s.LegendRange));
  AddChild(w, QStringLiteral("LegendForeColor"), QString::number(s.LegendForeColor));
  settings_xml::WriteFont(w, QStringLiteral("LegendFont"), s.LegendFont);
  settings_xml::WriteFont(w, QStringLiteral("TitleFont"), s.TitleFont);
  w.writeStartElement(QStringLiteral("DownBoardSymbol"));
  AddChild(w, QStringLiteral("OutLine"), BoolText(s.DownBoardSymbol.Outline()));
  AddChild(w, QStringLiteral("Size"), QString::number(s.DownBoardSymbol.Size()));
  AddChild(w, QStringLiteral("OutlineColor"), QString::number(s.DownBoardSymbol.OutlineColor()));
  AddChild(w, QStringLiteral("Style"), QString::number(s.DownBoardSymbol.Style()));
  AddChild(w, QStringLiteral("Color"), QString::number(s.DownBoardSymbol.Color()));
  w.writeEndElement();
  w.writeEndElement();
  const QByteArray bytes = "<?xml version='1.0' encoding='utf-8'?>\n" + body.toUtf8() + '\n';
  QSaveFile file(path);
  if (!vb::FileModes::Open(file) || file.write(bytes) != bytes.size() || !file.commit())
    tell(QStringLiteral("无法写入文件：\n") + path);
}

// Reads the settings in file order; at the first element that is missing or
// does not read, the file is kept aside and rewritten from what was read
// and what the legend held, then read once more.
void MoLegend::ReadLegendSymbol(const QString& path, bool again) {
  QString refused;
  const auto rewrite = [&] {
    // Limits the recovery to one round; without it, a file that keeps failing would recurse
    // endlessly.
    if (again) return;  // the file just written cannot be read: keep what is in memory
    // One not read at all is told.
    if (!refused.isEmpty())
      settings_xml::Refuse(QStringLiteral("图例设置文件"), path, refused, QStringLiteral("使用默认设置"));
    else
      settings_xml::SetAside(path);
    // Comes after the old file has been dealt with, since this writes to the same path. Values
    // read before the failing element are already in mSettings and so survive into the new file.
    WriteLegendSymbol(path);
    ReadLegendSymbol(path, true);
  };
  const std::optional<QDomDocument> doc = settings_xml::LoadFile(path, kRoot, &refused);
  if (!doc) return rewrite();
  const QDomElement root = doc->documentElement();
  LegendSettings& s = mSettings;
  const auto child = [](const QDomElement& parent, const char* name) {
    return FindChild(parent, QLatin1String(name));
  };
  const auto boolean = [&](const char* name, bool* out) { return settings_xml::ReadBool(child(root, name), out); };
  const auto whole = [&](const QDomElement& parent, const char* name, int* out) {
    return settings_xml::ReadInt(child(parent, name), out);
  };
  // Values go straight into mSettings and the chain stops at the first failure, so later settings
  // keep what was in memory until the second read.
  if (!boolean("PegMap", &s.PegMap) || !settings_xml::ReadReal(child(root, "XRange"), &s.XRange) ||
      !boolean("ShowDownBoard", &s.ShowDownBoard) || !boolean("ShowTitle", &s.ShowTitle) ||
      !whole(root, "TitleForeColor", &s.TitleForeColor) || !settings_xml::ReadText(child(root, "TitleText"), &s.TitleText) ||
      !whole(root, "LegendXScale", &s.LegendXScale) || !whole(root, "LegendYScale", &s.LegendYScale) ||
      !whole(root, "LegendRange", &s.LegendRange) || !whole(root, "LegendForeColor", &s.LegendForeColor))
    return rewrite();
  // Each group fills a new object; what it lacks keeps the new one's default.
  const auto font = [&](const char* name, QFont* out) {
    *out = DefaultFont();
    const QDomElement g = child(root, name);
    QString face;
    double size = 0;
    bool italic = false, bold = false, underline = false, strike = false;
    // Each comma expression applies a value as soon as it is read. If Bold is missing, the face,
    // size and italic already stand and are written back, while the rest stays at the default. The
    // size must be positive because setPointSizeF accepts nothing else.
    const bool ok = settings_xml::ReadText(child(g, "Name"), &face) && (out->setFamily(face), true) &&
                    settings_xml::ReadReal(child(g, "Size"), &size) && size > 0 && (out->setPointSizeF(size), true) &&
                    settings_xml::ReadBool(child(g, "Italic"), &italic) && (out->setItalic(italic), true) &&
                    settings_xml::ReadBool(child(g, "Bold"), &bold) && (out->setBold(bold), true) &&
                    settings_xml::ReadBool(child(g, "Underline"), &underline) && (out->setUnderline(underline), true) &&
                    settings_xml::ReadBool(child(g, "Strikethrough"), &strike) && (out->setStrikeOut(strike), true);
    return ok;
  };
  if (!font("LegendFont", &s.LegendFont) || !font("TitleFont", &s.TitleFont)) return rewrite();
  // Filled step by step like the fonts: if Style is missing, the outline, size and outline colour
  // from the file remain, and style and colour stay solid and white.
  s.DownBoardSymbol = DefaultBoardSymbol();
  const QDomElement board = child(root, "DownBoardSymbol");
  bool outline = false;
  int size = 0, outlineColor = 0, style = 0, color = 0;
  if (!settings_xml::ReadBool(child(board, "OutLine"), &outline)) return rewrite();
  s.DownBoardSymbol.SetOutline(outline);
  if (!whole(board, "Size", &size)) return rewrite();
  s.DownBoardSymbol.SetSize(size);
  if (!whole(board, "OutlineColor", &outlineColor)) return rewrite();
  s.DownBoardSymbol.SetOutlineColor(outlineColor);
  if (!whole(board, "Style", &style)) return rewrite();
  s.DownBoardSymbol.SetStyle(style);
  if (!whole(board, "Color", &color)) return rewrite();
  s.DownBoardSymbol.SetColor(color);
}
