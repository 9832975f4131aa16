#include "platform/earth/KmlTuples.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace earth {

namespace {

bool Space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool Digit(char c) { return c >= '0' && c <= '9'; }

// A number as the tuple grammar has it, blanks around it allowed.
bool Number(std::string_view s, double* v) {
  while (!s.empty() && Space(s.front())) s.remove_prefix(1);
  while (!s.empty() && Space(s.back())) s.remove_suffix(1);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  size_t i = 0;
  if (i < s.size() && s[i] == '-') ++i;
  const auto digits = [&] {
    const size_t from = i;
    while (i < s.size() && Digit(s[i])) ++i;
    return i > from;
  };
  if (!digits()) return false;
  if (i < s.size() && s[i] == '.') {
    ++i;
    if (!digits()) return false;
  }
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    if (!digits()) return false;
  }
  if (i != s.size()) return false;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), *v);
  return r.ec == std::errc() && std::isfinite(*v);
}

struct Group {
  size_t begin, end;
  bool broken;  // white space inside that no comma explains
  int values = 0;
  double x = 0, y = 0;
};

// The values of a group cut at its commas: 2 or 3 numbers, else 0.
int Values(std::string_view g, double* x, double* y) {
  double v[3];
  int count = 0;
  size_t from = 0;
  for (;;) {
    const size_t comma = g.find(',', from);
    const std::string_view field = g.substr(from, comma == std::string_view::npos ? g.npos : comma - from);
    if (count == 3 || !Number(field, &v[count])) return 0;
    ++count;
    if (comma == std::string_view::npos) break;
    from = comma + 1;
  }
  if (count < 2 || std::abs(v[0]) > 180 || std::abs(v[1]) > 90) return 0;
  *x = v[0];
  *y = v[1];
  return count;
}

}  // namespace

KmlTuples ReadKmlTuples(std::string_view s, qsizetype max, bool spans) {
  std::vector<Group> groups;
  const size_t n = s.size();
  size_t i = 0;
  while (i < n) {
    while (i < n && Space(s[i])) ++i;
    if (i >= n) break;
    Group g{i, i, false};
    bool comma = false;
    for (;;) {
      for (; i < n && !Space(s[i]); ++i)
        if (s[i] == ',') comma = true;
      g.end = i;
      size_t next = i;
      while (next < n && Space(s[next])) ++next;
      if (next >= n) break;
      // The next piece belongs to this tuple when a comma stands beside the
      // blank, or when this piece cannot end a tuple (no comma yet, a number
      // cut after its point, sign or exponent mark) or the next cannot
      // start one.
      const char last = s[i - 1], first = s[next];
      double v = 0;
      if (last == ',' || first == ',') {
      } else if ((!comma && Number(s.substr(g.begin, i - g.begin), &v)) || std::strchr(".-+eE", last) ||
                 std::strchr(".eE", first)) {
        g.broken = true;
      } else {
        break;
      }
      i = next;
    }
    groups.push_back(g);
  }
  for (Group& g : groups)
    if (!g.broken) g.values = Values(s.substr(g.begin, g.end - g.begin), &g.x, &g.y);
  KmlTuples out;
  for (const Group& g : groups) {
    if (g.values == 0) {
      ++out.passed;
      continue;
    }
    if (max >= 0 && out.points.size() == max) {
      out.cut = true;
      break;
    }
    out.points.append(QPointF(g.x, g.y));
    if (spans) out.spans.emplace_back(g.begin, g.end);
  }
  return out;
}

}  // namespace earth
