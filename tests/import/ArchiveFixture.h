#pragma once
// Archive workbooks made in code for the import tests: patch rows (one per
// vertex, the attributes on the row whose 坐标序号 is 1) and co-owner rows,
// written as sheets with the template's headings.

#include <QString>
#include <QStringList>
#include <map>
#include <vector>

#include "import/ArchiveWorkbook.h"
#include "platform/office/Workbook.h"

namespace testing_support {

// One patch of the sheet: its 编号, vertices and the attributes of its first
// row by heading.
struct ArchivePatch {
  QString key;
  std::vector<std::pair<double, double>> vertices;
  std::map<QString, QString> attributes;
  bool firstRow = true;  // the first vertex row carries 坐标序号 1
};

// A unit square of patch `key` at (x, y) with the given attributes over the
// village 红山镇/红村 unless they say otherwise.
inline ArchivePatch Square(const QString& key, double x, double y,
                           std::map<QString, QString> attributes = {}) {
  ArchivePatch p;
  p.key = key;
  p.vertices = {{x, y}, {x, y + 10}, {x + 10, y + 10}, {x + 10, y}};
  p.attributes = {{QStringLiteral("苏木镇"), QStringLiteral("红山镇")},
                  {QStringLiteral("嘎查村"), QStringLiteral("红村")},
                  {QStringLiteral("户主姓名"), QStringLiteral("户") + key},
                  {QStringLiteral("面积"), QStringLiteral("1.5")}};
  for (auto& [k, v] : attributes) p.attributes[k] = v;
  return p;
}

// The patch sheet "图斑信息" (and, with co-owner rows, "共有权利人") of the
// patches, in a new workbook.
inline void FillArchive(office::Workbook& book, const std::vector<ArchivePatch>& patches,
                        const std::vector<QStringList>& coOwners = {}) {
  book.New();
  book.RenameSheet(1, QStringLiteral("图斑信息"));
  office::Sheet* sheet = book.SheetAt(1);
  const QStringList& h = ArchiveWorkbook::PatchHeadings();
  for (int c = 0; c < h.size(); ++c) sheet->SetText(1, c + 1, h.at(c));
  int row = 1;
  for (const ArchivePatch& p : patches) {
    for (std::size_t i = 0; i < p.vertices.size(); ++i) {
      ++row;
      sheet->SetText(row, 1, p.key);
      sheet->SetNumber(row, 2, double(i + (p.firstRow ? 1 : 2)));
      sheet->SetNumber(row, 3, p.vertices[i].first);
      sheet->SetNumber(row, 4, p.vertices[i].second);
      if (i == 0 && p.firstRow)
        for (const auto& [k, v] : p.attributes) sheet->SetText(row, int(h.indexOf(k)) + 1, v);
    }
  }
  if (coOwners.empty()) return;
  book.AddSheet(QStringLiteral("共有权利人"));
  office::Sheet* co = book.SheetAt(2);
  const QStringList& ch = ArchiveWorkbook::CoOwnerHeadings();
  for (int c = 0; c < ch.size(); ++c) co->SetText(1, c + 1, ch.at(c));
  for (std::size_t r = 0; r < coOwners.size(); ++r)
    for (int c = 0; c < coOwners[r].size(); ++c) co->SetText(int(r) + 2, c + 1, coOwners[r].at(c));
}

}  // namespace testing_support
