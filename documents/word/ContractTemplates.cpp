/*
 * Builds the Word templates of the two contract forms, each with or without a continuation table
 * for further patches. Build lays a document down from top to bottom with Line, Title, Table and
 * PageBreak, which append at the end, so the order of its calls is the order of the printed text.
 * Line also sets the named places, at offsets counted in the fixed wording; whoever changes a
 * sentence that carries places must count them again. A failed step's Status ends the build at
 * once and goes up to the caller, so Write saves only a document that was built to its end.
 */
#include "documents/word/ContractTemplates.h"

#include <QDir>
#include <algorithm>
#include <utility>
#include <vector>

#include "platform/office/Document.h"

using office::Align;
using office::Document;
using office::RunFormat;
using office::Status;

namespace ContractTemplates {

namespace {

constexpr int kEnd = -1;  // a place at the end of its line

const RunFormat& Body() {
  static const RunFormat f = RunFormat::Font(QStringLiteral("宋体"), 12);
  return f;
}

// Appends a line of body text with places at character offsets (kEnd: the
// line's end).
Status Line(Document& d, const QString& text, std::vector<std::pair<int, QString>> places = {},
            const RunFormat& format = Body(), Align align = Align::Left) {
  if (Status s = d.AppendParagraph(text, format, align); !s) return s;
  const int para = d.ParagraphCount() - 1;
  // A place is set at the insertion point, so the point is moved before each one. Offsets count
  // characters of the text as it was appended, without anything that is filled in later.
  for (auto& [offset, name] : places) {
    d.SetInsertionPoint({para, offset == kEnd ? d.ParagraphLength(para) : offset});
    if (Status s = d.AddPlace(name); !s) return s;
  }
  return Status::Ok();
}

Status Title(Document& d, const QString& text) {
  return Line(d, text, {}, RunFormat::Font(QStringLiteral("黑体"), 22, 1), Align::Center);
}

Status PageBreak(Document& d) {
  if (Status s = d.AppendParagraph(QString()); !s) return s;
  return d.InsertPageBreak();
}

// A table of `rows` rows whose first rows carry `headings`.
Status Table(Document& d, int rows, const std::vector<QStringList>& headings, int width) {
  // The first heading row fixes the number of columns (2 without headings), so no later heading
  // row may be longer. Table cells count from 1 and `headings` from 0: headings[2][0] goes to row
  // 3, column 1.
  if (Status s = d.AppendTable(rows, int(headings.empty() ? 2 : headings.front().size()), width); !s) return s;
  const int table = d.TableCount();
  for (int r = 0; r < int(headings.size()); ++r)
    for (int c = 0; c < headings[r].size(); ++c) {
      // An empty text leaves its cell untouched, and a heading row given as {} skips its table row
      // altogether.
      if (headings[r][c].isEmpty()) continue;
      if (Status s = d.SelectCell(table, r + 1, c + 1); !s) return s;
      d.SetTypingFormat(Body());
      if (Status s = d.TypeText(headings[r][c]); !s) return s;
    }
  // The headings were typed inside the table; the insertion point goes back to the end of the
  // document.
  d.SetInsertionPoint(d.PositionAt(d.StoryLength()));
  return Status::Ok();
}

// Two rows: the second carries the unit under 面积 and the directions under 四至. A table with these
// headings therefore has two rows fewer for patches than it was made with.
const std::vector<QStringList>& PatchHeadings() {
  static const std::vector<QStringList> h = {
      {QStringLiteral("序号"), QStringLiteral("小地名"), QStringLiteral("小班号"), QStringLiteral("面积"),
       QStringLiteral("四至"), QStringLiteral("树种组成")},
      {QString(), QString(), QString(), QStringLiteral("(亩)"), QStringLiteral("(东、南、西、北)"), QString()}};
  return h;
}

// The penalty clause: the amount 10 characters into the line.
QString PenaltyText(const QString& number) { return number + QStringLiteral("、违约责任:违约金元，由违约方支付给守约方。"); }

// Both forms share one skeleton. The penalty amount stands in the supplementary terms for Other
// and in clause 五 for Household, and the opposite spot only refers to it, so Place::Penalty occurs
// exactly once in each template.
Status Build(Document& d, Form form, bool continuation) {
  const bool other = form == Form::Other;
  const QString name = other ? QStringLiteral("林地其它方式承包合同") : QStringLiteral("林地家庭承包合同");
  // Supplementary terms and the parties' signatures (lines 1 to 36).
  if (Status s = Title(d, name + QStringLiteral("书")); !s) return s;
  if (Status s = Line(d, QStringLiteral("(补充条款及签章)"), {}, Body(), Align::Center); !s) return s;
  // In "一、违约责任:违约金元" the characters 0 to 9 end with 金, so offset 10 puts the amount before 元. The
  // clause number must stay one character long; "五" below relies on the same offset.
  if (Status s = other ? Line(d, PenaltyText(QStringLiteral("一")), {{10, Place::Penalty}})
                       : Line(d, QStringLiteral("一、违约责任:见合同正文第五条。"));
      !s)
    return s;
  if (Status s = Line(d, QStringLiteral("二、其它事项:")); !s) return s;
  if (Status s = Line(d, QStringLiteral("甲乙双方约定的其它事项如下:")); !s) return s;
  if (Status s = Line(d, QStringLiteral("1."), {{kEnd, Place::Other1}}); !s) return s;
  if (Status s = Line(d, QStringLiteral("2."), {{kEnd, Place::Other2}}); !s) return s;
  if (Status s = Line(d, QStringLiteral("3."), {{kEnd, Place::Other3}}); !s) return s;
  if (Status s = Line(d, QStringLiteral("三、本合同一式三份，甲乙双方各执一份，嘎查村存档一份，自双方签章之日起生效。")); !s)
    return s;
  // Row 1 names the signing parties and row 3 their dates; rows 2 and 4 stay blank.
  if (Status s = Table(d, 4,
                       {{QStringLiteral("发包方(甲方)法定代表人(签章):"), QStringLiteral("承包方(乙方)(签章):")},
                        {},
                        {QStringLiteral("签订日期:"), QStringLiteral("签订日期:")}},
                       4500);
      !s)
    return s;
  if (Status s = PageBreak(d); !s) return s;

  // The contract (from line 37).
  if (Status s = Line(d, QString(), {{0, Place::NumberLine}}, Body(), Align::Right); !s) return s;
  if (Status s = Title(d, name); !s) return s;
  if (Status s = Line(d, QString(), {{0, Place::IssuerLine}}); !s) return s;
  if (Status s = Line(d, QString(), {{0, Place::HolderLine}}); !s) return s;
  if (Status s = Line(d, QStringLiteral("根据《中华人民共和国农村土地承包法》、《中华人民共和国森林法》及有关法律法规的规定，"
                                        "甲乙双方本着平等、自愿、有偿的原则，经协商一致，订立本合同。"));
      !s)
    return s;
  if (Status s = Line(d, QStringLiteral("一、承包林地的位置、面积、四至和树种组成:")); !s) return s;
  // Nine rows less the two heading rows leave room for seven patches.
  if (Status s = Table(d, 9, PatchHeadings(), 1500); !s) return s;
  if (Status s = Line(d, QStringLiteral("二、承包期限")); !s) return s;
  if (Status s = Line(d, QString(), {{0, Place::TermLine}}); !s) return s;
  for (const char* text : {"三、发包方的权利和义务:",
                           "1.维护承包方的林地承包经营权，不得非法变更、解除承包合同;",
                           "2.尊重承包方的生产经营自主权，不得干涉承包方依法进行正常的生产经营活动;",
                           "3.依照承包合同约定为承包方提供生产、技术、信息等服务;",
                           "4.监督承包方依照承包合同约定的用途合理利用和保护林地。",
                           "四、承包方的权利和义务:",
                           "1.依法享有承包林地使用、收益和林木所有的权利，有权自主组织生产经营和处置产品;",
                           "2.承包经营权可以依法采取转包、出租、互换、转让或者其他方式流转;",
                           "3.维持林地的林业用途，不得用于非林建设;",
                           "4.依法保护和合理利用林地，不得给林地造成永久性损害;",
                           "5.做好森林防火和林业有害生物防治工作。"})
    if (Status s = Line(d, QString::fromUtf8(text)); !s) return s;
  if (Status s = other ? Line(d, QStringLiteral("五、违约责任:见补充条款第一条。"))
                       : Line(d, PenaltyText(QStringLiteral("五")), {{10, Place::Penalty}});
      !s)
    return s;
  if (other) {
    if (Status s = Line(d, QStringLiteral("六、承包费用及支付方式:")); !s) return s;
    // The gaps are found by counting: 承包价格(元/亩): fills 0 to 9, so the price goes to 10, before the
    // comma; the second colon is character 18, so the total goes to 19; the third is 27, so the
    // mark goes to 28, before 种.
    if (Status s = Line(d, QStringLiteral("承包价格(元/亩):，承包总额(元):，承包费支付方式:种。"),
                        {{10, Place::Price}, {19, Place::Total}, {28, Place::PaymentMark}});
        !s)
      return s;
    if (Status s = Line(d, QStringLiteral("支付方式:1.现金支付;2.实物支付。")); !s) return s;
    if (Status s = Line(d, QStringLiteral("1.现金支付，支付时间:"), {{kEnd, Place::CashTime}}); !s) return s;
    // The colon after 名称 is character 13 and the one after 数量 is 16, which gives 14 and 17.
    if (Status s = Line(d, QStringLiteral("2.实物支付，支付实物名称:数量:。"),
                        {{14, Place::GoodsName}, {17, Place::GoodsQuantity}});
        !s)
      return s;
    if (Status s = Line(d, QStringLiteral("支付时间:前付清。"), {{5, Place::GoodsTime}}); !s) return s;
  }
  // The payment clause 六 exists only for Other, so the closing clause moves on to 七 there.
  if (Status s = Line(d, (other ? QStringLiteral("七") : QStringLiteral("六")) +
                             QStringLiteral("、本合同未尽事宜，由甲乙双方协商解决；协商不成的，可依法申请调解、仲裁或者向人民法院起诉。"));
      !s)
    return s;

  if (continuation) {
    if (Status s = PageBreak(d); !s) return s;
    if (Status s = Line(d, QStringLiteral("附表:承包林地续表"), {}, RunFormat::Font(QStringLiteral("黑体"), 14, 1),
                        Align::Center);
        !s)
      return s;
    // Two heading rows and a single blank row for patches.
    if (Status s = Table(d, 3, PatchHeadings(), 1500); !s) return s;
  }
  return Status::Ok();
}

}  // namespace

QString FileName(Form form, bool continuation) {
  return (form == Form::Household ? QStringLiteral("家庭承包合同") : QStringLiteral("其它承包合同")) +
         (continuation ? QString() : QStringLiteral("_")) + QStringLiteral(".docx");
}

QStringList FileNames() {
  QStringList out;
  for (Form form : {Form::Household, Form::Other})
    for (bool continuation : {true, false}) out << FileName(form, continuation);
  return out;
}

Status Write(Form form, bool continuation, const QString& path) {
  Document d;
  if (Status s = d.New(); !s) return s;
  if (Status s = Build(d, form, continuation); !s) return s;
  return d.SaveAs(path);
}

Status WriteAll(const QString& folder) {
  if (!QDir().mkpath(folder)) return Status::Fail(office::ErrFile, QStringLiteral("无法建立文件夹 %1").arg(folder));
  // Stops at the first template that fails; those written before it stay in the folder.
  for (Form form : {Form::Household, Form::Other})
    for (bool continuation : {true, false})
      if (Status s = Write(form, continuation, folder + QLatin1Char('/') + FileName(form, continuation)); !s) return s;
  return Status::Ok();
}

}  // namespace ContractTemplates
