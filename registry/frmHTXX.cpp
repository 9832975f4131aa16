/*
 * Fills a fixed-size dialog from one row of 视图_合同 and writes its boxes back to 合同. Every bound box
 * carries its column name as a VBSQL tag; loading, saving and the focus after a refusal all go by
 * that tag. ShowFor points the single window at a contract and a map, then Form_Load reads the
 * row, fills the lists, the boxes and the patch list in that order, and finally tells Edits that
 * nothing is changed yet. Village, household, tree ownership and form stay as loaded and feed both
 * the number button and the save. A contract number is written at once in its own transaction,
 * apart from the save of the other boxes.
 */
#include "data/ProjectCombos.h"
#include "registry/frmHTXX.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

#include "data/RecordBuilders.h"
#include "data/Roles.h"
#include "data/VBDbOper.h"
#include "databound/VBSQL.h"
#include "foundation/SingleWindow.h"
#include "foundation/UnsavedEdits.h"
#include "foundation/VBNormal.h"
#include "foundation/mListView.h"
#include "map/core/MoHighlight.h"
#include "platform/ado/Recordset.h"
#include "platform/ctl/DTPicker.h"
#include "platform/mo/Map.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/Rectangle.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Screen.h"
#include "registry/BoundRecord.h"
#include "registry/FieldCheck.h"
#include "registry/frmFeatureInfo.h"
#include "registry/frmHTXXList.h"
#include "registry/mFunction.h"
#include "platform/vb/Interaction.h"

using vb::Screen::PxX;
using vb::Screen::PxY;

namespace {

// Names both the table that is written and the group under which the choice lists are looked up.
const QString kContract = QStringLiteral("合同");
const QString kOtherForm = QStringLiteral("其它承包形式");

// The columns of the control arrays, by index.
const char16_t* const kText1[11] = {u"合同字号", u"使用期",   u"证明文件号", u"违约金额",
                                    u"其它事项1", u"其它事项2", u"其它事项3", u"承包价格",
                                    u"承包总额", u"实物名称", u"实物数量"};
// The positions matter elsewhere: FillLists leaves out 1, EditableCombo names 1 and 4, and
// ShowPaymentFrame reads 0. A new order here needs the same change there.
const char16_t* const kCombo1[7] = {u"合同形式", u"发包方法定代表人", u"登记类型", u"主要材料",
                                    u"权利依据", u"证明文件名",       u"支付方式"};
const char16_t* const kDTPicker1[4] = {u"使用起期", u"使用止期", u"受理日期", u"支付时间"};
// Text boxes that take numbers only, and the lists that take typed text.
const int kNumbersOnly[] = {1, 3, 7, 8, 10};
bool EditableCombo(int i) { return i == 1 || i == 4; }

// Heights in twips with the payment frame shown and hidden.
struct Heights {
  int frame, list, buttons, window;
};
constexpr Heights kShown{4215, 4260, 5925, 6840};
constexpr Heights kHidden{2880, 2900, 4540, 5445};

// The date boxes' range (that of the date editor inside them).
const QDate kFirstDate(1752, 9, 14);
const QDate kLastDate(9999, 12, 31);

// The QPointer turns null when the owner destroys the window, so Instance never hands out a
// dangling pointer.
QPointer<frmHTXX>& TheWindow() {
  static QPointer<frmHTXX> window;
  return window;
}

// No record, the end of the set and a column the set lacks all give "", so callers can load a
// missing contract as empty boxes without a test of their own.
QString Column(const ado::Recordset& rs, const QString& name) {
  if (rs.IsNothing() || rs.Eof() || !myVBNormal().FieldExist(rs, name)) return QString();
  return myVBNormal().FieldValue(rs.Fields(name));
}

// The whole number a text stands for; false for empty, other text or a
// fraction.
bool WholeNumber(const QString& text, qint64* n) {
  if (!vb::IsNumeric(text)) return false;
  const double v = vb::Val(text);
  // "12" passes, while "2.5" fails because its floor is 2. Up to 1e15 a double holds each whole
  // number exactly, so the cast below loses nothing. On false *n is left as it was.
  if (v != std::floor(v) || std::fabs(v) > 1e15) return false;
  *n = qint64(v);
  return true;
}

// The term in years the text of 使用期 gives; false when it gives none.
bool Term(const QString& text, int* years) {
  qint64 n = 0;
  // Empty text is no term at all, which is different from "0", a valid term of no years.
  if (!WholeNumber(text, &n) || n < 0 || n > 9999) return false;
  *years = int(n);
  return true;
}

QLabel* FieldLabel(const QString& caption, bool blue, QWidget* parent) {
  auto* l = new QLabel(caption, parent);
  l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  l->setStyleSheet(blue ? QStringLiteral("color: #0000ff;") : QStringLiteral("color: #000000;"));
  return l;
}

// A control's value as it is written: a list's stored value (also one its
// list lacks), a date box's date as ISO text or "" for no date.
QString ValueOf(const QWidget* w) {
  if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
  if (auto* c = qobject_cast<const QComboBox*>(w)) return frmFeatureInfo::ComboValue(c);
  if (auto* d = qobject_cast<const ctl::DTPicker*>(w))
    return d->Value().isValid() ? d->Value().toDate().toString(Qt::ISODate) : QString();
  return QString();
}

// The counterpart of ValueOf. An empty date goes in as an invalid QVariant, which is the state
// that ValueOf writes back as "".
void SetValueOf(QWidget* w, const QString& value) {
  if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(value);
  else if (auto* c = qobject_cast<QComboBox*>(w)) frmFeatureInfo::SetComboValue(c, value);
  else if (auto* d = qobject_cast<ctl::DTPicker*>(w))
    d->SetValue(value.isEmpty() ? QVariant() : QVariant(value));
}

// A contract of the village and form other than `contractId` holds the number.
const QString kTake = QStringLiteral(
    "update 合同 set 合同字号=? where 编号=? and not exists (select 1 from (图斑 t inner join "
    "林户图斑 l on l.图斑编号=t.编号) inner join 合同 o on o.编号=l.合同编号 where "
    "t.嘎查村编号=? and +o.合同形式=? and o.合同字号=? and o.编号<>?)");

}  // namespace

