/*
 * Gives households their archive number, date and page count, from a window that picks the
 * township, village and values. Command1_Click checks the input, builds a Request, has Count work
 * out how many households it touches and asks the user, then hands the same Request to Create.
 * Create does the numbering in one transaction and reports progress back to the window's bar.
 * Numbered supplies the condition for both Count and the run, so the question and the writing use
 * the same selection.
 */
#include "registry/frmCreateCQDA.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <set>
#include <vector>

#include "data/RecordBuilders.h"
#include "data/UserContext.h"
#include "data/VBDbOper.h"
#include "foundation/SingleWindow.h"
#include "foundation/VBNormal.h"
#include "platform/ctl/DTPicker.h"
#include "platform/ctl/ProgressBar.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Screen.h"
#include "platform/vb/Interaction.h"

namespace ArchiveNumbers {

namespace {

// Shows the connection's last error and returns false, so that a caller can return its result
// directly.
bool Fail(const ado::Connection& c) {
  records::ShowError(true, c.LastError().Description);
  return false;
}

// Households without a group get the group of one of their patches.
bool FillGroups(ado::Connection& c) {
  const QString patchGroup = QStringLiteral(
      "select min(t.组社) from 林户图斑 l inner join 图斑 t on t.编号 = l.图斑编号 "
      "where l.林户编号 = 林户.编号 and t.组社 is not null and t.组社 <> ''");
  // The subquery stands in twice: as the value, and as a test that leaves a household alone when
  // no patch names a group. The update covers the whole table, whatever the request's scope.
  return c.Execute(QStringLiteral("update 林户 set 组社 = (%1) where (组社 is null or 组社 = '') and (%1) is not null")
                       .arg(patchGroup)) ||
         Fail(c);
}

struct Row {
  QVariant id;
  QString village;
};

// The households the request numbers: the condition, its values in `params`.
QString Numbered(const Request& r, QVariantList* params) {
  // A condition that always holds, so that each later part can begin with "and". With neither code
  // given and keep off, every household is selected.
  QString where = QStringLiteral("1 = 1");
  if (!r.villageCode.isEmpty()) {
    where += QStringLiteral(" and 嘎查村编号 = ?");
    *params << r.villageCode;
  } else if (!r.townshipCode.isEmpty()) {
    where += QStringLiteral(" and 嘎查村编号 like ?");
    *params << r.townshipCode + QLatin1Char('%');
  }
  if (r.keep) where += QStringLiteral(" and (文件编号 is null or 文件编号 = 0)");
  return where;
}

// Number starts again whenever the village changes from one row to the next, so the rows of a
// village must come out together; the sort order ensures it.
bool ReadRows(VBDbOper& db, const Request& r, std::vector<Row>* out) {
  QVariantList params;
  QString sql = QStringLiteral("select 编号, 嘎查村编号 from 视图_林户 where ") + Numbered(r, &params);
  // The village code after its name keeps two villages of one name apart,
  // so that each is counted on its own.
  sql += QStringLiteral(" order by 苏木镇, 嘎查村, 嘎查村编号, 单位或个人");
  QStringList columns;
  return db.ReadRows(sql, params, &columns, [&](const QVector<QVariant>& row) {
    out->push_back({row[0], row[1].toString()});
    return true;
  });
}

// Reads the whole village from 林户, not just the requested rows, since in keep mode the requested
// ones are those without a number. A stored 0 may land in the set and does no harm, as numbering
// starts at 1.
bool TakenNumbers(VBDbOper& db, const QString& village, std::set<qint64>* taken) {
  taken->clear();
  QStringList columns;
  return db.ReadRows(QStringLiteral("select 文件编号 from 林户 where 嘎查村编号 = ? and 文件编号 is not null"),
                     {village}, &columns, [&](const QVector<QVariant>& row) {
                       taken->insert(qint64(vb::Val(row[0].toString())));
                       return true;
                     });
}

// Numbers the rows village by village from 1. With keep, numbers in use are stepped over: if 1, 2
// and 4 are taken, three new households get 3, 5 and 6. Without keep they get 1, 2 and 3, whatever
// they held. The caller must have begun a transaction, since an early return leaves earlier
// updates to be rolled back.
bool Number(VBDbOper& db, const Request& r, const Progress& progress) {
  ado::Connection& c = db.Connection;
  if (!FillGroups(c)) return false;
  std::vector<Row> rows;
  if (!ReadRows(db, r, &rows)) return false;
  const int max = int(rows.size());
  if (progress) progress(0, max);
  std::set<qint64> taken;
  qint64 n = 1;
  for (int i = 0; i < max; ++i) {
    const Row& row = rows[size_t(i)];
    if (i == 0 || row.village != rows[size_t(i) - 1].village) {
      n = 1;
      if (r.keep && !TakenNumbers(db, row.village, &taken)) return false;
    }
    if (r.keep)
      while (taken.count(n)) ++n;
    if (!c.Execute(QStringLiteral("update 林户 set 文件日期 = ?, 文件页数 = ?, 文件编号 = ? where 编号 = ?"),
                   {r.date, r.pages, n, row.id}))
      return Fail(c);
    if (r.keep) taken.insert(n);
    ++n;
    if (progress) progress(i + 1, max);
  }
  return true;
}

}  // namespace

// A household counts as replaced when it holds a number, a date or a page count. With keep on,
// Numbered has already left out those with a number, so only a date or page count can add to it.
// Over no rows the sum is null, but Command1_Click stops at zero households before using it.
bool Count(VBDbOper& db, const Request& request, int* households, int* replaced) {
  QVariantList params;
  const QString where = Numbered(request, &params);
  ado::Recordset rs;
  if (!db.Query(QStringLiteral("select count(*), sum(case when (文件编号 is not null and 文件编号 <> 0) or "
                               "文件日期 is not null or (文件页数 is not null and 文件页数 <> 0) then 1 else 0 end) "
                               "from 视图_林户 where ") +
                    where,
                params, rs, true) ||
      rs.IsNothing() || rs.Eof())
    return false;
  *households = int(vb::Val(rs.Fields(0).Value().toString()));
  *replaced = int(vb::Val(rs.Fields(1).Value().toString()));
  return true;
}

// The groups written by FillGroups belong to the same transaction, so a failed run takes them back
// too. A commit that fails is rolled back like any other failed step.
bool Create(VBDbOper& db, const Request& request, const Progress& progress) {
  if (!db.OpenDataBase(QString(), true)) return false;
  ado::Connection& c = db.Connection;
  if (!c.BeginTrans()) return Fail(c);
  bool ok = Number(db, request, progress);
  if (ok && !c.CommitTrans()) ok = Fail(c);
  if (!ok) c.RollbackTrans();
  return ok;
}

}  // namespace ArchiveNumbers

