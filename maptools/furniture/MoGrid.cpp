/*
 * Draws a labelled grid over a map by hooking its tracking-layer draw. Ini makes the connection,
 * Show and Hide flip a flag and request a refresh, and the draw handler picks a spacing and draws.
 * Colours and font size are read from an XML file during construction and used afresh at each
 * draw; SetParameter changes them, saves them and refreshes. Nothing is drawn until Ini and then
 * Show have run, because Ini clears the shown flag.
 */
#include "maptools/furniture/MoGrid.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cmath>

#include "foundation/VBFile.h"
#include "map/display/SettingsXml.h"
#include "maptools/furniture/frmGridSet.h"
#include "platform/mo/Map.h"
#include "platform/mo/Symbol.h"
#include "platform/vb/App.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/FileModes.h"
#include "platform/vb/Interaction.h"

namespace {

const QString kRoot = QStringLiteral("GridSymbol");

bool ReadWhole(const QDomElement& e, qint64 low, qint64 high, int* out) {
  double v = 0;
  if (!settings_xml::ReadReal(e, &v) || !std::isfinite(v)) return false;
  const double whole = std::nearbyint(v);  // halves to the even neighbour
  // Tested before the cast, because converting a double that does not fit an int is undefined.
  // Both ends are allowed: with a high of 32767, 32767.4 rounds down and passes, while 32767.6
  // rounds to 32768 and fails.
  if (whole < double(low) || whole > double(high)) return false;
  *out = int(whole);
  return true;
}

}  // namespace

MoGrid::MoGrid(QObject* parent) : QObject(parent) {
  frmGridSet::Instance().MoGrid1 = this;
  ReadGridSymbol(SettingsPath());
}

MoGrid::~MoGrid() = default;

QString MoGrid::SettingsPath() { return vb::App::Path() + QStringLiteral("/Model/GridSymbol.XML"); }

void MoGrid::Ini(mo::Map* myMap) {
  // The old connection goes first; otherwise a second Ini would leave the earlier map still
  // calling this grid, or make the same map draw it twice. A null map simply unbinds.
  QObject::disconnect(mDraw);
  mMap = myMap;
  mShown = false;
  if (myMap)
    mDraw = connect(myMap, &mo::Map::AfterTrackingLayerDraw, this,
                    [this](QPainter* dc) { Map1_AfterTrackingLayerDraw(dc); });
}

void MoGrid::Show() {
  if (!mMap) return;
  // Set before Refresh, since the draw handler checks this flag and skips the grid without it.
  mShown = true;
  mMap->Refresh();
}

void MoGrid::Hide() {
  if (!mMap) return;
  mShown = false;
  mMap->Refresh();
}

void MoGrid::ShowSetForm() {
  if (!mMap) return;
  frmGridSet& form = frmGridSet::Instance();
  // Another grid may have taken the shared window since, so it is pointed back at this one before
  // it is filled.
  form.MoGrid1 = this;
  form.Fill(LineColor, TextColor, FontSize);
  form.exec();
}

void MoGrid::SetParameter(int lineColor, int textColor, int fontSize) {
  if (!mMap) return;
  LineColor = lineColor;
  TextColor = textColor;
  FontSize = fontSize;
  WriteGridSymbol(SettingsPath(), LineColor, TextColor, FontSize);
  mMap->Refresh();
}

int MoGrid::FitRangeOf(qint64 denominator) {
  // For 39370 the target is 393.7; 1, 10 and 100 fall short, so the result is 1000. The cap of
  // 1000000000 keeps the result within int, and a zero or negative denominator gives 1.
  qint64 spacing = 1;
  while (double(spacing) < double(denominator) / 100 && spacing < 1000000000) spacing *= 10;
  return int(spacing);
}

int MoGrid::FitRange() const {
  if (!mMap || mMap->WidthTwips() <= 0) return 0;
  // Takes map units as metres: 39.37 inches to a metre, 1440 twips to an inch. An extent 10000
  // wide on a control of 14400 twips (10 inches) gives 39370.
  const double scale = mMap->Extent().Width() * 39.37 / (mMap->WidthTwips() / 1440);
  if (!std::isfinite(scale)) return 0;
  return FitRangeOf(qint64(std::floor(scale)));
}

std::pair<QString, QString> MoGrid::RowLabels(qint64 y) {
  // 3456000 splits into "34" and "56000". A minus sign counts as a character, so -5000 gives "-5"
  // and "000"; up to two characters leave the second part empty.
  const QString text = QString::number(y);
  return {text.left(2), text.mid(2)};
}

void MoGrid::Map1_AfterTrackingLayerDraw(QPainter*) {
  if (!mMap || !mShown || mMap->Layers().Count() < 1) return;
  DrawGrid(FitRange());
}