// ---- construction ---------------------------------------------------------------

frmHTXX::frmHTXX(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("frmHTXX"));
  setWindowTitle(QStringLiteral("合同信息"));
  // Closing only hides the window; the next ShowFor uses the same object and loads it again.
  setAttribute(Qt::WA_DeleteOnClose, false);
  BuildLayout();
  // BuildLayout has to run first, since it creates the Command2 passed on the next line.
  Edits = new UnsavedEdits(this);
  Edits->SavedBy({Command2});
}

frmHTXX::~frmHTXX() { SetMap1(nullptr); }

frmHTXX* frmHTXX::Instance() { return TheWindow(); }

frmHTXX* frmHTXX::ShowFor(QWidget* owner, const QString& contractId, mo::Map* map,
                          const MainLink& main, bool isOne) {
  QPointer<frmHTXX>& w = TheWindow();
  SingleWindowOf(w, owner, [owner] { return new frmHTXX(owner); });
  // Asked before any member changes, so a refusal leaves the old contract, map and link together.
  // A hidden window is not asked, as its edits ended with the closing.
  if (w->isVisible() && !w->Edits->MayLeave()) {
    ShowCentred(w);
    return w;
  }
  // These are set before Form_Load, which queries by SelectID and refreshes the map through mMap1.
  w->SelectID = contractId;
  w->isOne = isOne;
  w->mMain = main;
  w->SetMap1(map);
  w->Form_Load();
  ShowCentred(w);
  return w;
}