namespace {

// The window deletes itself on close; the QPointer then turns null, so Instance returns null and
// not a dangling pointer.
QPointer<frmCreateCQDA>& TheWindow() {
  static QPointer<frmCreateCQDA> window;
  return window;
}

// Rounds to the nearest pixel: at 15 twips a pixel, 5685 becomes 379.
int Pixels(double twips) { return int(twips / vb::Screen::TwipsPerPixelX() + 0.5); }

QLabel* Label(const QString& text, QWidget* parent, bool red) {
  auto* l = new QLabel(text, parent);
  if (red) l->setStyleSheet(QStringLiteral("color: red;"));
  return l;
}

}  // namespace

frmCreateCQDA::frmCreateCQDA(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
  setWindowTitle(QStringLiteral("生成产权档案"));
  setModal(false);
  setAttribute(Qt::WA_DeleteOnClose);

  auto* frame = new QGroupBox(this);
  Combo1 = new QComboBox(frame);
  Combo2 = new QComboBox(frame);
  DTPicker1 = new ctl::DTPicker(frame);
  DTPicker1->SetCheckBox(true);
  DTPicker1->SetValue(QDate::currentDate());
  Combo3 = new QComboBox(frame);
  Combo3->setEditable(true);
  Combo3->setEditText(QStringLiteral("4"));
  ProgressBar1 = new ctl::ProgressBar(frame);
  ProgressBar1->setTextVisible(false);
  Check1 = new QCheckBox(QStringLiteral("保留原有生成的记录"), frame);
  Check1->setChecked(true);

  auto* grid = new QGridLayout(frame);
  grid->addWidget(Label(QStringLiteral("苏木乡镇："), frame, false), 0, 0, Qt::AlignRight);
  grid->addWidget(Combo1, 0, 1);
  grid->addWidget(Label(QStringLiteral("嘎查村："), frame, false), 1, 0, Qt::AlignRight);
  grid->addWidget(Combo2, 1, 1);
  grid->addWidget(Label(QStringLiteral("签发日期："), frame, true), 2, 0, Qt::AlignRight);
  grid->addWidget(DTPicker1, 2, 1);
  grid->addWidget(Label(QStringLiteral("文件页数："), frame, true), 3, 0, Qt::AlignRight);
  grid->addWidget(Combo3, 3, 1);
  grid->addWidget(Label(QStringLiteral("进度"), frame, false), 4, 0, Qt::AlignRight);
  grid->addWidget(ProgressBar1, 4, 1);
  grid->addWidget(Check1, 5, 1);

  Label5 = Label(QStringLiteral("提示:-"), this, true);
  Command1 = new QPushButton(QStringLiteral("生成(&O)"), this);
  vb::Declare(Command1, vb::Effect::Changes);
  Command2 = new QPushButton(QStringLiteral("导出(&S)"), this);
  Command3 = new QPushButton(QStringLiteral("返回(&C)"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Label5, 1);
  for (QPushButton* b : {Command1, Command2, Command3}) buttons->addWidget(b);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(frame);
  layout->addLayout(buttons);
  resize(Pixels(5685), Pixels(3030));

  // Qt sends activated only for the user's own choice, so the setCurrentIndex call in
  // LoadTownships does not run the slot.
  connect(Combo1, qOverload<int>(&QComboBox::activated), this, &frmCreateCQDA::Combo1_Click);
  connect(Command1, &QPushButton::clicked, this, &frmCreateCQDA::Command1_Click);
  connect(Command2, &QPushButton::clicked, this, [this] {
    if (ExportWindow()) ExportWindow()(parentWidget());
  });
  connect(Command3, &QPushButton::clicked, this, &QDialog::close);

  LoadTownships();
}

frmCreateCQDA* frmCreateCQDA::ShowWindow(QWidget* owner) {
  return ShowSingleWindow(TheWindow(), [owner] { return new frmCreateCQDA(owner); });
}

frmCreateCQDA* frmCreateCQDA::Instance() { return TheWindow(); }

// Returns the stored function by reference so that it can be set from outside; while it is empty,
// the export button does nothing.
std::function<void(QWidget*)>& frmCreateCQDA::ExportWindow() {
  static std::function<void(QWidget*)> open;
  return open;
}

// mTownshipCodes holds one code for each item of Combo1, in the same order, so the two must be
// filled and cleared together.
void frmCreateCQDA::LoadTownships() {
  Combo1->clear();
  Combo2->clear();
  mTownshipCodes.clear();
  mVillageCodes.clear();
  ado::Recordset rs;
  if (myDbProject().Query(QStringLiteral("select distinct 苏木镇, 苏木镇编号 from 视图_林户 where 苏木镇编号 like ?"),
                          {myUnitCode() + QLatin1Char('%')}, rs))
    for (; !rs.Eof(); rs.MoveNext()) {
      mTownshipCodes << myVBNormal().FieldValue(rs.Fields(1));
      Combo1->addItem(myVBNormal().FieldValue(rs.Fields(0)));
    }
  Combo1->setCurrentIndex(-1);
}

void frmCreateCQDA::Combo1_Click() {
  // Cleared before the query, so villages of the township chosen earlier cannot stay behind when
  // the read fails.
  Combo2->clear();
  mVillageCodes.clear();
  const int i = Combo1->currentIndex();
  if (i < 0 || i >= mTownshipCodes.size()) return;
  ado::Recordset rs;
  if (!myDbProject().Query(QStringLiteral("select distinct 嘎查村, 嘎查村编号 from 视图_林户 where 嘎查村编号 like ?"),
                           {mTownshipCodes[i] + QLatin1Char('%')}, rs))
    return;
  for (; !rs.Eof(); rs.MoveNext()) {
    mVillageCodes << myVBNormal().FieldValue(rs.Fields(1));
    Combo2->addItem(myVBNormal().FieldValue(rs.Fields(0)));
  }
  Combo2->setCurrentIndex(-1);
}

void frmCreateCQDA::Command1_Click() {
  const QVariant date = DTPicker1->Value();
  if (!date.isValid() || date.isNull()) {
    Label5->setText(QStringLiteral("提示:请填写签发日期！"));
    DTPicker1->setFocus();
    return;
  }
  const QString pages = Combo3->currentText();
  if (!vb::IsNumeric(pages)) {
    Label5->setText(QStringLiteral("提示:请填写合法的林权证明文件页数！"));
    Combo3->setFocus();
    return;
  }
  Label5->setText(QStringLiteral("提示:开始生成..."));
  ArchiveNumbers::Request r;
  // An index of -1 leaves its code empty, which Numbered takes as no limit: a township alone
  // covers its villages.
  const int t = Combo1->currentIndex(), v = Combo2->currentIndex();
  if (t >= 0 && t < mTownshipCodes.size()) r.townshipCode = mTownshipCodes[t];
  if (v >= 0 && v < mVillageCodes.size()) r.villageCode = mVillageCodes[v];
  r.date = date.toDate();
  r.pages = vb::CDbl(pages);
  r.keep = Check1->isChecked();
  // The run replaces the archive values households hold: it asks first,
  // naming how many, and Enter keeps them.
  int households = 0, replaced = 0;
  if (!ArchiveNumbers::Count(myDbProject(), r, &households, &replaced)) {
    Label5->setText(QStringLiteral("提示:生成失败,档案编号未改变！"));
    return;
  }
  if (households == 0) {
    Label5->setText(QStringLiteral("提示:没有需要生成产权档案的林户！"));
    return;
  }
  if (vb::MsgBox(QStringLiteral("将为%1户生成产权档案,其中%2户原有的文件编号、文件日期或文件页数将被替换,是否继续？")
                     .arg(households)
                     .arg(replaced),
                 vb::vbYesNo | vb::vbQuestion | vb::vbChangesStored) != vb::vbYes) {
    Label5->setText(QStringLiteral("提示:-"));
    return;
  }
  const bool done = ArchiveNumbers::Create(myDbProject(), r, [this](int value, int max) {
    if (value == 0) {
      // Number reports 0 first. The bar goes back to 0 before the maximum changes, since an
      // earlier run may have left it at a higher value.
      ProgressBar1->SetValue(0);
      ProgressBar1->SetMax(max > 0 ? max : 1);
    }
    ProgressBar1->SetValue(value);
  });
  // A failed run wrote nothing (rolled back), so it is not reported as done.
  Label5->setText(done ? QStringLiteral("提示:生成完毕！") : QStringLiteral("提示:生成失败,档案编号未改变！"));
}