void MoGrid::DrawGrid(int spacing) {
  if (spacing <= 0) return;
  mo::Map& map = *mMap;
  mo::Symbol line;
  line.SetSymbolType(mo::moLineSymbol);
  line.SetStyle(mo::moSolidLine);
  line.SetSize(1);
  line.SetColor(LineColor);
  mo::TextSymbol text;
  QFont font(QStringLiteral("Arial"));
  // ReadOnce accepts zero and negative sizes, so they are replaced here before they reach the
  // font.
  font.setPointSize(FontSize > 0 ? FontSize : kDefaultFontSize);
  text.SetFont(font);
  text.SetColor(TextColor);
  text.SetVerticalAlignment(mo::moAlignBaseline);
  text.SetHorizontalAlignment(mo::moAlignCenter);

  const mo::Rectangle e = map.Extent();
  const double left = std::nearbyint(e.Left()), right = std::nearbyint(e.Right());
  const double top = std::nearbyint(e.Top()), bottom = std::nearbyint(e.Bottom());
  const auto segment = [&](double x1, double y1, double x2, double y2) {
    map.DrawShape(mo::Line(mo::Points{mo::Point(x1, y1), mo::Point(x2, y2)}), line);
  };
  // The multiples of the spacing in [from, to], both ends included.
  const auto multiples = [spacing](double from, double to, auto each) {
    // Rounding up finds the first multiple inside the range: from 1234 with spacing 1000 starts at
    // 2000, from -1500 at -1000.
    for (double v = std::ceil(from / spacing) * spacing; v <= to; v += spacing) each(qint64(v));
  };
  multiples(left, right, [&](qint64 x) {
    map.DrawText(vb::Str(double(x)), mo::Point(double(x), bottom), text);
    segment(double(x), top, double(x), bottom);
  });
  // This loop changes the alignment of the shared text symbol, so the X labels, which need the
  // centred baseline set above, have to be drawn before it.
  multiples(bottom, top, [&](qint64 y) {
    const auto [above, below] = RowLabels(y);
    text.SetHorizontalAlignment(mo::moAlignLeft);
    text.SetVerticalAlignment(mo::moAlignBottom);
    map.DrawText(above, mo::Point(left, double(y)), text);
    text.SetVerticalAlignment(mo::moAlignTop);
    if (!below.isEmpty()) map.DrawText(below, mo::Point(left, double(y)), text);
    segment(right, double(y), left, double(y));
  });
}

// ---- the settings file ---------------------------------------------------------

void MoGrid::ReadGridSymbol(const QString& path) {
  QString refused;
  if (ReadOnce(path, &refused)) return;
  // Missing, broken or incomplete: the defaults are written and read back;
  // a file that was there is kept beside it, and one not read at all told.
  if (!refused.isEmpty())
    settings_xml::Refuse(QStringLiteral("网格设置文件"), path, refused, QStringLiteral("使用默认设置"));
  else
    settings_xml::SetAside(path);
  // The read-back is what fills the members. If writing or reading fails, the assignments below
  // set the same defaults directly.
  if (WriteGridSymbol(path, kDefaultLineColor, kDefaultTextColor, kDefaultFontSize) && ReadOnce(path)) return;
  LineColor = kDefaultLineColor;
  TextColor = kDefaultTextColor;
  FontSize = kDefaultFontSize;
}

bool MoGrid::ReadOnce(const QString& path, QString* refused) {
  QString why;
  const std::optional<QDomDocument> doc = settings_xml::LoadFile(path, kRoot, &why);
  if (refused) *refused = why;
  if (!doc) return false;
  const QDomElement root = doc->documentElement();
  // Parsed into locals first, so a file with one bad value leaves all three members as they were.
  int line = 0, textColor = 0, size = 0;
  if (!ReadWhole(settings_xml::FindChild(root, QStringLiteral("LineColor")), INT32_MIN, INT32_MAX, &line) ||
      !ReadWhole(settings_xml::FindChild(root, QStringLiteral("TextColor")), INT32_MIN, INT32_MAX, &textColor) ||
      !ReadWhole(settings_xml::FindChild(root, QStringLiteral("FontSize")), -32768, 32767, &size))
    return false;
  LineColor = line;
  TextColor = textColor;
  FontSize = size;
  return true;
}

bool MoGrid::WriteGridSymbol(const QString& path, int lineColor, int textColor, int fontSize) {
  const QString folder = myVBFile().ToPath(path);
  const auto tell = [this](const QString& prompt) {
    // Told once; the grid goes on with the values in memory.
    if (mWriteFailureTold) return;
    mWriteFailureTold = true;
    vb::MsgBox(prompt, vb::vbCritical, QStringLiteral("提示"));
  };
  if (!QDir().mkpath(folder)) {
    tell(QStringLiteral("系统无法创建目录：\n") + folder + QStringLiteral("\n请关闭！"));
    return false;
  }
  QString body;
  QXmlStreamWriter w(&body);
  w.setAutoFormatting(true);
  w.writeStartElement(kRoot);
  settings_xml::AddChild(w, QStringLiteral("LineColor"), QString::number(lineColor));
  settings_xml::AddChild(w, QStringLiteral("TextColor"), QString::number(textColor));
  settings_xml::AddChild(w, QStringLiteral("FontSize"), QString::number(fontSize));
  w.writeEndElement();
  const QByteArray bytes = "<?xml version='1.0' encoding='utf-8'?>\n" + body.toUtf8() + '\n';
  // QSaveFile replaces the target only on commit, so a failed or short write leaves the previous
  // settings file in place.
  QSaveFile file(path);
  if (!vb::FileModes::Open(file) || file.write(bytes) != bytes.size() || !file.commit()) {
    tell(QStringLiteral("无法写入文件：\n") + path);
    return false;
  }
  return true;
}