// Creates the boxes first, because the rows of the grids below hold pointers to them. The form,
// date and term signals are connected after everything is placed, and the closing ShowPaymentFrame
// gives the window its first size.
void frmHTXX::BuildLayout() {
  for (int i = 0; i < 11; ++i) {
    Text1[i] = new QLineEdit(this);
    Text1[i]->setObjectName(QStringLiteral("Text1_%1").arg(i));
    VBSQL::SetTag(Text1[i], QString::fromUtf16(kText1[i]));
  }
  // These are 使用期, 违约金额, 承包价格, 承包总额 and 实物数量. The check runs on each text change, including those
  // made by code.
  for (int i : kNumbersOnly)
    connect(Text1[i], &QLineEdit::textChanged, this, [this, i] { NumbersOnly(Text1[i]); });
  for (int i = 0; i < 7; ++i) {
    Combo1[i] = new QComboBox(this);
    Combo1[i]->setObjectName(QStringLiteral("Combo1_%1").arg(i));
    Combo1[i]->setEditable(EditableCombo(i));
    Combo1[i]->setMinimumWidth(PxX(1800));
    VBSQL::SetTag(Combo1[i], QString::fromUtf16(kCombo1[i]));
  }
  for (int i = 0; i < 4; ++i) {
    DTPicker1[i] = new ctl::DTPicker(this);
    DTPicker1[i]->setObjectName(QStringLiteral("DTPicker1_%1").arg(i));
    DTPicker1[i]->SetCheckBox(true);
    // The date boxes start without a date rather than with today's, so a box left alone is written
    // as empty.
    DTPicker1[i]->SetValue(QVariant());
    VBSQL::SetTag(DTPicker1[i], QString::fromUtf16(kDTPicker1[i]));
  }
  Command1 = new QPushButton(QStringLiteral("..."), this);
  Command1->setFixedWidth(PxX(360));
  // The number box and its button share one grid cell, so they are wrapped in a widget that can
  // stand as a single control.
  auto* number = new QWidget(this);
  auto* numberRow = new QHBoxLayout(number);
  numberRow->setContentsMargins(0, 0, 0, 0);
  numberRow->setSpacing(2);
  numberRow->addWidget(Text1[0], 1);
  numberRow->addWidget(Command1);

  struct Row {
    const char* caption;
    bool blue;
    QWidget* control;
  };
  // Lays out label and control pairs. Column c of the input takes grid columns 2c for the labels
  // and 2c+1 for the controls, so the right-hand pairs (c = 1) stand in grid columns 2 and 3. Only
  // the control columns stretch.
  auto grid = [this](QGroupBox* frame, const QList<QList<Row>>& columns) {
    auto* g = new QGridLayout(frame);
    g->setHorizontalSpacing(PxX(90));
    g->setVerticalSpacing(PxY(15));
    g->setContentsMargins(PxX(90), PxY(45), PxX(90), PxY(45));
    for (int c = 0; c < columns.size(); ++c) {
      for (int r = 0; r < columns[c].size(); ++r) {
        const Row& row = columns[c][r];
        g->addWidget(FieldLabel(QString::fromUtf8(row.caption), row.blue, frame), r, 2 * c);
        g->addWidget(row.control, r, 2 * c + 1);
      }
      g->setColumnStretch(2 * c + 1, 1);
      // The right column stands 300 twips off the left one.
      if (c > 0) g->setColumnMinimumWidth(2 * c, PxX(300));
    }
    return g;
  };

  Frame1 = new QGroupBox(QStringLiteral("基本信息"), this);
  Frame2 = new QGroupBox(Frame1);
  QGridLayout* basic = grid(
      Frame1, {{{"合同字号：", true, number},
                {"合同形式：", true, Combo1[0]},
                {"发包方法人：", true, Combo1[1]},
                {"使用起期：", true, DTPicker1[0]},
                {"使用期：", true, Text1[1]},
                {"使用止期：", true, DTPicker1[1]},
                {"登记类型：", true, Combo1[2]},
                {"受理日期：", false, DTPicker1[2]}},
               {{"主要材料：", false, Combo1[3]},
                {"权利依据：", false, Combo1[4]},
                {"证明文件名：", false, Combo1[5]},
                {"证明文件号：", false, Text1[2]},
                {"违约金额：", false, Text1[3]},
                {"其它事项1：", false, Text1[4]},
                {"其它事项2：", false, Text1[5]},
                {"其它事项3：", false, Text1[6]}}});
  grid(Frame2, {{{"承包价格：", false, Text1[7]},
                 {"支付方式：", false, Combo1[6]},
                 {"实物名称：", false, Text1[9]}},
                {{"承包总额：", false, Text1[8]},
                 {"支付时间：", false, DTPicker1[3]},
                 {"实物数量：", false, Text1[10]}}});
  // Rows 0 to 7 hold the eight pairs of each side, so row 8 is the first free one; the frame spans
  // all four grid columns. A further row above needs a higher number here.
  basic->addWidget(Frame2, 8, 0, 1, 4);
  Frame2->setVisible(false);

  ListView1 = new ctl::ListView(this);
  ListView1->SetCheckboxes(true);
  ListView1->SetFullRowSelect(true);
  ListView1->SetGridLines(true);
  for (const char* h : {"图斑号", "图斑类型", "小班号"})
    ListView1->ColumnHeaders().Add(QString::fromUtf8(h), 1900);
  // The list gets 4540 - 2900 - 60 = 1580 twips, whether or not the payment frame is shown; only
  // the window grows with the frame.
  ListView1->setFixedHeight(PxY(kHidden.buttons - kHidden.list - 60));

  Command2 = new QPushButton(QStringLiteral("保存(&O)"), this);
  vb::Declare(Command2, vb::Effect::Saves);
  Command3 = new QPushButton(QStringLiteral("返回(&C)"), this);
  for (QPushButton* b : {Command1, Command2, Command3}) b->setAutoDefault(false);
  Label1 = new QLabel(this);
  Label1->setStyleSheet(QStringLiteral("color: red;"));

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(Label1, 1);
  bottom->addWidget(Command2);
  bottom->addWidget(Command3);
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(PxX(120), PxY(90), PxX(120), PxY(60));
  v->setSpacing(PxY(45));
  v->addWidget(Frame1);
  v->addWidget(ListView1);
  v->addLayout(bottom);

  connect(Combo1[0], &QComboBox::currentIndexChanged, this, [this] { ShowPaymentFrame(); });
  // The three boxes feed one rule and pass their own number, which decides the box that is
  // recomputed.
  connect(DTPicker1[0], &ctl::DTPicker::Change, this, [this] { DateRule(0); });
  connect(DTPicker1[1], &ctl::DTPicker::Change, this, [this] { DateRule(1); });
  connect(Text1[1], &QLineEdit::textChanged, this, [this] { DateRule(2); });
  // A click and a tick do the same, so the ticked row and the highlighted patch stay together.
  connect(ListView1, &ctl::ListView::ItemClick, this, &frmHTXX::ChoosePatch);
  connect(ListView1, &ctl::ListView::ItemCheck, this, &frmHTXX::ChoosePatch);
  connect(Command1, &QPushButton::clicked, this, &frmHTXX::Command1_Click);
  connect(Command2, &QPushButton::clicked, this, &frmHTXX::Command2_Click);
  // Goes through close, so the button and the title bar both end in closeEvent and its
  // Form_Unload.
  connect(Command3, &QPushButton::clicked, this, &QWidget::close);
  ShowPaymentFrame();
}

