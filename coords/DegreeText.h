#pragma once
// Degree text: angles in decimal degrees written and read back with the
// degree sign "°", the apostrophe "'" after the minutes and the double quote
// after the seconds, in three forms:
//   D    116.5°
//   DM   116°30'
//   DMS  116°30'00"
// The writers sign only the degrees; minutes and seconds come from the
// absolute value and never show 60 (a value that rounds up to 60 carries
// into the minutes, and 60 minutes into the degrees). The parsers accept only
// non-negative angles, so -1 is their "not an angle" result.
//
// `MoProjection` gets these members by deriving from this class; it holds no
// state, and any instance will do.

#include <QString>

class DegreeText {
 public:
  // Kinds of a coordinate text, as SiteType gives them.
  enum SiteKind {
    siteNone = -1,       // empty, malformed, negative, out of range, a word
    siteProjected = 0,   // a plain number above 360
    siteDegrees = 1,     // a plain number from 0 to 360
    siteD = 2,           // 116.5°
    siteDM = 3,          // 116°30'
    siteDMS = 4,         // 116°30'20"
  };

  // The value as a number, then the degree sign ("116.5°", "0°").
  QString ToD(double Value) const;
  // Signed whole degrees, then the decimal minutes as a number ("116°15'").
  QString ToDm(double Value) const;
  // Signed whole degrees, whole minutes, seconds rounded to whole seconds
  // with at least two digits ("116°30'00"", "116°0'45"").
  QString ToDms(double Value) const;
  // As ToDms with the seconds written as a number, unrounded.
  QString ToDms2(double Value) const;
  // As ToDms with the seconds formatted by `SecondDecimals`: 0 whole seconds,
  // 1 to 10 that many decimals (always shown), -1 unrounded. Values below -1
  // are taken as -1 and values above 10 as 10.
  QString ToDms3(double Value, int SecondDecimals) const;
  // Every writer gives "" for a value that is not finite.

  // The kind of a coordinate text (a SiteKind value). The number parts must
  // be plain decimal numbers: blanks around, an optional sign, digits with at
  // most one decimal point, an optional exponent. A part carrying a minus
  // sign is negative and refused, "-0" included.
  int SiteType(const QString& Text) const;
  // The text as decimal degrees; -1 for a projected coordinate (kind 0) and
  // for every text that SiteType refuses. The fraction of the degrees counts
  // in the D form and is dropped in the DM and DMS forms.
  double SiteValue(const QString& Text) const;

  // The number conversion of the parsers: true and the value in `Value` when
  // `Text` is a plain decimal number as described at SiteType; `Negative`
  // tells whether it carried a minus sign. Also used by the coordinate-file
  // readers that test fields for numbers.
  static bool NumberValue(const QString& Text, double& Value, bool* Negative = nullptr);
  // General number text of a double: at most 15 significant digits, no
  // trailing zeros, "." as the decimal point, exponent form below 0.0001 and
  // from 1E+15 up.
  static QString NumberText(double Value);

  // The three marks.
  static constexpr char16_t DegreeSign = u'\u00B0';
  static constexpr char16_t MinuteMark = u'\'';
  static constexpr char16_t SecondMark = u'"';

 private:
  // SiteType and SiteValue in one pass.
  int Classify(const QString& Text, double* Value) const;
  // The DMS writers: the seconds are formatted by `SecondDecimals` (-1 for
  // unrounded, -2 for ToDms's two-digit whole seconds).
  QString WriteDms(double Value, int SecondDecimals) const;
};
