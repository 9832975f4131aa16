#pragma once
// The vertex lists of the map windows that list the points of one feature
// (columns 序号, 横坐标, 纵坐标, 经度, 纬度; a row "Part" in every column
// between parts) and the three files saved from them: geographic (TXT) and
// projected (GPS) coordinate files, and a CSV file of longitude, latitude
// and row number.

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "platform/mo/CoordSys.h"
#include "platform/mo/Point.h"

namespace ctl {
class ListItem;
class ListView;
}  // namespace ctl

namespace VertexList {

enum class File { Geographic, Projected, Csv };

// Adds the five columns to an empty list.
void AddColumns(ctl::ListView& List, double Width);

// The geographic system that longitudes and latitudes are given in for a
// layer of system `Layer`: the one beneath it when it is projected, else
// nothing.
mo::CoordSys GeographicOf(const mo::CoordSys& Layer);

// Appends a point row per point, numbered on from the list's last row: X
// and Y in general number text and, when `Layer` is projected, longitude
// and latitude in the system beneath it (empty where a point cannot be
// carried there, and for other systems).
void AddPoints(ctl::ListView& List, const std::vector<mo::Point>& Points, const mo::CoordSys& Layer);
// Appends a part row: "Part" in all four columns.
void AddPart(ctl::ListView& List);

// A click on a row: a point row turns red, every other row black, and its
// X and Y are the point to highlight on the map. Nothing for a part row.
std::optional<mo::Point> MarkRow(ctl::ListView& List, const ctl::ListItem& Row);

// One line per row of the list, in list order. Geographic and projected:
// the two texts joined by "," when both are not blank, "Part,Part" for a
// part row, else an empty line. CSV: longitude, latitude and the row's
// position formatted "000" in double quotes when both are numbers, else an
// empty line.
QStringList Lines(const ctl::ListView& List, File Kind);

// Asks for the file of `Kind` ("地理坐标" TXT, "投影坐标" GPS, "CSV文件" CSV)
// and writes the list's lines there as a coordinate file; nothing for an
// empty list or a cancelled dialog. A failed write is said so.
void Save(const ctl::ListView& List, File Kind);

}  // namespace VertexList