QWidget* frmHTXX::Control(const QString& column) const {
  // The search goes through all descendants, so it also finds the boxes inside the nested payment
  // frame.
  for (QWidget* w : findChildren<QWidget*>())
    if (VBSQL::Tag(w) == column) return w;
  return nullptr;
}

void frmHTXX::SetMap1(mo::Map* map) {
  // The old connections go first. Without this, showing the window again on the same map would
  // draw the highlight twice for each event. A null map only disconnects.
  for (const QMetaObject::Connection& c : mMapConnections) disconnect(c);
  mMapConnections.clear();
  mMap1 = map;
  if (map)
    mMapConnections << connect(map, &mo::Map::AfterTrackingLayerDraw, this,
                               &frmHTXX::Map1_AfterTrackingLayerDraw);
}

void frmHTXX::RefreshTracking() {
  if (mMap1) mMap1->TrackingLayer().Refresh(true);
}

void frmHTXX::Hint(const QString& text) { Label1->setText(text); }

bool frmHTXX::MayEdit() {
  if (Roles::IsClerk()) return true;
  Hint(QStringLiteral("提示:") + Roles::RefusalText());
  return false;
}

// ---- loading ----------------------------------------------------------------------

void frmHTXX::FillLists() {
  const VBNormal& n = myVBNormal();
  // List 1 is left out because its choices come from the contracts of this village, queried below.
  // That query needs mVillageCode, so Form_Load reads the record before it calls this method.
  for (int i : {0, 2, 3, 4, 5, 6}) ComboAddList2(Combo1[i], kContract, VBSQL::Tag(Combo1[i]));
  // The legal representatives of the village's contracts so far.
  Combo1[1]->clear();
  ado::Recordset rs;
  if (myDbProject().Query(
          QStringLiteral("select distinct h.发包方法定代表人 from (图斑 t inner join 林户图斑 l on "
                         "l.图斑编号=t.编号) inner join 合同 h on h.编号=l.合同编号 where "
                         "t.嘎查村编号=?"),
          QVariantList{mVillageCode}, rs, true))
    n.ComboAddList3(Combo1[1], rs, QStringLiteral("发包方法定代表人"));
}

