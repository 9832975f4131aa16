#pragma once
// The recommended-minimum sentence (RMC) of NMEA 0183 as the GPS receivers
// take it: the fields of the last sentence, the values derived from them, and
// the line splitter that hands complete lines from the blocks a serial port
// delivers.
//
// A sentence is taken when its address is "$" + a two-letter talker + "RMC"
// ($GPRMC, $GNRMC, $GLRMC, $GARMC, $GBRMC, $BDRMC …) and its checksum (the
// XOR of the characters between "$" and "*", two hex digits) is present and
// right; any other line is dropped. Fields that are empty or not numbers
// leave what an earlier sentence stored. A void fix (status other than "A")
// stores its status, time and date but no position; so does a sentence whose
// position lies off the earth (minutes of 60 or more, a latitude above 90 or
// a longitude above 180 degrees), which is no fix. A sentence whose time
// (hhmmss, with a fraction) or date (ddmmyy) is no time of day or no day of
// the calendar is invalid: it is counted and nothing of it is kept.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace nmea {

// The n-th field (from 1) of text cut at sep; empty when there is none.
QString FieldAt(const QString& text, int n, QChar sep);
// Whether text is a plain decimal number (digits with at most one point).
bool IsNumber(const QString& text);
// ddmm.mmmm or dddmm.mmmm as decimal degrees; 0 for another form.
double DM2DD(const QString& text);
// The checksum that a sentence body (the text between "$" and "*") must carry.
QString ChecksumOf(const QString& body);
// Whether line (without its line end) is an RMC sentence with a right
// checksum.
bool IsRmcSentence(const QString& line);

class RmcFields {
 public:
  // Takes an RMC sentence (its line end removed); false, with nothing
  // changed, for any other line and for an invalid sentence.
  bool Parse(const QString& line);
  // The RMC sentences with a right checksum refused for their time or date.
  int InvalidSentences() const { return mInvalid; }

  QString Sentence() const { return mSentence; }
  QString Status() const { return mStatus; }
  QString CheckSum() const { return mCheckSum; }
  QString MagDeviation() const { return mMagDeviation; }
  QString MagneticVariation() const { return mMagVar; }
  QString TrackMadeGood() const { return mTrack; }
  QString LatHemis() const { return mLatHemis; }
  QString LonHemis() const { return mLonHemis; }
  // Decimal degrees, negative in the southern or western hemisphere; "0"
  // before the first position.
  QString Latitude() const;
  QString Longitude() const;
  double LatitudeValue() const;
  double LongitudeValue() const;
  // Knots, the leading number of the speed field; "0" when none.
  QString Speed() const;
  // The time of day eight hours ahead of UTC, hh:mm:ss; "" without a time.
  QString UTC() const;
  // The date of that time as yy-mm-dd (the next day once the eight hours
  // pass midnight); "" without a date.
  QString UTDate() const;
  // Whether a position has been stored and the last sentence is a valid
  // fix (status "A", its position on the earth).
  bool Valid() const { return mHasPosition && mFix; }
  bool HasPosition() const { return mHasPosition; }

 private:
  QString mSentence, mTime, mStatus, mLat, mLatHemis, mLon, mLonHemis, mSpeed, mTrack, mDate,
      mMagVar, mMagDeviation, mCheckSum;
  bool mHasPosition = false;
  bool mFix = false;  // the last sentence is a valid fix
  int mInvalid = 0;
};

// Cuts the blocks read from a port into lines ended by a line feed; the text
// after the last line feed waits for the next block. A line that grows
// beyond kMaxLine characters without an end (noise, a wrong rate) is dropped.
class LineBuffer {
 public:
  static constexpr int kMaxLine = 1024;
  // The complete lines of what has arrived so far, without CR/LF.
  QStringList Add(const QByteArray& block);
  QByteArray Pending() const { return mPending; }
  void Clear() { mPending.clear(); }

 private:
  QByteArray mPending;
};

}  // namespace nmea
