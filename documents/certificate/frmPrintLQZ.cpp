/*
 * Previews and prints the six pages of one certificate, with the rows of 林权证本 as the record of
 * progress that RefreshButtons reads to set the buttons. ShowFor creates the window, sets SelectID
 * and then runs Form_Load, which resumes, releases or creates the booklet's rows. Command2_Click
 * prints and confirms a page and falls back on Command8_Click when that fails; Command6_Click
 * voids the booklet and starts another. Whether Text1 is enabled is state that the methods share:
 * disabled means its serial number is in use, and both Command2_Click and MayClose decide by it.
 */
#include "documents/certificate/frmPrintLQZ.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QVariantList>

#include "data/VBDbOper.h"
#include "documents/certificate/VBPrint.h"
#include "documents/pictures/MoAddFeatures.h"
#include "foundation/VBApi.h"
#include "foundation/VBNormal.h"
#include "platform/ctl/PictureBox.h"
#include "platform/mo/Map.h"
#include "platform/vb/Interaction.h"
#include "platform/vb/Screen.h"

namespace {

// These texts are stored in 状态 and compared for equality, so changing one cuts off the rows
// already written. Rows marked 作废 are kept, and Command2_Click still finds spent serial numbers
// through them.
const QString kNotPrinted = QStringLiteral("未打印");
const QString kPrinted = QStringLiteral("已打印");
const QString kSkipped = QStringLiteral("不打印");
const QString kVoid = QStringLiteral("作废");

QPointer<frmPrintLQZ>& TheWindow() {
  // The QPointer turns null when the window is destroyed, so Existing() then gives null and
  // ShowFor builds a new window.
  static QPointer<frmPrintLQZ> window;
  return window;
}

// Twips of the window's controls as pixels.
int Px(double twips) { return static_cast<int>(twips / vb::Screen::TwipsPerPixelX() + 0.5); }

// The first value of a one-column query; an invalid QVariant when none.
QVariant Scalar(const QString& sql, const QVariantList& params) {
  ado::Recordset rs;
  // A failed query and an empty result look alike to the caller: Exists gives false, and a count
  // taken with toInt() gives 0.
  if (!myDbProject().Query(sql, params, rs, true) || rs.Eof()) return QVariant();
  return rs.Fields(0).Value();
}

bool Exists(const QString& sql, const QVariantList& params) { return Scalar(sql, params).isValid(); }

bool Run(const QString& sql, const QVariantList& params) {
  return myDbProject().Query(sql, params, true);
}

// The serial box's text as a value: an empty box is the empty text, which
// matches an emptied serial number but not a missing one.
QVariant Serial(const QLineEdit* box) {
  const QString text = box->text();
  return text.isNull() ? QVariant(QStringLiteral("")) : QVariant(text);
}

}  // namespace

frmPrintLQZ* frmPrintLQZ::Existing() { return TheWindow(); }

frmPrintLQZ* frmPrintLQZ::ShowFor(QWidget* owner, const QString& id, const MapWindowLink& link) {
  QPointer<frmPrintLQZ>& window = TheWindow();
  // One certificate for the window's whole life: another one loads anew.
  if (window && window->SelectID != id) {
    // Deleted at once, not by deleteLater: the pointer is null on return, which is what makes the
    // next test build a window for the new certificate.
    delete window.data();
  }
  if (!window) {
    window = new frmPrintLQZ(owner);
    window->mLink = link;
    window->SelectID = id;
    // Needs SelectID, which each of its queries is bound to; the constructor cannot run it because
    // the id is set only afterwards.
    window->Form_Load();
  }
  window->show();
  window->raise();
  window->activateWindow();
  return window;
}

frmPrintLQZ::frmPrintLQZ(QWidget* parent) : QWidget(parent, Qt::Window) {
  // Closing destroys the window, so the next ShowFor reads the booklet from the database again.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("林权证打印预览"));
  // At 15 twips to a pixel this gives 920 by 600 pixels.
  resize(Px(13800), Px(9000));

  // The button row, at the design's twips positions.
  auto button = [this](const char* caption, double left, double width = 1200) {
    auto* b = new QPushButton(QString::fromUtf8(caption), this);
    b->setGeometry(Px(left), 0, Px(width), Px(375));
    return b;
  };
  Command4 = button("首  页", 0);
  Command1 = button("上一页", 1200);
  Command3 = button("下一页", 2400);
  Command5 = button("尾  页", 3600);
  Label26 = new QLabel(QStringLiteral("第1页(共6页)"), this);
  Label26->setStyleSheet(QStringLiteral("color: red"));
  Label26->setGeometry(Px(4890), Px(60), Px(1170), Px(300));
  Label25 = new QLabel(QStringLiteral("印刷编号："), this);
  Label25->setGeometry(Px(6060), Px(60), Px(900), Px(300));
  Text1 = new QLineEdit(this);
  Text1->setGeometry(Px(6960), 0, Px(1950), Px(375));
  Command2 = button("打印", 8910);
  Command8 = button("重新打印", 10110);
  Command6 = button("作废/换证", 11310);
  Command7 = button("返回", 12510);
  Command8->setEnabled(false);
  Command6->setEnabled(false);

  Picture2 = new ctl::PictureBox(this);
  Picture2->SetBackColor(0xFFFFFF);

  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
  connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
  connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
  connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
  connect(Command8, &QPushButton::clicked, this, [this] { Command8_Click(); });
  connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
  connect(Command7, &QPushButton::clicked, this, [this] { Command7_Click(); });

  BuildPages();
}

