/*
 * Writes the term of use into contracts (frmCheckRong7) and one archive field or the group into
 * households (frmCheckRong13). In both windows Form_Load prepares the editors, loadInfo fills the
 * list with the 编号 as row tag, and a click on a row copies its values into the editors.
 * Command4_Click lets RowsToWrite run a check of the input and hand back the rows, writes them
 * with BatchWrite::SetEach, and changes the cells only if that succeeded. The helpers at the top
 * are shared by the two windows.
 */
#include "checks/frmCheckRongTerms.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionComboBox>

#include "checks/BatchWrite.h"
#include "checks/ShowLoaded.h"
#include "data/ProjectCombos.h"
#include "data/UserContext.h"
#include "data/VBDbOper.h"
#include "foundation/SingleWindow.h"
#include "foundation/VBNormal.h"
#include "platform/ctl/DTPicker.h"
#include "platform/ctl/ListView.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Interaction.h"
#include "registry/FieldCheck.h"
#include "registry/frmHTXX.h"

namespace {

// Each window class gets a static pointer of its own from the template. It turns null when the
// window is destroyed, and ShowOne then creates a new one.
template <class W>
QPointer<W>& TheWindow() {
  static QPointer<W> w;
  return w;
}

// The one window of its kind, loaded afresh when it was closed.
template <class W>
W* ShowOne(QWidget* owner) {
  return ShowLoaded(
      TheWindow<W>(), owner, [owner] { return new W(owner); }, [](W*) {}, [](W* w) { w->Form_Load(); });
}

// The focus is set after the message box has been closed, so that the user lands in the field to
// be corrected. A null focus is allowed.
void Tell(const QString& text, QWidget* focus) {
  vb::MsgBox(text, vb::vbInformation, QStringLiteral("提示"));
  if (focus) focus->setFocus();
}

// A date picker's date from a cell; a cell that is no date leaves it.
void PickCell(ctl::DTPicker* picker, const QString& cell) {
  const QVariant d = myVBNormal().NullDate(cell);
  if (d.isValid() && !vb::IsNull(d)) picker->SetValue(d);
}

QLabel* Caption(const QString& text, QWidget* parent) { return new QLabel(text, parent); }

// Keeps a text box or an editable combo box wide enough to show `longest`
// whole in its font, the box's frame and a combo box's button included.
void WideEnoughFor(QWidget* editor, const QString& longest) {
  // Collects the width that is not available for text: frame, cursor room and, for a combo box,
  // its button.
  int chrome = 4 + 2 * editor->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, editor);
  if (auto* combo = qobject_cast<QComboBox*>(editor)) {
    QStyleOptionComboBox opt;
    opt.initFrom(combo);
    opt.editable = combo->isEditable();
    // The style is asked how much of a trial width of 400 is left for the edit field; the height
    // does not matter to the result. If 370 remain, chrome is 4 + 400 - 370 = 34. A longest text
    // of 40 pixels then gives a minimum width of 40 + 34 + 6 = 80.
    opt.rect = QRect(0, 0, 400, combo->sizeHint().height());
    const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo);
    chrome = 4 + opt.rect.width() - field.width();
  }
  if (auto* line = qobject_cast<QLineEdit*>(editor)) {
    const QMargins m = line->textMargins();
    chrome += m.left() + m.right();
  }
  editor->setMinimumWidth(editor->fontMetrics().horizontalAdvance(longest) + chrome + 6);
}

}  // namespace

// ---- contract terms -----------------------------------------------------------

frmCheckRong7::frmCheckRong7(QWidget* parent)
    : CheckListWindow(parent, QStringLiteral("frmCheckRong7"), QStringLiteral("批量设置=>使用期限"),
                      {QStringLiteral("合同字号"), QStringLiteral("苏木镇"), QStringLiteral("嘎查村"),
                       QStringLiteral("林地权属"), QStringLiteral("林木权属"), QStringLiteral("合同形式"),
                       QStringLiteral("联户"), QStringLiteral("单位或个人"), QStringLiteral("使用起期"),
                       QStringLiteral("使用期"), QStringLiteral("使用止期")},
                      10185, 7590) {
  DTPicker1 = new ctl::DTPicker(this);
  // Without the check box the picker is meant to hold a date at all times, so Command4_Click uses
  // it without asking whether one is set. Today is only the first value: Form_Load does not set it
  // again.
  DTPicker1->SetCheckBox(false);
  DTPicker1->SetValue(QDate::currentDate());
  Combo1 = new QComboBox(this);
  Combo1->setEditable(true);
  WideEnoughFor(Combo1, QStringLiteral("9999"));
  LayStrip({Caption(QStringLiteral("使用起期："), this), DTPicker1, Caption(QStringLiteral("使用期："), this), Combo1});
  connect(ListView1, &ctl::ListView::ItemClick, this, &frmCheckRong7::ListView1_ItemClick);
}

