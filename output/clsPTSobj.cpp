/*
 * Turns a ratio scale and a map unit into a paper size, checks it against the printable area, asks
 * the user and prints one page. PrintNow first rejects missing settings, then works in inches
 * throughout, and PagePlacement converts the result to device pixels for PrintMapPage. The checks
 * and the question show their own messages and leave *error alone; it is only handed on to
 * PrintMapPage.
 */
#include "output/clsPTSobj.h"

#include <cmath>

#include "output/clsPrintDialog.h"
#include "platform/mo/Map.h"
#include "platform/vb/App.h"
#include "platform/vb/Interaction.h"
#include "platform/vb/Printer.h"

namespace {

const QString kBreak = QStringLiteral("\r\n");

// Rounded to a whole number, halves to the even one.
int RoundEven(double v) { return static_cast<int>(std::nearbyint(v)); }

QString Size(double v) { return QString::number(v, 'f', 2); }

// The word of the map unit in the confirmation.
QString UnitWord(const QString& units) {
  if (units == QStringLiteral("Feet")) return QStringLiteral("英尺");
  if (units == QStringLiteral("Decimal Degrees")) return QStringLiteral("度");
  // PrintNow has already refused units InchesPerUnit does not know, so in its question this stands
  // for Meters.
  return QStringLiteral("米");
}

QString PaperMessage(bool width, double paper, int ratio, double map) {
  return QStringLiteral("您给的比例尺太大，已经超出了打印纸的范围.") + kBreak + kBreak +
         QStringLiteral("您的打印机支持 ") + Size(paper) +
         (width ? QStringLiteral(" inches 宽,") : QStringLiteral(" inches 高（长）,")) + kBreak +
         QStringLiteral("但是您给的比例尺是 1:") + QString::number(ratio) +
         (width ? QStringLiteral(" 使此图的宽度为 ") : QStringLiteral(" 使此图的高（长）度为 ")) +
         Size(map) + QStringLiteral(" inches.");
}

}  // namespace

double clsPTSobj::InchesPerUnit(const QString& units) {
  if (units == QStringLiteral("Feet")) return 12;
  if (units == QStringLiteral("Meters")) return 39.37;
  if (units == QStringLiteral("Decimal Degrees")) return 4322893.46;
  return 0;
}

// With an area of 8 × 11 inches, a map of 6 × 9 and 2.4 twips per pixel (600 pixels per inch), the
// margins are 1 inch each: left 600, top 600, width 3600, height 5400.
QRectF clsPTSobj::PagePlacement(double W, double H, double tx, double ty, double w, double h) {
  return QRectF((W - w) / 2 * 1440 / tx, (H - h) / 2 * 1440 / ty, w * 1440 / tx, h * 1440 / ty);
}

bool clsPTSobj::PrintNow(QString* error) {
  const double f = InchesPerUnit(MapUnits);
  if (f == 0) {
    vb::MsgBox(QStringLiteral("Map units property not correctly set.") + kBreak +
               QStringLiteral("Set it as a string, FEET, METERS, or DD."));
    return false;
  }
  if (!myMap) {
    vb::MsgBox(QStringLiteral("Please set mymap property before using") + kBreak +
               QStringLiteral("the PrintNow method."));
    return false;
  }
  if (RatioScale == 0 && OneInchToUnits == 0) {
    vb::MsgBox(QStringLiteral("Please set the RatioScale or OneInchToScale property") + kBreak +
               QStringLiteral("before using the PrintNow method."));
    return false;
  }
  // A RatioScale already set wins over OneInchToUnits. Otherwise 100 feet to the inch gives 100 ×
  // 12 = 1200, and the field keeps that value after the call.
  if (RatioScale == 0) RatioScale = RoundEven(OneInchToUnits * f);
  // A scale of no size or a negative one would print nothing sensible.
  if (RatioScale <= 0) {
    vb::MsgBox(QStringLiteral("比例尺必须大于0."), vb::vbExclamation, vb::App::EXEName());
    return false;
  }

  vb::PrinterObject& printer = vb::Printer();
  // Inches must be set before the printable size is read, as W and H are compared with map sizes
  // in inches.
  printer.SetScaleMode(vb::vbInches);
  const double tx = printer.TwipsPerPixelX();
  const double ty = printer.TwipsPerPixelY();
  const double W = printer.ScaleWidth();
  const double H = printer.ScaleHeight();

  const mo::Rectangle extent = myMap->Extent();
  // An extent 5000 metres wide at 1:50000 takes 39.37 × 5000 / 50000 = 3.937 inches.
  const double w = f * extent.Width() / RatioScale;
  const double h = f * extent.Height() / RatioScale;
  // Recomputed from the ratio so that the question below states the scale really printed, after
  // any rounding.
  OneInchToUnits = RatioScale / f;

  const QString title = vb::App::EXEName();
  if (w > W || h > H) {
    // When both sides are too large, only the width is reported.
    vb::MsgBox(w > W ? PaperMessage(true, W, RatioScale, w) : PaperMessage(false, H, RatioScale, h),
               vb::vbExclamation | vb::vbOKOnly, title);
    return false;
  }
  const QString question =
      QStringLiteral("你想继续吗？") + kBreak + QStringLiteral("纸张: ") + kBreak + Size(W) +
      QStringLiteral(" inches 宽") + kBreak + Size(H) + QStringLiteral(" inches 高") + kBreak +
      kBreak + QStringLiteral("将要打印的图形: ") + kBreak + Size(w) + QStringLiteral(" inches 宽") +
      kBreak + Size(h) + QStringLiteral(" inches 高") + kBreak + kBreak +
      QStringLiteral("当前比例尺：") + kBreak + QStringLiteral("1:") + QString::number(RatioScale) +
      kBreak + kBreak + QStringLiteral("SCALE TO MAP UNITS") + kBreak + QStringLiteral("一 inch 等于 ") +
      Size(OneInchToUnits) + UnitWord(MapUnits);
  if (vb::MsgBox(question, vb::vbYesNo, title) != vb::vbYes) return false;

  return PrintMapPage(*myMap, OutputFile, PagePlacement(W, H, tx, ty, w, h), error);
}