void frmHTXX::Form_Load() {
  // Drawing is off and both shapes are emptied while loading, so a map redraw in between cannot
  // show the patch of the previous contract.
  mDrawing = false;
  PolygonShape = mo::Shape();
  LineShape = mo::Shape();
  ado::Recordset record;
  myDbProject().Query(QStringLiteral("select distinct * from 视图_合同 where 编号=?"),
                      QVariantList{SelectID}, record, true);
  // When this is false, the values below all become "" and the boxes are emptied. The number
  // button and the save then refuse.
  mHasRecord = !record.IsNothing() && !record.Eof();
  mVillageCode = Column(record, QStringLiteral("嘎查村编号"));
  mVillage = Column(record, QStringLiteral("嘎查村"));
  mTrees = Column(record, QStringLiteral("林木权属"));
  mHousehold = Column(record, QStringLiteral("单位或个人"));
  mForm = Column(record, QStringLiteral("合同形式"));
  qint64 stored = 0;
  // 0 means that there is no number to prefer: "12" gives 12, while "", "-3" and "2.5" give 0. The
  // INT_MAX bound keeps the cast to int exact.
  mStoredNumber = WholeNumber(Column(record, QStringLiteral("合同字号")), &stored) && stored > 0 &&
                          stored <= INT_MAX
                      ? int(stored)
                      : 0;

  // The lists are filled before the values are set, since filling clears 发包方法定代表人 and would wipe a
  // value already in it.
  FillLists();
  // Stored values go in as they stand: the date rule does not run on them.
  mInDateRule = true;
  QList<QWidget*> bound;
  for (QLineEdit* e : Text1) bound.append(e);
  for (QComboBox* c : Combo1) bound.append(c);
  for (ctl::DTPicker* d : DTPicker1) bound.append(d);
  for (QWidget* w : bound) SetValueOf(w, Column(record, VBSQL::Tag(w)));
  mInDateRule = false;
  // Called directly because the list's signal stays silent when the loaded form leaves the index
  // where it was.
  ShowPaymentFrame();

  LoadPatchList();
  mDrawing = true;
  RefreshTracking();

  // Stays 0 when the query fails or the contract has no certificate, and both writing buttons are
  // then disabled.
  qint64 applying = 0;
  ado::Recordset rs;
  if (myDbProject().Query(QStringLiteral("select count(*) from 林户图斑 l inner join 林权证 z on "
                                         "z.编号=l.林权证编号 where l.合同编号=? and z.状态='申请'"),
                          QVariantList{SelectID}, rs, true) &&
      !rs.Eof())
    applying = rs.Fields(0).Value().toLongLong();
  // A contract the view cannot show (its patch or village missing) is not
  // written over with empty boxes.
  const bool edit = Roles::IsClerk() && applying > 0 && mHasRecord;
  Command2->setEnabled(edit);
  Command1->setEnabled(edit);
  Hint(mHasRecord ? QStringLiteral("提示:红色必填,蓝色业务内容,黑色其它内容")
                  : QStringLiteral("提示:没有该合同的完整记录,不能保存！"));
  // Comes last, so that the values put in by the load count as the starting point and not as
  // edits.
  Edits->Loaded();
}