frmCheckRong7* frmCheckRong7::Instance() { return TheWindow<frmCheckRong7>(); }
frmCheckRong7* frmCheckRong7::ShowFor(QWidget* owner) { return ShowOne<frmCheckRong7>(owner); }

void frmCheckRong7::Form_Load() {
  Reset();
  Combo1->clear();
  ComboAddList(Combo1, QStringLiteral("合同"), QStringLiteral("使用期"));
  // The list offers the terms already in use, but none is preselected. An empty term fails the
  // check in Command4_Click, so a term has to be entered on purpose.
  Combo1->setEditText(QString());
}

// Only contracts in the state 申请 are listed, which keeps the others out of reach of the batch. If
// the query fails, the list is left empty.
void frmCheckRong7::loadInfo() {
  ado::Recordset rs;
  const bool read = myDbProject().Query(QStringLiteral("select distinct * from 视图_合同 where 状态='申请'"), rs, true);
  ListView1->ListItems().Clear();
  if (read) myVBNormal().SetListViewValue3(*ListView1, rs, QStringLiteral("编号"));
}

// Returns an empty text when the end is no valid date; Command4_Click takes that as a refusal. The
// format has to stay yyyy-MM-dd, because the text is read back as an ISO date for the write.
QString frmCheckRong7::EndOfTerm(const QDate& start, int years) {
  const QDate end = frmHTXX::AddTerm(start, years);
  return end.isValid() ? end.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

void frmCheckRong7::Command4_Click() {
  // Both are set by the check below and used after it: years by the row comparison, both by the
  // write and the cells.
  int years = 0;
  QString end;
  const QList<ctl::ListItem> checked = RowsToWrite([&] {
    // No statement runs with a term that is no whole number of years.
    bool ok = false;
    // Surrounding blanks are ignored: " 30 " gives 30 and "0" is accepted, while "", "2.5" and
    // "-1" are refused.
    years = Combo1->currentText().trimmed().toInt(&ok);
    if (!ok || years < 0) {
      Tell(QStringLiteral("使用期必须是整数！"), Combo1);
      return false;
    }
    // The end is worked out before any record is touched, so a term that runs out of the date
    // range stops the whole run and not just part of it.
    end = EndOfTerm(DTPicker1->Date(), years);
    if (end.isEmpty()) {
      Tell(QStringLiteral("使用止期超出了日期的范围！"), Combo1);
      return false;
    }
    return true;
  }, [&](const ctl::ListItem& item) {
    // A row counts as different when it already shows another term or start; empty cells do not
    // count. With 30 in the editor, a cell "50" gives true. 使用止期 is not compared, as it follows
    // from the other two.
    const QString term = List->Cell(item, QStringLiteral("使用期"));
    const QString from = List->Cell(item, QStringLiteral("使用起期"));
    return (!term.isEmpty() && term != QString::number(years)) ||
           (!from.isEmpty() && from != DTPicker1->Date().toString(QStringLiteral("yyyy-MM-dd")));
  }, QStringLiteral("使用期限"));
  if (checked.isEmpty()) return;
  Command4->setEnabled(false);
  const QString start = DTPicker1->Date().toString(QStringLiteral("yyyy-MM-dd"));
  QStringList ids;
  for (const ctl::ListItem& item : checked) ids << item.Tag().toString();
  // The three columns are written together so that the end keeps matching start and term. The
  // values must stand in the order of the field names.
  if (BatchWrite::SetEach(QStringLiteral("合同"),
                          {QStringLiteral("使用期"), QStringLiteral("使用起期"), QStringLiteral("使用止期")},
                          {years, DTPicker1->Date(), QDate::fromString(end, Qt::ISODate)}, QStringLiteral("编号"),
                          ids))
    for (const ctl::ListItem& item : checked) {
      // The cell gets the parsed number and not the typed text, so "030" is shown as "30" and
      // compares equal the next time.
      List->SetCell(item, QStringLiteral("使用期"), QString::number(years));
      List->SetCell(item, QStringLiteral("使用起期"), start);
      List->SetCell(item, QStringLiteral("使用止期"), end);
    }
  Command4->setEnabled(true);
}

void frmCheckRong7::ListView1_ItemClick(const ctl::ListItem& item) {
  Combo1->setEditText(List->Cell(item, QStringLiteral("使用期")));
  PickCell(DTPicker1, List->Cell(item, QStringLiteral("使用起期")));
}

// ---- archive fields of households --------------------------------------------------

std::function<void(QWidget*, const QString&)>& frmCheckRong13::HouseholdEditor() {
  static std::function<void(QWidget*, const QString&)> open;
  return open;
}

frmCheckRong13::frmCheckRong13(QWidget* parent)
    : CheckListWindow(parent, QStringLiteral("frmCheckRong13"), QStringLiteral("产权档案"),
                      {QStringLiteral("苏木镇"), QStringLiteral("嘎查村"), QStringLiteral("组社"),
                       QStringLiteral("单位或个人"), QStringLiteral("身份证编号"), QStringLiteral("文件编号"),
                       QStringLiteral("文件页数"), QStringLiteral("文件日期")},
                      12120, 7455) {
  Option1 = new QRadioButton(QStringLiteral("编号:"), this);
  Option2 = new QRadioButton(QStringLiteral("页数:"), this);
  Option3 = new QRadioButton(QStringLiteral("日期:"), this);
  Option4 = new QRadioButton(QStringLiteral("组社:"), this);
  // The group makes the four choices exclusive; the chosen one decides which single field
  // Command4_Click writes.
  auto* group = new QButtonGroup(this);
  for (QRadioButton* o : {Option1, Option2, Option3, Option4}) group->addButton(o);
  Text1 = new QLineEdit(this);
  Text2 = new QLineEdit(this);
  DTPicker1 = new ctl::DTPicker(this);
  // Unlike in frmCheckRong7, this picker may stand without a date, as a household's 文件日期 may be
  // missing.
  DTPicker1->SetCheckBox(true);
  Combo1 = new QComboBox(this);
  Combo1->setEditable(true);
  // Each tag is at once the column of 林户 and the heading in the list. Command4_Click uses it for
  // the check, the write and the cells, so the three must agree.
  Text1->setProperty("tag", QStringLiteral("文件编号"));
  Text2->setProperty("tag", QStringLiteral("文件页数"));
  DTPicker1->setProperty("tag", QStringLiteral("文件日期"));
  Combo1->setProperty("tag", QStringLiteral("组社"));
  WideEnoughFor(Text1, QStringLiteral("0000000000"));
  WideEnoughFor(Text2, QStringLiteral("00000"));
  WideEnoughFor(Combo1, QStringLiteral("第十二村民组"));
  // The status line on a line of its own leaves the editors the width.
  LayStrip({Option1, Text1, Option2, Text2, Option3, DTPicker1, Option4, Combo1}, true);
  connect(ListView1, &ctl::ListView::ItemClick, this, &frmCheckRong13::ListView1_ItemClick);
  connect(ListView1, &ctl::ListView::DblClick, this, &frmCheckRong13::ListView1_DblClick);
}

frmCheckRong13* frmCheckRong13::Instance() { return TheWindow<frmCheckRong13>(); }
frmCheckRong13* frmCheckRong13::ShowFor(QWidget* owner) { return ShowOne<frmCheckRong13>(owner); }

void frmCheckRong13::Form_Load() {
  Reset();
  Text1->clear();
  Text2->clear();
  // An invalid value leaves the picker without a date, so that none is written until the user
  // picks one.
  DTPicker1->SetValue(QVariant());
  Option4->setChecked(true);
  ComboAddList2(Combo1, QStringLiteral("林户"), QStringLiteral("组社"), true);
  Combo1->setEditText(QString());
}

void frmCheckRong13::loadInfo() {
  Label2->setText(QStringLiteral("提示: 正在加载..."));
  // Lets the loading text be painted before the query holds up the event loop.
  QApplication::processEvents();
  ado::Recordset rs;
  // Restricts the list to the user's own area by the beginning of the township number: a unit code
  // 15 gives the pattern 15%, which takes in each township number starting with 15. The code is
  // passed as a parameter and is not part of the SQL text.
  const bool read = myDbProject().Query(
      QStringLiteral("select 苏木镇,嘎查村,单位或个人,组社,身份证编号,文件编号,文件页数,文件日期,编号 from 视图_林户 "
                     "where 苏木镇编号 like ? order by 苏木镇,嘎查村,单位或个人,文件编号"),
      {myUnitCode() + QLatin1Char('%')}, rs, true);
  ListView1->ListItems().Clear();
  if (read) myVBNormal().SetListViewValue3(*ListView1, rs, QStringLiteral("编号"));
  Label2->setText(read ? QStringLiteral("提示: 加载完毕[共") + QString::number(ListView1->ListItems().Count()) +
                             QStringLiteral("条]！")
                       : QStringLiteral("提示: 加载失败！"));
}

void frmCheckRong13::Command4_Click() {
  // Combo1 is the fallback, used for Option4 and also if no option were checked.
  QWidget* editor = Option1->isChecked()   ? static_cast<QWidget*>(Text1)
                    : Option2->isChecked() ? static_cast<QWidget*>(Text2)
                    : Option3->isChecked() ? static_cast<QWidget*>(DTPicker1)
                                           : static_cast<QWidget*>(Combo1);
  const QString field = editor->property("tag").toString();
  QString text;
  QVariant value;
  // Only the check is passed here; unlike in frmCheckRong7, no comparison with the values in the
  // rows goes with it.
  const QList<ctl::ListItem> checked = RowsToWrite([&] {
    if (editor == Text1 || editor == Text2) {
      text = static_cast<QLineEdit*>(editor)->text();
      // Catches empty and non-numeric input first, with a message that names the field; the check
      // against the column follows.
      if (!vb::IsNumeric(text)) {
        Tell(editor == Text1 ? QStringLiteral("请填写文件编号！") : QStringLiteral("请填写文件页数！"), editor);
        return false;
      }
      // A whole number within the column's range.
      const FieldCheck::Refusal r = FieldCheck::TableRefusal(myDbProject(), QStringLiteral("林户"), {field}, {text});
      if (!r.IsEmpty()) {
        Tell(r.text, editor);
        return false;
      }
      // The C locale keeps the reading of the number independent of the system's regional
      // settings.
      value = QLocale::c().toDouble(text.trimmed());
    } else if (editor == DTPicker1) {
      // Value is tested before Date is used, since the picker can be without a date.
      if (!DTPicker1->Value().isValid()) {
        Tell(QStringLiteral("请选择文件日期！"), DTPicker1);
        return false;
      }
      value = DTPicker1->Date();
      text = vb::CStr(DTPicker1->Date());
    } else {
      // The group is taken as typed, whether or not it is in the list; an empty text passes as
      // well.
      text = Combo1->currentText();
      value = text;
    }
    return true;
  });
  if (checked.isEmpty()) return;
  Command4->setEnabled(false);
  QStringList ids;
  for (const ctl::ListItem& item : checked) ids << item.Tag().toString();
  // The database receives value in its proper type, while the cells receive text.
  if (BatchWrite::SetEach(QStringLiteral("林户"), {field}, {value}, QStringLiteral("编号"), ids))
    for (const ctl::ListItem& item : checked) List->SetCell(item, field, text);
  Command4->setEnabled(true);
}

void frmCheckRong13::ListView1_ItemClick(const ctl::ListItem& item) {
  myVBNormal().ComboSetText(Combo1, List->Cell(item, QStringLiteral("组社")));
  Text1->setText(List->Cell(item, QStringLiteral("文件编号")));
  Text2->setText(List->Cell(item, QStringLiteral("文件页数")));
  // The result of NullDate goes in without the test made in PickCell: a row without a date is
  // meant to clear this picker, not to leave the date of the row clicked before.
  DTPicker1->SetValue(myVBNormal().NullDate(List->Cell(item, QStringLiteral("文件日期"))));
}

void frmCheckRong13::ListView1_DblClick() {
  const ctl::ListItem item = ListView1->SelectedItem();
  // The test for an assigned editor is needed because calling an empty std::function throws.
  if (item.IsNothing() || !HouseholdEditor()) return;
  // The editor opens on the parent window where there is one, otherwise on this window, and gets
  // the household's 编号 from the tag.
  HouseholdEditor()(parentWidget() ? parentWidget() : this, item.Tag().toString());
}
