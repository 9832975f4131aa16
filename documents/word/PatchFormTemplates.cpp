#include "documents/word/PatchFormTemplates.h"

#include <QDir>
#include <QStringList>
#include <vector>

#include "platform/office/Document.h"

namespace PatchFormTemplates {

QString SurveyCardName() { return QStringLiteral("小班调查卡.docx"); }
QString ApplicationFormName() { return QStringLiteral("林权登记申请表.docx"); }
QString SurveyRegistrationFormName() { return QStringLiteral("林权勘查登记表.docx"); }
QString SurveyCardTextPlace() { return QStringLiteral("小班调查内容"); }
QString ApplicationNumberPlace() { return QStringLiteral("申请编号"); }
double PointSize() { return 7.5; }

namespace {

using office::Status;

// The texts of table 1, cell by cell (row, column from 1).
struct Label {
  int row, column;
  const char* text;
};

office::RunFormat TitleFont() { return office::RunFormat::Font(QStringLiteral("宋体"), 22, 1); }
office::RunFormat BodyFont() { return office::RunFormat::Font(QStringLiteral("宋体"), 12, 0); }

Status Title(office::Document& d, const QString& text) {
  // A new document starts with one empty paragraph: the title goes there.
  d.SetInsertionPoint({0, 0});
  d.SetTypingFormat(TitleFont());
  d.SetAlignment(office::Align::Center);
  return d.TypeText(text);
}

Status Labels(office::Document& d, const std::vector<Label>& labels) {
  const int table = d.TableCount();
  for (const Label& l : labels) {
    if (Status s = d.SelectCell(table, l.row, l.column); !s) return s;
    d.SetTypingFormat(BodyFont());
    if (Status s = d.TypeText(QString::fromUtf8(l.text)); !s) return s;
  }
  return Status::Ok();
}

Status Table(office::Document& d, int rows, int columns, int width, const std::vector<Label>& labels) {
  if (Status s = d.AppendTable(rows, columns, width); !s) return s;
  return Labels(d, labels);
}

// The application's table 1 on the width of the page (8306 twips between
// the margins). Rows lay out their cells each as they need: the boundary
// points of row 9 in three columns wide enough for a numbered point of
// Gauss-Krüger coordinates with the zone number and up to four decimals in
// 六号 type (7.5 points), the identity number of row 2 in a cell that holds
// its 18 digits on one line.
std::vector<std::vector<int>> ApplicationCells() {
  const std::vector<int> pairs = {1100, 1900, 1000, 4306};  // label, value, label, value
  const std::vector<int> triples = {1100, 1900, 1000, 2300, 900, 1106};
  const std::vector<int> points = {1100, 2402, 2402, 2402};
  const std::vector<int> wide = {1100, 7206};
  return {pairs, pairs, pairs, pairs, triples, triples, pairs, pairs, points, wide, wide};
}

// An empty paragraph with a named place at its start.
Status PlaceLine(office::Document& d, const QString& place) {
  if (Status s = d.AppendParagraph(QString(), BodyFont()); !s) return s;
  d.SetInsertionPoint({d.ParagraphCount() - 1, 0});
  return d.AddPlace(place);
}

}  // namespace

Status WriteSurveyCard(const QString& path) {
  office::Document d;
  if (Status s = d.New(); !s) return s;
  if (Status s = Title(d, QStringLiteral("小班调查卡")); !s) return s;
  if (Status s = PlaceLine(d, SurveyCardTextPlace()); !s) return s;
  if (Status s = d.AppendParagraph(QStringLiteral("小班略图及界址点坐标"), BodyFont()); !s) return s;
  if (Status s = Table(d, 1, 3, 3000, {}); !s) return s;
  if (Status s = d.AppendParagraph(QString(), BodyFont()); !s) return s;
  return d.SaveAs(path);
}

Status WriteApplicationForm(const QString& path) {
  office::Document d;
  if (Status s = d.New(); !s) return s;
  if (Status s = Title(d, QStringLiteral("林权登记申请表")); !s) return s;
  if (Status s = PlaceLine(d, ApplicationNumberPlace()); !s) return s;
  static const std::vector<Label> labels = {
      {1, 1, "权利人"},       {1, 3, "法定代表人"},       {2, 1, "通讯地址"},   {2, 3, "身份证号码"},
      {3, 1, "登记类型"},     {3, 3, "申请登记内容"},     {4, 1, "座落"},       {4, 3, "林地所有权权利人"},
      {5, 1, "小地名"},       {5, 3, "林班(嘎查村)"},     {5, 5, "小班"},       {6, 1, "面积"},
      {6, 3, "林种"},         {6, 5, "造林年度"},         {7, 1, "株数"},       {7, 3, "主要树种"},
      {8, 1, "林地使用期"},   {8, 3, "林地使用终止日期"}, {9, 1, "界址点坐标"}, {10, 1, "权利依据及四至略图"},
      {11, 1, "共有权利人"},
  };
  if (Status s = d.AppendTable(ApplicationCells()); !s) return s;
  if (Status s = Labels(d, labels); !s) return s;
  for (int column = 2; column <= 4; ++column)
    if (Status s = d.SetCellFormat(d.TableCount(), 9, column, office::RunFormat{{}, {}, PointSize()}); !s) return s;
  if (Status s = d.AppendParagraph(QStringLiteral("申请人(签章)：                    年    月    日"), BodyFont());
      !s)
    return s;
  return d.SaveAs(path);
}

Status WriteSurveyRegistrationForm(const QString& path) {
  office::Document d;
  if (Status s = d.New(); !s) return s;
  // The writer types the heading lines at the start of the document.
  static const std::vector<Label> labels = {
      {1, 1, "宗地略图"},   {1, 2, "界址点坐标"}, {3, 1, "证明文件名称"}, {4, 1, "证明文件号"}, {5, 1, "林种"},
      {6, 1, "主要树种"},   {7, 1, "株数"},       {8, 1, "起源"},         {9, 1, "备注"},
  };
  if (Status s = Table(d, 9, 3, 3000, labels); !s) return s;
  if (Status s = d.AppendParagraph(QString(), BodyFont()); !s) return s;
  return d.SaveAs(path);
}

Status WriteAll(const QString& folder) {
  QDir().mkpath(folder);
  const QString base = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
  if (Status s = WriteSurveyCard(base + SurveyCardName()); !s) return s;
  if (Status s = WriteApplicationForm(base + ApplicationFormName()); !s) return s;
  return WriteSurveyRegistrationForm(base + SurveyRegistrationFormName());
}

}  // namespace PatchFormTemplates
