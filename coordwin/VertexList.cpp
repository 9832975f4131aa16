/*
 * Fills a list with numbered vertex rows, marks one of them and writes the rows to a file.
 * AddColumns fixes the layout the rest relies on: number, X, Y, longitude, latitude, with the last
 * four read back as cells 1 to 4. Coordinates live in the list as text, so MarkRow and Lines work
 * from the cells and not from the points first passed in.
 */
#include "coordwin/VertexList.h"

#include <cmath>

#include "coords/CoordinateFile.h"
#include "coords/DegreeText.h"
#include "foundation/VBDialog.h"
#include "platform/ctl/ListView.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Interaction.h"

namespace VertexList {

void AddColumns(ctl::ListView& List, double Width) {
  for (const char* caption : {"序号", "横坐标", "纵坐标", "经度", "纬度"})
    List.ColumnHeaders().Add(QString::fromUtf8(caption), Width);
}

mo::CoordSys GeographicOf(const mo::CoordSys& Layer) {
  // A layer that is not projected gives Nothing, and AddPoints then leaves the longitude and
  // latitude cells unfilled.
  return Layer.IsProjected() ? mo::CoordSys(Layer.AsProjCoordSys().GeoCoordSys()) : mo::CoordSys();
}

void AddPoints(ctl::ListView& List, const std::vector<mo::Point>& Points, const mo::CoordSys& Layer) {
  const mo::CoordSys geographic = GeographicOf(Layer);
  std::vector<double> lon, lat;
  if (!geographic.IsNothing()) {
    lon.reserve(Points.size());
    lat.reserve(Points.size());
    for (const mo::Point& p : Points) {
      // The arrays start as copies of X and Y because the transformation overwrites them in place.
      lon.push_back(p.X());
      lat.push_back(p.Y());
    }
    // One pass for all; a point that cannot be carried comes back as HUGE_VAL.
    mo::TransformXY(Layer, geographic, lon.data(), lat.data(), lon.size());
  }
  ctl::ListItems& items = List.ListItems();
  for (std::size_t i = 0; i < Points.size(); ++i) {
    // Numbering goes on from the rows already there, part rows included: after 3 rows the next is
    // "4".
    const ctl::ListItem row = items.Add(QString::number(items.Count() + 1));
    row.SetSubItems(1, DegreeText::NumberText(Points[i].X()));
    row.SetSubItems(2, DegreeText::NumberText(Points[i].Y()));
    if (!lon.empty() && std::isfinite(lon[i]) && std::isfinite(lat[i]) && lon[i] != HUGE_VAL && lat[i] != HUGE_VAL) {
      row.SetSubItems(3, DegreeText::NumberText(lon[i]));
      row.SetSubItems(4, DegreeText::NumberText(lat[i]));
    }
  }
}

void AddPart(ctl::ListView& List) {
  ctl::ListItems& items = List.ListItems();
  const ctl::ListItem row = items.Add(QString::number(items.Count() + 1));
  // The mark fills all four cells, so Lines meets it whichever pair it reads.
  for (int c = 1; c <= 4; ++c) row.SetSubItems(c, CoordinateFile::PartText);
}

std::optional<mo::Point> MarkRow(ctl::ListView& List, const ctl::ListItem& Row) {
  // A refused row returns before the colours are touched, so the earlier mark stays.
  if (Row.IsNothing() || !vb::IsNumeric(Row.SubItems(1)) || !vb::IsNumeric(Row.SubItems(2))) return std::nullopt;
  ctl::ListItems& items = List.ListItems();
  // The marked row is not remembered, so all rows go back to black first.
  for (int i = 1; i <= items.Count(); ++i) items.Item(i).SetForeColor(Qt::black);
  Row.SetForeColor(Qt::red);
  return mo::Point(vb::Val(Row.SubItems(1)), vb::Val(Row.SubItems(2)));
}

QStringList Lines(const ctl::ListView& List, File Kind) {
  QStringList lines;
  const int n = List.ListItems().Count();
  lines.reserve(n);
  const auto pair = [](const QString& a, const QString& b) {
    // A half-filled pair gives an empty line instead of being left out, so line n still belongs to
    // row n.
    return !a.trimmed().isEmpty() && !b.trimmed().isEmpty() ? a + u',' + b : QString();
  };
  for (int i = 1; i <= n; ++i) {
    const QString x = List.CellText(i, 1), y = List.CellText(i, 2);
    const QString lon = List.CellText(i, 3), lat = List.CellText(i, 4);
    switch (Kind) {
      case File::Geographic: lines << pair(lon, lat); break;
      case File::Projected: lines << pair(x, y); break;
      case File::Csv:
        // The row number is padded to three digits: row 7 gives 116.5,39.9,"007", and row 1234
        // keeps its four. Rows left blank still use up their number.
        lines << (vb::IsNumeric(lon) && vb::IsNumeric(lat)
                      ? lon + u',' + lat + QStringLiteral(",\"%1\"").arg(i, 3, 10, QLatin1Char('0'))
                      : QString());
        break;
    }
  }
  return lines;
}

void Save(const ctl::ListView& List, File Kind) {
  if (List.ListItems().Count() == 0) return;
  static const struct {
    const char* name;
    const char* extension;
  } kFiles[] = {{"地理坐标", "TXT"}, {"投影坐标", "GPS"}, {"CSV文件", "CSV"}};
  // Kind serves as the index, so the table must keep the order of File's values.
  const auto& file = kFiles[static_cast<int>(Kind)];
  // The dialog asks before an existing file is replaced.
  const QString path = myVBDialog().SaveDialog(QString::fromUtf8(file.name), QString::fromUtf8(file.extension),
                                               QString(), QStringLiteral("请选择保存文件的位置"), 0, QString(),
                                               QString());
  if (path.isEmpty()) return;
  if (!CoordinateFile::Write(path, Lines(List, Kind)))
    vb::MsgBox(QStringLiteral("保存失败！"), vb::vbExclamation, QStringLiteral("提示"));
}

}  // namespace VertexList