frmPrintLQZ::~frmPrintLQZ() = default;

// ---- loading ---------------------------------------------------------------------

void frmPrintLQZ::InsertPageRows(int patchCount) {
  // Pages 1 and 6 are always to be printed and page 5 never; pages 2, 3 and 4 open at 2, 4 and 6
  // patches. With 3 patches, pages 1, 2 and 6 start as 未打印 and pages 3, 4 and 5 as 不打印. Form_Load
  // repeats these limits for existing rows, so the two must change together.
  const QString states[6] = {kNotPrinted,
                             patchCount >= 2 ? kNotPrinted : kSkipped,
                             patchCount >= 4 ? kNotPrinted : kSkipped,
                             patchCount >= 6 ? kNotPrinted : kSkipped,
                             kSkipped,
                             kNotPrinted};
  for (int page = 1; page <= 6; ++page)
    Run(QStringLiteral("insert into 林权证本 (编号,林权证编号,页号,状态) values (?,?,?,?)"),
        {myVBApi().SoleID(), SelectID, page, states[page - 1]});
}

void frmPrintLQZ::ResetButtons() {
  Text1->setEnabled(true);
  Command2->setEnabled(true);
  Command2->setText(QStringLiteral("打印"));
  Command6->setEnabled(false);
  Command8->setEnabled(false);
}

void frmPrintLQZ::Form_Load() {
  CurrentPage = 1;
  PatchCount = Scalar(QStringLiteral("select count(*) from 图斑 inner join 林户图斑 on "
                                     "图斑.编号=林户图斑.图斑编号 where 林户图斑.林权证编号=?"),
                      {SelectID})
                   .toInt();

  ado::Recordset booklet;
  myDbProject().Query(QStringLiteral("select 印刷编号 from 林权证本 where 林权证编号=? and "
                                     "状态<>? order by 页号"),
                      {SelectID, kVoid}, booklet, true);
  bool openPages = true;
  // Voided rows are left out of the query, so a certificate whose booklets are all void also gets
  // six new rows here.
  if (booklet.Eof()) {
    InsertPageRows(PatchCount);
    openPages = false;  // fresh rows follow the patch count already
  } else {
    // The lowest page's row speaks for the booklet: Command2_Click writes the serial number to all
    // its rows that are not void.
    const QString serial = myVBNormal().FieldValue(booklet.Fields(0));
    const bool inProgress =
        !serial.isEmpty() &&
        Exists(QStringLiteral("select 编号 from 林权证本 where 印刷编号=? and 林权证编号=? and 状态=?"),
               {serial, SelectID, kPrinted});
    // At least one page is on paper under this number, so the box is locked to it and the booklet
    // may be voided.
    if (inProgress) {
      Text1->setText(serial);
      Text1->setEnabled(false);
      Command6->setEnabled(true);
      RefreshButtons();
    } else {
      // A number under which no page was printed is released, so that another can be typed.
      if (!serial.isEmpty()) {
        Run(QStringLiteral("update 林权证本 set 印刷编号='' where 印刷编号=? and 林权证编号=? and 状态<>?"),
            {serial, SelectID, kVoid});
        Command6->setEnabled(false);
      }
      Text1->clear();
      ResetButtons();
    }
  }

  // Pages that the patches call for now; never narrowed back.
  if (openPages) {
    const struct {
      int page;
      bool wanted;
    } pages[] = {{2, PatchCount > 1}, {3, PatchCount > 3}, {4, PatchCount > 5}};
    for (const auto& p : pages) {
      if (!p.wanted) continue;
      // Text1 must be settled by now, as its text picks the rows: the bound number, or the empty
      // text after clear(). Only a page still marked 不打印 is found, so a printed page keeps its
      // state.
      const QVariant row = Scalar(
          QStringLiteral("select 编号 from 林权证本 where 林权证编号=? and 印刷编号=? and 页号=? and 状态=?"),
          {SelectID, Serial(Text1), p.page, kSkipped});
      if (row.isValid())
        Run(QStringLiteral("update 林权证本 set 状态=? where 编号=?"), {kNotPrinted, row});
    }
  }

  FillCertificateHeader();
  RefreshButtons();
}

