/*
 * Converts angles between decimal degrees and texts with degree, minute and second marks. The
 * writers split the absolute value with Decompose, format the smallest unit, and carry into the
 * larger ones when rounding shows 60. Reading goes through Classify, which finds the kind of a
 * text and, on request, its value; SiteType and SiteValue are two views of it. The writers put a
 * minus before negative angles, but Classify refuses it, so a caller that accepts signed angles
 * must take the sign off first.
 */
#include "coords/DegreeText.h"

#include <cmath>

#include "foundation/VBString.h"
#include "platform/vb/Conversion.h"

namespace {

// The parts of an angle as the writers build them: whole degrees of the
// absolute value (the sign is kept apart, so that -0.5 keeps its minus),
// whole minutes and the remaining seconds.
struct Dms {
  bool negative = false;
  double degrees = 0;
  double minutes = 0;
  double seconds = 0;
  // Kept beside the minutes and seconds so that ToDm can write the minutes with their decimals.
  double fraction = 0;  // of the absolute value
};

// For -12.515625 the fraction is 0.515625, which is 30.9375 minutes: negative is true, with 12
// degrees, 30 minutes and 56.25 seconds. The value must be finite; the callers test that.
Dms Decompose(double value) {
  Dms r;
  const double a = std::fabs(value);
  r.negative = value < 0;
  r.degrees = std::floor(a);
  r.fraction = a - r.degrees;
  r.minutes = std::floor(r.fraction * 60);
  r.seconds = (r.fraction * 60 - r.minutes) * 60;
  return r;
}

// The sign comes from the flag, as whole degrees of 0 could not carry it: -0.5 starts with "-0".
QString DegreesText(const Dms& p) {
  return (p.negative ? QStringLiteral("-") : QString()) + DegreeText::NumberText(p.degrees);
}

// A formatted minutes or seconds text that shows 60 or more (rounding took it
// there) is carried into the next larger unit.
bool ShowsSixty(const QString& text) {
  // The text is judged, not the number, because it is the formatting that can turn 59.64 into
  // "60".
  bool ok = false;
  const double v = text.toDouble(&ok);
  return ok && v >= 60;
}

}  // namespace

QString DegreeText::NumberText(double Value) {
  if (Value == 0) return QStringLiteral("0");  // also for -0
  return vb::CStr(QVariant(Value));
}

bool DegreeText::NumberValue(const QString& Text, double& Value, bool* Negative) {
  // Blanks around, a sign, digits with at most one point, an exponent.
  qsizetype i = 0, n = Text.size();
  while (i < n && Text[i] == u' ') ++i;
  while (n > i && Text[n - 1] == u' ') --n;
  if (i == n) return false;
  const qsizetype start = i;
  bool minus = false;
  // The minus is noted from the text, since a parsed "-0" compares equal to 0 and would hide it.
  if (Text[i] == u'+' || Text[i] == u'-') minus = Text[i++] == u'-';
  auto isDigit = [&](qsizetype k) { return k < n && Text[k] >= u'0' && Text[k] <= u'9'; };
  // Counts digits on both sides of the point together, so "5." and ".5" pass while "." alone
  // fails.
  int digits = 0;
  while (isDigit(i)) ++i, ++digits;
  if (i < n && Text[i] == u'.') {
    ++i;
    while (isDigit(i)) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < n && (Text[i] == u'e' || Text[i] == u'E')) {
    ++i;
    if (i < n && (Text[i] == u'+' || Text[i] == u'-')) ++i;
    // An exponent needs at least one digit, so "1e" is refused.
    if (!isDigit(i)) return false;
    while (isDigit(i)) ++i;
  }
  if (i != n) return false;
  bool ok = false;
  const double v = Text.mid(start, n - start).toDouble(&ok);  // C locale
  if (!ok || !std::isfinite(v)) return false;
  // Set only after every check, so a refused text leaves the caller's variable as it was.
  Value = v;
  if (Negative) *Negative = minus;
  return true;
}

QString DegreeText::ToD(double Value) const {
  if (!std::isfinite(Value)) return QString();
  return NumberText(Value) + DegreeSign;
}

QString DegreeText::ToDm(double Value) const {
  if (!std::isfinite(Value)) return QString();
  Dms p = Decompose(Value);
  QString minutes = NumberText(p.fraction * 60);
  if (ShowsSixty(minutes)) {
    // Degrees are held without their sign, so adding 1 moves a negative angle away from zero, as
    // it should: -12 degrees with minutes shown as 60 becomes -13 degrees 0 minutes.
    p.degrees += 1;
    minutes = QStringLiteral("0");
  }
  return DegreesText(p) + DegreeSign + minutes + MinuteMark;
}

QString DegreeText::ToDms(double Value) const { return WriteDms(Value, -2); }