void frmHTXX::LoadPatchList() {
  // Cleared before the query, so a failed query leaves an empty list and not the patches of
  // another contract.
  ListView1->ListItems().Clear();
  ado::Recordset rs;
  if (myDbProject().Query(QStringLiteral("select l.图斑编号,l.图斑号,t.图斑类型,t.小班号 from 林户图斑 l "
                                         "inner join 图斑 t on t.编号=l.图斑编号 where l.合同编号=? "
                                         "order by t.小班号"),
                          QVariantList{SelectID}, rs, true))
    myVBNormal().SetListViewValue3(*ListView1, rs, QStringLiteral("图斑编号"));
}

// ---- the boxes ----------------------------------------------------------------------

void frmHTXX::ShowPaymentFrame() {
  // Goes by the list's stored value, as the save does, and not by its index.
  const bool shown = frmFeatureInfo::ComboValue(Combo1[0]) == kOtherForm;
  Frame2->setVisible(shown);
  const Heights& h = shown ? kShown : kHidden;
  // The layout is recomputed at once; otherwise the minimum sizes read below would still be those
  // from before the frame was shown or hidden.
  layout()->activate();
  const int width = std::max(PxX(9000), layout()->minimumSize().width());
  // The window is 6840 twips high with the frame and 5445 without it, or more when the layout
  // needs it. At 15 twips a pixel that is 456 or 363 pixels.
  setFixedSize(width, std::max(PxY(h.window), layout()->minimumSize().height()));
}

void frmHTXX::NumbersOnly(QLineEdit* box) {
  const QString text = box->text();
  // The whole box is emptied, not just the last character: "12" followed by "a" leaves "".
  // Clearing raises textChanged again, and the test for empty text ends that second call.
  if (!text.isEmpty() && !vb::IsNumeric(text)) box->clear();
}

QDate frmHTXX::AddTerm(const QDate& date, int years) {
  if (!date.isValid()) return QDate();
  const QDate d = date.addYears(years);
  // A result outside the range counts as none: 1760 less 10 years is 1750, before the first date,
  // and gives an invalid date.
  return d.isValid() && d >= kFirstDate && d <= kLastDate ? d : QDate();
}

// Keeps start + term = end. With a term of 30, a start of 2010-05-01 sets the end to 2040-05-01;
// moving the end to 2045-05-01 then sets the start to 2015-05-01. When the term changes, the start
// is kept and the end follows; only without a start is the start counted back from the end.
void frmHTXX::DateRule(int changed) {
  if (mInDateRule) return;
  int years = 0;
  // Without a usable term the two dates are independent, and neither is touched.
  if (!Term(Text1[1]->text(), &years)) return;
  const QVariant start = DTPicker1[0]->Value();
  const QVariant end = DTPicker1[1]->Value();
  ctl::DTPicker* target = nullptr;
  QDate result;
  if ((changed == 0 || changed == 2) && start.isValid()) {
    target = DTPicker1[1];
    result = AddTerm(start.toDate(), years);
  } else if ((changed == 1 || changed == 2) && end.isValid()) {
    target = DTPicker1[0];
    result = AddTerm(end.toDate(), -years);
  }
  // Reached without a target when the changed date box was emptied: the other date then stays. A
  // result out of range leaves it alone as well.
  if (!target || !result.isValid()) return;
  // The box set here does not start its own rule.
  mInDateRule = true;
  target->SetValue(result);
  mInDateRule = false;
}

// ---- the number -------------------------------------------------------------------

