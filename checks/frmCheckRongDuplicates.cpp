/*
 * Finds contract or certificate numbers carried by more than one record and lists the rows that
 * carry them. The flag mContracts picks the view, the columns and the window's slot. loadInfo
 * first asks for the duplicated numbers, then fetches the rows of each number in a query of its
 * own, and puts the count into the caption. Form_Load brings list, caption and count back to their
 * start.
 */
#include "checks/frmCheckRongDuplicates.h"

#include "checks/ShowLoaded.h"
#include "data/VBDbOper.h"
#include "foundation/SingleWindow.h"
#include "foundation/VBNormal.h"
#include "foundation/VBProgressBar.h"
#include "platform/ctl/ListView.h"

namespace {

QPointer<frmCheckRongDuplicates>& TheWindow(bool contracts) {
  static QPointer<frmCheckRongDuplicates> w[2];
  return w[contracts ? 0 : 1];
}

// The first column must remain the number itself: loadInfo takes it with first() for its where
// clause. The others are joined into the select list, so each must be a column of the view.
const QStringList& Columns(bool contracts) {
  static const QStringList c9 = {QStringLiteral("合同字号"), QStringLiteral("苏木镇"), QStringLiteral("嘎查村"),
                                 QStringLiteral("单位或个人"), QStringLiteral("林地权属"), QStringLiteral("林木权属"),
                                 QStringLiteral("合同形式"), QStringLiteral("联户"), QStringLiteral("状态")};
  static const QStringList c10 = {QStringLiteral("林权证字号"), QStringLiteral("图斑苏木镇"),
                                  QStringLiteral("图斑嘎查村"), QStringLiteral("单位或个人"),
                                  QStringLiteral("林地权属"), QStringLiteral("林木权属"), QStringLiteral("联户"),
                                  QStringLiteral("状态")};
  return contracts ? c9 : c10;
}

}  // namespace

// The base class has set the title before mCaption is initialised from it. mCaption keeps the
// title without a count, so that repeated loads do not append one count after another.
frmCheckRongDuplicates::frmCheckRongDuplicates(bool contracts, QWidget* parent)
    : CheckListWindow(parent, contracts ? QStringLiteral("frmCheckRong9") : QStringLiteral("frmCheckRong10"),
                      contracts ? QStringLiteral("检查重复合同字号") : QStringLiteral("检查重复林权证字号"),
                      Columns(contracts), 11385, 7590, false, false),
      mContracts(contracts),
      mCaption(windowTitle()) {
  LayStrip({});
}

frmCheckRongDuplicates* frmCheckRongDuplicates::Instance(bool contracts) { return TheWindow(contracts); }

frmCheckRongDuplicates* frmCheckRongDuplicates::ShowFor(bool contracts, QWidget* owner) {
  return ShowLoaded(
      TheWindow(contracts), owner, [&] { return new frmCheckRongDuplicates(contracts, owner); },
      [](frmCheckRongDuplicates*) {}, [](frmCheckRongDuplicates* w) { w->Form_Load(); });
}

void frmCheckRongDuplicates::Form_Load() {
  Reset();
  setWindowTitle(mCaption);
  mFound = 0;
}

void frmCheckRongDuplicates::loadInfo() {
  // The inner distinct reduces each contract to one row per number, village and form; the outer
  // query then counts. Contracts 11 and 12 with number 5 in one village and form give 2 and are
  // found; contract 11 in two rows alike in these columns gives 1. Null and zero numbers, and
  // empty ones for certificates, are left out, or records without a number would pass as
  // duplicates of each other.
  ListView1->ListItems().Clear();
  // The numbers that more than one distinct contract (certificate) carries.
  const QString numbers =
      mContracts
          ? QStringLiteral("select 合同字号 from (select distinct 编号,苏木镇编号,嘎查村编号,合同形式,合同字号 "
                           "from 视图_合同 where 合同字号 is not null and 合同字号<>0) "
                           "group by 苏木镇编号,嘎查村编号,合同形式,合同字号 having count(*)>1")
          : QStringLiteral("select 林权证字号 from (select distinct 编号,林权证字号 from 视图_林权证 "
                           "where 林权证字号 is not null and 林权证字号<>'0' and 林权证字号<>'') "
                           "group by 林权证字号 having count(*)>1");
  const QString rows = QStringLiteral("select distinct 编号,%1 from %2 where %3=?")
                           .arg(Columns(mContracts).join(QLatin1Char(',')),
                                mContracts ? QStringLiteral("视图_合同") : QStringLiteral("视图_林权证"),
                                Columns(mContracts).first());
  ado::Recordset found;
  mFound = 0;
  if (myDbProject().Query(numbers, found, true)) {
    VBProgressBar progress;
    progress.SetProgressBar(0, false, int(found.RecordCount()), QStringLiteral("正在加载..."), nullptr);
    QList<QVariant> seen;
    // A contract number duplicated in two villages comes twice from the first query. The rows
    // query goes by number alone and fetches both villages at once, so seen skips the second
    // occurrence.
    for (; !found.Eof(); found.MoveNext()) {
      const QVariant v = mContracts ? QVariant(qint64(myVBNormal().FieldNumValue(found.Fields(0))))
                                    : QVariant(myVBNormal().FieldValue(found.Fields(0)));
      if (!seen.contains(v)) {
        ado::Recordset rs;
        if (myDbProject().Query(rows, {v}, rs, true) && !rs.Eof()) {
          myVBNormal().SetListViewValue3(*ListView1, rs, QStringLiteral("编号"));
          // Only a number whose rows were really listed is marked, so the count in the caption
          // matches the list.
          seen << v;
        }
      }
      // Advances for skipped numbers too, because the total is the number of records found,
      // repeats included.
      progress.AddProgressBar(true);
    }
    progress.CloseProgressBar();
    mFound = int(seen.size());
  }
  setWindowTitle(mCaption + QStringLiteral("[共") + QString::number(mFound) + QStringLiteral("个]"));
}
