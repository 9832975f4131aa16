#pragma once
// The coordinate tuples of a KML coordinates text, read the same way by the
// globe's reader and the coordinate reader. A tuple is two or three numbers
// (longitude, latitude, altitude) separated by commas, blanks around a
// comma allowed; tuples are separated by white space. Anything else is
// passed over and counted, never read as a point somewhere else:
// - pieces that white space cut out of one tuple (a blank inside a number:
//   "116.4 5,39.9,0", "116.45,39. 9,0") are passed over as one: a piece
//   that is a lone number, or one that ends or the next begins where no
//   number can (after a point, a sign or an exponent mark), belongs to the
//   next;
// - a number is digits with an optional sign, decimal part and exponent;
//   a longitude outside -180..180 or a latitude outside -90..90 is passed
//   over.

#include <QPointF>
#include <QVector>
#include <string_view>
#include <utility>
#include <vector>

namespace earth {

struct KmlTuples {
  QVector<QPointF> points;  // x longitude, y latitude, in text order
  // With spans asked for: where each point's tuple stands in the text.
  std::vector<std::pair<size_t, size_t>> spans;
  int passed = 0;    // tuples passed over
  bool cut = false;  // more than `max` points: the reading stopped there
};

// The tuples of `text` (UTF-8); at most `max` points when max >= 0.
KmlTuples ReadKmlTuples(std::string_view text, qsizetype max = -1, bool spans = false);

}  // namespace earth