int frmHTXX::TakeContractNumber(const QString& contractId, const QString& villageCode,
                                const QString& contractForm, int stored) {
  ado::Connection& c = myDbProject().Connection;
  // Reads the error before rolling back, because the rollback is itself a call on the connection
  // and could replace it. The flag is false only when BeginTrans failed and there is nothing to
  // roll back.
  auto failed = [&c](bool inTransaction) {
    const ado::Error e = c.LastError();
    if (inTransaction) c.RollbackTrans();
    records::ShowError(true, e.Description);
    return 0;
  };
  // A taker that loses a number to another one between its read and its
  // write tries again with a fresh read.
  constexpr int kAttempts = 20;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    if (!c.BeginTrans()) return failed(false);
    ado::Recordset rs;
    if (!c.OpenRecordset(QStringLiteral("select count(*) from 合同 where 编号=?"), {contractId}, &rs))
      return failed(true);
    // Tested apart because the update below also changes no row for a missing contract. That would
    // look like a number already held and use up all the attempts.
    if (rs.Eof() || rs.Fields(0).Value().toLongLong() == 0) {
      c.RollbackTrans();
      return 0;
    }
    // Tries the contract's own number first, then the next free one. With 7 stored but held by
    // another contract and 3 free, the first update changes no row and the second writes 3.
    for (const bool own : {true, false}) {
      if (own && stored <= 0) continue;
      const int n = own ? stored : mFunction::NextContractNumber(villageCode, contractForm);
      qint64 written = 0;
      // The values follow the question marks of kTake: new number, contract, then village, form,
      // number and contract for the inner check. The last one leaves the contract itself out, so
      // it may keep the number it has.
      if (!c.Execute(kTake, {n, contractId, villageCode, contractForm, n, contractId}, &written))
        return failed(true);
      // No row changed means that another contract holds the number. After the own number this
      // leads to the free one; after the free one it ends the loop.
      if (written == 0) continue;
      if (!c.CommitTrans()) return failed(true);
      return n;
    }
    // Ends this transaction, so that the next attempt looks for a free number from a new state.
    // After the last attempt the result is 0 with no error box.
    c.RollbackTrans();
  }
  return 0;
}

void frmHTXX::Command1_Click() {
  if (!MayEdit()) return;
  // Without a record the village and form are empty, so there is no group of contracts to number
  // within.
  if (!mHasRecord) return;
  // Uses the form as loaded, not the one now chosen in the list: kTake compares stored forms, and
  // an unsaved choice is not among them.
  const int n = TakeContractNumber(SelectID, mVillageCode, mForm, mStoredNumber);
  if (n <= 0) {
    Hint(QStringLiteral("提示:获取合同字号失败！"));
    return;
  }
  // The contract holds the number now, as if it had been loaded with it.
  mStoredNumber = n;
  Text1[0]->setText(QString::number(n));
  // Only this box is marked as stored, since its value is already in the database. Other edits
  // still wait for the save.
  Edits->Stored(Text1[0]);
}

// ---- saving ------------------------------------------------------------------------

QString frmHTXX::BadInput() const {
  qint64 n = 0;
  const QString number = Text1[0]->text().trimmed();
  // An empty number is allowed. "0" and "1.5" are refused, and so is a number above INT_MAX, which
  // Form_Load would read back as 0.
  if (!number.isEmpty() && (!WholeNumber(number, &n) || n < 1 || n > INT_MAX))
    return QStringLiteral("提示:合同字号应为正整数！");
  int years = 0;
  if (!Text1[1]->text().isEmpty() && !Term(Text1[1]->text(), &years))
    return QStringLiteral("提示:使用期应为0到9999的整数(年)！");
  return QString();
}