// ---- pages and buttons -------------------------------------------------------------

void frmPrintLQZ::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  const int top = Command4->height();
  // The preview takes what the button row leaves, and at least one pixel of height when the window
  // is lower than that row.
  Picture2->setGeometry(0, top, width(), std::max(1, height() - top));
  ShowPage();
}

void frmPrintLQZ::ShowPage() {
  // Has to come before GetImage, which copies the page as it is at that moment; later changes to
  // the page box would not show in the preview.
  if (CurrentPage == 6) ExportPatchPictures();
  VBPrint().GetImage(Picture1[CurrentPage - 1], Picture2);
}

void frmPrintLQZ::Navigate(int page) {
  CurrentPage = page;
  ShowPage();
  Label26->setText(QStringLiteral("第") + QString::number(CurrentPage) + QStringLiteral("页(共6页)"));
  RefreshButtons();
}

// Paging wraps round: back from page 1 leads to 6, and forward from 6 to 1.
void frmPrintLQZ::Command1_Click() { Navigate(CurrentPage == 1 ? 6 : CurrentPage - 1); }
void frmPrintLQZ::Command3_Click() { Navigate(CurrentPage == 6 ? 1 : CurrentPage + 1); }
void frmPrintLQZ::Command4_Click() { Navigate(1); }
void frmPrintLQZ::Command5_Click() { Navigate(6); }

void frmPrintLQZ::RefreshButtons() {
  // Asks for one state at a time, so the voided rows of an earlier booklet, which have the same
  // page numbers, do not affect the answer. A page in neither state falls to the last branch,
  // where nothing can be printed.
  const auto pageIn = [this](const QString& state) {
    return Exists(QStringLiteral("select 编号 from 林权证本 where 林权证编号=? and 页号=? and 状态=?"),
                  {SelectID, CurrentPage, state});
  };
  if (pageIn(kNotPrinted)) {
    Command2->setEnabled(true);
    Command2->setText(QStringLiteral("打印"));
    Command8->setEnabled(false);
  } else if (pageIn(kPrinted)) {
    Command2->setEnabled(false);
    Command2->setText(QStringLiteral("已打印"));
    Command8->setEnabled(true);
  } else {
    Command2->setEnabled(false);
    Command2->setText(QStringLiteral("不打印"));
    Command8->setEnabled(false);
  }
}

bool frmPrintLQZ::PrintPage(int index) {
  // Only the values go onto the pre-printed paper, the page turned; a page
  // the printer does not take is told to the user with the reason.
  return VBPrint().PrintPictureBox(Picture1[index], false, true, true);
}

void frmPrintLQZ::Command2_Click() {
  const QString serial = Text1->text();
  // Only the length is checked, not which characters were typed.
  if (serial.size() != 10) {
    vb::MsgBox(QStringLiteral("请输入正确的印刷编号！"), vb::vbInformation, QStringLiteral("提示"));
    Text1->setFocus();
    return;
  }
  // The check is for the booklet's first page only. From then on its own rows hold the number, and
  // the query would refuse every further page.
  if (Text1->isEnabled()) {
    // A serial number printed on any booklet, voided ones included, is spent.
    if (Exists(QStringLiteral("select 编号 from 林权证本 where 印刷编号=?"), {serial})) {
      vb::MsgBox(QStringLiteral("该林权证上已经打印过,请更换其它林权证！"), vb::vbInformation,
                 QStringLiteral("提示"));
      Text1->setFocus();
      return;
    }
    Text1->setEnabled(false);
  }
  // Keeps a second click from starting another job while this one runs; both ways out below set
  // the button again.
  Command2->setEnabled(false);
  Command2->setText(QStringLiteral("准备打印"));

  const bool printed = PrintPage(CurrentPage - 1);
  // An accepted job does not prove a good sheet, so the user confirms it; when the printer refused
  // the job, the question is skipped.
  if (printed && vb::MsgBox(QStringLiteral("是否打印成功？"), vb::vbYesNo | vb::vbChangesStored, QStringLiteral("选择")) == vb::vbYes) {
    Command2->setText(QStringLiteral("已打印"));
    Command6->setEnabled(true);
    Command8->setEnabled(true);
    // Goes to all live rows, not just this page's, and before the test for unprinted pages below.
    // That test looks by serial number, so without this it would miss the pages still to come and
    // make the certificate 正常 too early.
    Run(QStringLiteral("update 林权证本 set 印刷编号=? where 林权证编号=? and 状态<>?"),
        {serial, SelectID, kVoid});
    Run(QStringLiteral("update 林权证本 set 状态=?, 打印时间=? where 林权证编号=? and 页号=? and 状态=?"),
        {kPrinted, QDateTime::currentDateTime(), SelectID, CurrentPage, kNotPrinted});
    // With 3 patches, pages 1, 2 and 6 are to be printed: after 1 and 2 the row of page 6 is still
    // found, and only confirming page 6 gets past this test.
    if (!Exists(QStringLiteral("select 编号 from 林权证本 where 印刷编号=? and 林权证编号=? and 状态=?"),
                {serial, SelectID, kNotPrinted})) {
      Run(QStringLiteral("update 林权证 set 状态='正常', 印刷编号=? where 编号=?"), {serial, SelectID});
      Q_EMIT CertificateStatusChanged(SelectID);
    }
    // The issue date is stored with the page 1 confirmation, whichever page is printed last.
    if (CurrentPage == 1)
      Run(QStringLiteral("update 林权证 set 发证日期=? where 编号=?"), {IssueDate, SelectID});
    return;
  }
  // Not printed, or not confirmed: the page and, when nothing of the
  // booklet is printed, the serial box are as before.
  Command8_Click();
}