QString DegreeText::ToDms2(double Value) const { return WriteDms(Value, -1); }

QString DegreeText::ToDms3(double Value, int SecondDecimals) const {
  // The lower bound of -1 (unrounded seconds) keeps callers from reaching -2, the two-digit whole
  // seconds of ToDms.
  return WriteDms(Value, qBound(-1, SecondDecimals, 10));
}

QString DegreeText::WriteDms(double Value, int SecondDecimals) const {
  if (!std::isfinite(Value)) return QString();
  Dms p = Decompose(Value);
  QString pattern;  // empty: the seconds as a number, unrounded
  if (SecondDecimals == -2)
    pattern = QStringLiteral("00");
  else if (SecondDecimals == 0)
    pattern = QStringLiteral("0");
  else if (SecondDecimals > 0)
    pattern = QStringLiteral("0.") + myVBString().ChrMore(u'0', SecondDecimals);
  auto secondsText = [&](double s) {
    return pattern.isEmpty() ? NumberText(s) : vb::Format(QVariant(s), pattern);
  };
  // Seconds are formatted before anything is joined, since a carry may change the minutes and
  // degrees. With ToDms, 12.9999 gives 59 minutes and 59.64 seconds; these show as "60", so the
  // result is 13 degrees, 0 minutes and "00" seconds.
  QString seconds = secondsText(p.seconds);
  if (ShowsSixty(seconds)) {
    // Zero goes through the same pattern, so the text keeps its width and decimals.
    seconds = secondsText(0);
    p.minutes += 1;
  }
  if (p.minutes >= 60) {
    p.minutes -= 60;
    p.degrees += 1;
  }
  return DegreesText(p) + DegreeSign + NumberText(p.minutes) + MinuteMark + seconds + SecondMark;
}

int DegreeText::SiteType(const QString& Text) const { return Classify(Text, nullptr); }

double DegreeText::SiteValue(const QString& Text) const {
  // -1 cannot be a real result, as Classify accepts no negative angle; it stands for projected
  // numbers and unreadable texts.
  double value = -1;
  const int kind = Classify(Text, &value);
  return kind >= siteDegrees ? value : -1;
}

int DegreeText::Classify(const QString& t, double* Value) const {
  // A number part of an angle: numeric and not negative (a minus sign, even
  // on a zero, is a negative angle that the writers made).
  auto part = [](const QString& text, double& v) {
    bool negative = false;
    return NumberValue(text, v, &negative) && !negative;
  };
  const qsizetype degreeCount = t.count(DegreeSign);
  const qsizetype minuteCount = t.count(MinuteMark);
  const qsizetype secondCount = t.count(SecondMark);
  const qsizetype iDeg = t.indexOf(DegreeSign);
  const qsizetype iMin = t.indexOf(MinuteMark);
  const qsizetype iSec = t.indexOf(SecondMark);
  double d = 0, m = 0, s = 0;

  // The finest mark present selects the form, and each form then demands its own marks once and in
  // order.
  if (secondCount > 0) {
    if (degreeCount != 1 || minuteCount != 1 || secondCount != 1) return siteNone;
    if (!(iDeg < iMin && iMin < iSec)) return siteNone;
    if (!part(t.left(iDeg), d) || !part(t.mid(iDeg + 1, iMin - iDeg - 1), m) ||
        !part(t.mid(iMin + 1, iSec - iMin - 1), s))
      return siteNone;
    if (d > 360 || m >= 60 || s >= 60) return siteNone;
    // 30 degrees, 30 minutes and 36 seconds give 30 + 0.5 + 0.01 = 30.51.
    if (Value) *Value = std::floor(d) + m / 60 + s / 3600;
    return siteDMS;
  }
  if (minuteCount == 0 && degreeCount == 0) {
    bool negative = false;
    if (!NumberValue(t, d, &negative) || negative) return siteNone;
    // Exactly 360 is still decimal degrees; anything above is a projected coordinate, for which
    // Value is not set.
    if (d > 360) return siteProjected;
    if (Value) *Value = d;
    return siteDegrees;
  }
  if (minuteCount == 0) {
    // The degree sign must be the last character, so even a blank after it makes the text
    // siteNone.
    if (degreeCount != 1 || iDeg != t.size() - 1) return siteNone;
    if (!part(t.left(iDeg), d) || d > 360) return siteNone;
    if (Value) *Value = d;
    return siteD;
  }
  if (minuteCount != 1 || degreeCount != 1 || iDeg > iMin) return siteNone;
  if (!part(t.left(iDeg), d) || !part(t.mid(iDeg + 1, iMin - iDeg - 1), m)) return siteNone;
  if (d > 360 || m >= 60) return siteNone;
  if (Value) *Value = std::floor(d) + m / 60;
  return siteDM;
}