void frmHTXX::Command2_Click() {
  if (!MayEdit()) return;
  if (!mHasRecord) {
    Hint(QStringLiteral("提示:没有该合同的完整记录,不能保存！"));
    return;
  }
  // Checked before the database is touched, and before the shared record is filled.
  const QString bad = BadInput();
  if (!bad.isEmpty()) {
    Hint(bad);
    return;
  }
  // A contract deleted meanwhile is not reported as saved.
  ado::Recordset rs;
  if (!myDbProject().Query(QStringLiteral("select count(*) from 合同 where 编号=?"),
                           QVariantList{SelectID}, rs, true) ||
      rs.Eof() || rs.Fields(0).Value().toLongLong() == 0) {
    Hint(QStringLiteral("提示:保存失败！"));
    return;
  }

  VBSQL& record = myVBSQL();
  // Starts a new set of values for 合同, so it has to precede the AddRecord calls.
  record.NewRecords(&myDbProject(), kContract);
  // All 22 boxes are written, including those of the payment frame while it is hidden.
  for (QLineEdit* e : Text1) record.AddRecord(VBSQL::Tag(e), ValueOf(e));
  for (QComboBox* c : Combo1) record.AddRecord(VBSQL::Tag(c), ValueOf(c));
  for (ctl::DTPicker* d : DTPicker1) record.AddRecord(VBSQL::Tag(d), ValueOf(d));

  // The rights follow the tree ownership as loaded: a household's own trees
  // stand on the village's land.
  const bool family = mTrees == QStringLiteral("个体");
  // For 个体 the land ownership is 否 with the village as holder, and the three other rights are 是
  // with the household. For 国有 and 集体 all four are 是 with the household. For other values no right
  // is added to the record.
  if (family || mTrees == QStringLiteral("国有") || mTrees == QStringLiteral("集体")) {
    const QString yes = QStringLiteral("是");
    record.AddRecord(QStringLiteral("林地所有权"), family ? QStringLiteral("否") : yes);
    record.AddRecord(QStringLiteral("林地所有权权利人"), family ? mVillage : mHousehold);
    for (const char* right : {"林地使用权", "森林或林木所有权", "森林或林木使用权"}) {
      record.AddRecord(QString::fromUtf8(right), yes);
      record.AddRecord(QString::fromUtf8(right) + QStringLiteral("权利人"), mHousehold);
    }
  }
  record.AddRecord(QStringLiteral("发包方"), mVillage);
  record.AddRecord(QStringLiteral("承包方"), mHousehold);
  // Runs once the record is complete, so it covers the derived columns too. Some of these, such as
  // 发包方, have no box; Control then gives nullptr and the focus stays where it is.
  const FieldCheck::Refusal refused = FieldCheck::RecordRefusal(record);
  if (!refused.IsEmpty()) {
    Hint(refused.text);
    if (QWidget* box = Control(refused.field)) box->setFocus();
    return;
  }
  const bool ok = BoundRecord::Update(record, QStringLiteral("编号=?"), {SelectID});
  Hint(ok ? QStringLiteral("提示:保存成功！") : QStringLiteral("提示:保存失败！"));
  // After a failure the edits stay marked as unsaved, so leaving the window still asks about them.
  if (ok) Edits->Saved();
}

// ---- the patches on the map ----------------------------------------------------------

void frmHTXX::ChoosePatch(const ctl::ListItem& item) {
  if (item.IsNothing()) return;
  mListView::CheckOnly(item);
  // Fills the two shape members; nothing is drawn here. The refresh that follows makes the map
  // raise its draw event, and Map1_AfterTrackingLayerDraw paints them.
  ShowPatchOfRow(mMain, mMap1, *ListView1, item, &PolygonShape, &LineShape);
  RefreshTracking();
}

void frmHTXX::Map1_AfterTrackingLayerDraw(QPainter*) {
  // mDrawing is true only from the end of a load until closing, so the shapes are not painted half
  // loaded or after the window has gone.
  if (mDrawing && mMap1) MoHighlight::Draw(*mMap1, LineShape, PolygonShape);
}

// ---- closing -----------------------------------------------------------------------

void frmHTXX::Form_Unload() {
  // The order matters: drawing goes off first, the refresh then wipes the highlight, and only
  // after that is the map let go, since RefreshTracking does nothing without mMap1.
  mDrawing = false;
  // The highlight goes with the window, and so does the map's event.
  RefreshTracking();
  SetMap1(nullptr);
  if (!isOne)
    if (frmHTXXList* list = frmHTXXList::Instance()) list->ShowAgain();
}

void frmHTXX::closeEvent(QCloseEvent* event) {
  Form_Unload();
  QWidget::closeEvent(event);
}
