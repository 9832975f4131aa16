#include "documents/registers/ArchiveTemplates.h"

#include <QDir>
#include <QStringList>

#include "platform/office/Document.h"
#include "platform/vb/App.h"

using office::Align;
using office::Document;
using office::RunFormat;
using office::Status;

namespace ArchiveTemplates {

namespace {

QString S(const char16_t* s) { return QString::fromUtf16(s); }

// A paragraph "caption" with a named place at its end.
Status CaptionLine(Document& d, const QString& caption, const char16_t* place,
                   const RunFormat& format = RunFormat::Font(QStringLiteral("宋体"), 14)) {
  if (Status s = d.AppendParagraph(caption, format); !s) return s;
  return d.AddPlace(S(place));
}

Status Blank(Document& d, int count) {
  for (int i = 0; i < count; ++i)
    if (Status s = d.AppendParagraph(QString()); !s) return s;
  return Status::Ok();
}

// Types `texts` into row `row` of table 1, one cell each.
Status RowTexts(Document& d, int row, const QStringList& texts) {
  for (int c = 0; c < texts.size(); ++c) {
    if (Status s = d.SelectCell(1, row, c + 1); !s) return s;
    if (Status s = d.TypeText(texts[c]); !s) return s;
  }
  return Status::Ok();
}

// The catalogue: title, the level and the year, then the table of files
// (heading row and one empty row; the export appends the rest).
Status WriteCatalogue(const QString& path) {
  Document d;
  if (Status s = d.New(); !s) return s;
  if (Status s = Blank(d, 3); !s) return s;
  if (Status s = d.AppendParagraph(QStringLiteral("归档文件目录"), RunFormat::Font(QStringLiteral("黑体"), 26, 1),
                                   Align::Center);
      !s)
    return s;
  if (Status s = Blank(d, 2); !s) return s;
  if (Status s = CaptionLine(d, QStringLiteral("单　　位："), PlaceLevel); !s) return s;
  if (Status s = CaptionLine(d, QStringLiteral("年　　度："), PlaceYear); !s) return s;
  if (Status s = Blank(d, 1); !s) return s;
  if (Status s = d.AppendTable(2, 7, 1300); !s) return s;
  if (Status s = RowTexts(d, 1, {QStringLiteral("件号"), QStringLiteral("责任者"), QStringLiteral("文号"),
                                 QStringLiteral("题名"), QStringLiteral("日期"), QStringLiteral("页数"),
                                 QStringLiteral("备注")});
      !s)
    return s;
  return d.SaveAs(path);
}

// The archive copy: the filing stamp (archive number, year, file number)
// in row 1 of table 1 with its captions below, the title led by the county,
// the household's region, group and name, the issuing government and date.
Status WriteArchive(const QString& path) {
  Document d;
  if (Status s = d.New(); !s) return s;
  if (Status s = d.AppendTable(2, 3, 1500); !s) return s;
  if (Status s = RowTexts(d, 2, {QStringLiteral("档案编号"), QStringLiteral("年度"), QStringLiteral("件号")}); !s)
    return s;
  if (Status s = Blank(d, 2); !s) return s;
  const RunFormat title = RunFormat::Font(QStringLiteral("黑体"), 22, 1);
  if (Status s = d.AppendParagraph(QStringLiteral("林权证明文件档案"), title, Align::Center); !s) return s;
  d.SetInsertionPoint({d.ParagraphCount() - 1, 0});
  if (Status s = d.AddPlace(S(PlaceCounty)); !s) return s;
  if (Status s = Blank(d, 5); !s) return s;
  if (Status s = CaptionLine(d, QStringLiteral("苏木乡镇："), PlaceTownship); !s) return s;
  if (Status s = CaptionLine(d, QStringLiteral("嘎 查 村："), PlaceVillage); !s) return s;
  if (Status s = CaptionLine(d, QStringLiteral("组　　社："), PlaceGroup); !s) return s;
  if (Status s = CaptionLine(d, QStringLiteral("单位或个人："), PlaceHolder); !s) return s;
  if (Status s = Blank(d, 2); !s) return s;
  if (Status s = CaptionLine(d, QStringLiteral("发证机关："), PlaceGovernment); !s) return s;
  if (Status s = CaptionLine(d, QStringLiteral("发证日期："), PlaceDate); !s) return s;
  return d.SaveAs(path);
}

}  // namespace

QString Folder() { return vb::App::Path() + QStringLiteral("/Model/Table/"); }

Status Write(const QString& folder) {
  if (!QDir().mkpath(folder)) return Status::Fail(office::ErrFile, QStringLiteral("无法创建文件夹 %1").arg(folder));
  const QString dir = QDir(folder).absolutePath() + QLatin1Char('/');
  if (Status s = WriteCatalogue(dir + S(CatalogueFile)); !s) return s;
  return WriteArchive(dir + S(ArchiveFile));
}

}  // namespace ArchiveTemplates