void frmPrintLQZ::Command8_Click() {
  const QVariant serial = Serial(Text1);
  // After a failed first page this matches nothing, as the rows do not carry the number yet; the
  // page is still 未打印, and the steps below only restore the buttons and the box.
  Run(QStringLiteral("update 林权证本 set 状态=? where 印刷编号=? and 林权证编号=? and 页号=?"),
      {kNotPrinted, serial, SelectID, CurrentPage});
  RefreshButtons();
  // Another page is already on paper under this number, so the booklet keeps it and Text1 stays
  // locked.
  if (Exists(QStringLiteral("select 编号 from 林权证本 where 印刷编号=? and 林权证编号=? and 状态=?"),
             {serial, SelectID, kPrinted}))
    return;
  Run(QStringLiteral("update 林权证本 set 印刷编号='' where 印刷编号=? and 林权证编号=? and 状态<>?"),
      {serial, SelectID, kVoid});
  Command2->setEnabled(true);
  Command2->setText(QStringLiteral("打印"));
  Command8->setEnabled(false);
  Command6->setEnabled(false);
  Text1->setEnabled(true);
}

void frmPrintLQZ::Command6_Click() {
  // Reads the number from Text1, so it must run before the box is cleared below.
  Run(QStringLiteral("update 林权证本 set 状态=? where 印刷编号=?"), {kVoid, Serial(Text1)});
  // The replacement rows carry no serial number until a page of the new booklet is confirmed.
  InsertPageRows(mViewPatchCount);
  Run(QStringLiteral("update 林权证 set 状态='待打印', 印刷编号='' where 编号=?"), {SelectID});
  Q_EMIT CertificateStatusChanged(SelectID);
  Text1->setEnabled(true);
  Text1->clear();
  Text1->setFocus();
  Command6->setEnabled(false);
  RefreshButtons();
}

void frmPrintLQZ::Command7_Click() {
  if (!MayClose()) return;
  // Tells closeEvent that the check is done, so the user is not asked twice.
  mLeaving = true;
  close();
  // The object still exists here, because WA_DeleteOnClose deletes it later from the event loop.
  mLeaving = false;
}

// The close box does what 返回 does.
void frmPrintLQZ::closeEvent(QCloseEvent* e) {
  if (!mLeaving && !MayClose()) {
    // Refusing the event also keeps the window from being deleted.
    e->ignore();
    return;
  }
  QWidget::closeEvent(e);
}

bool frmPrintLQZ::MayClose() {
  // An open box means that no page is printed under a number, so there is nothing to settle.
  if (Text1->isEnabled()) return true;
  const QString serial = Text1->text();
  if (!Exists(QStringLiteral("select 编号 from 林权证本 where 印刷编号=? and 林权证编号=? and 状态=?"),
              {serial, SelectID, kNotPrinted})) {
    // Command2_Click has usually written this already; writing the same values again changes
    // nothing, though the signal is sent once more.
    Run(QStringLiteral("update 林权证 set 状态='正常', 印刷编号=? where 编号=?"), {serial, SelectID});
    Q_EMIT CertificateStatusChanged(SelectID);
    return true;
  }
  return vb::MsgBox(QStringLiteral("该林权证还未打印完毕,确定要退出吗？"), vb::vbYesNo, QStringLiteral("选择")) ==
         vb::vbYes;
}
