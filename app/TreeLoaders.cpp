#include "app/TreeLoaders.h"

#include <QPointer>
#include <QVariantList>

#include "app/frmMain.h"
#include "app/frmStartProgressBar.h"
#include "data/UserContext.h"
#include "data/VBDbOper.h"
#include "foundation/VBNormal.h"
#include "foundation/VBProgressBar.h"
#include "platform/ado/Recordset.h"
#include "platform/bar/ActiveBar.h"
#include "platform/bar/Band.h"
#include "platform/ctl/TreeView.h"
#include "platform/vb/Interaction.h"

namespace TreeLoaders {
namespace {

QPointer<frmStartProgressBar> gStart;

// Node pictures (1-based positions in the tree panes' image list).
constexpr int kCountyImage = 14, kTownshipImage = 15, kVillageImage = 16;
constexpr int kHouseholdImage = 2, kHouseholdSelected = 3;
constexpr int kCertificateImage = 12, kCertificateSelected = 13;

// Page (child band of 导航栏) of each tree; for the certificate trees it is
// also the status the tree lists.
QString PageOf(int tree) {
  static const char* const pages[] = {"林户列表", "申请", "待审批", "待打印", "正常", "注销"};
  return QString::fromUtf8(pages[tree - 1]);
}

ctl::TreeView* TreeOf(frmMain& main, int tree) {
  ctl::TreeView* const trees[] = {main.TreeView1, main.TreeView2, main.TreeView3,
                                  main.TreeView4, main.TreeView5, main.TreeView6};
  return trees[tree - 1];
}

void SetPageCaption(frmMain& main, int tree, qsizetype count) {
  if (!main.ActiveBar31) return;
  bar::Band* nav = main.ActiveBar31->Bands(QStringLiteral("导航栏"));
  if (!nav) return;
  const QString name = PageOf(tree);
  if (bar::Band* page = nav->ChildBands(name))
    page->SetCaption(name + QLatin1Char('[') + QString::number(count) + QLatin1Char(']'));
}

// The progress display of one load: the tree's bar of the start window
// (LoadNext) or a progress window of its own.
class Progress {
 public:
  Progress(int tree, bool loadNext) : mTree(tree), mLoadNext(loadNext) {}
  void Start(qsizetype rows, const QString& caption) {
    if (mLoadNext) {
      vb::DoEvents();
      mBar = gStart ? gStart->Bar(mTree) : nullptr;
      if (!mBar) return;
      const int max = rows > 0 ? static_cast<int>(qMin<qsizetype>(rows, INT_MAX)) : 1;
      mBar->SetMin(0);
      mBar->SetValue(0);
      mBar->SetMax(max);
      if (rows == 0) mBar->SetValue(1);
    } else {
      mOwn.SetProgressBar(0, false, static_cast<int>(qMin<qsizetype>(rows, INT_MAX)), caption,
                          nullptr);
    }
  }
  void Step() {
    if (mLoadNext) {
      if (mBar) mBar->SetValue(mBar->Value() + 1);
    } else {
      mOwn.AddProgressBar(false);
    }
  }
  void Close() {
    if (!mLoadNext) mOwn.CloseProgressBar();
  }

 private:
  int mTree;
  bool mLoadNext;
  ctl::ProgressBar* mBar = nullptr;
  VBProgressBar mOwn;
};

// The rows of a tree; false (the tree stays empty) when the county code is
// not one or the query fails (the query shows its error).
bool ReadRows(const QString& sql, QVariantList params, ado::Recordset& rs) {
  if (!IsCountyCode(myUnitCode())) return false;
  params << myUnitCode() + QLatin1Char('%');
  return myDbProject().Query(sql, params, rs, true);
}

// The county node, expanded, with the page caption; Nothing when it could not
// be added.
ctl::Node AddCounty(frmMain& main, int tree, ctl::Nodes& nodes, qsizetype rows) {
  const QString code = myUnitCode();
  const ctl::Node county =
      nodes.Add(QString(), ctl::tvwLast, QStringLiteral("QX") + code, myUnitName(), kCountyImage);
  if (!county) return county;
  county.SetTag(code);
  county.SetExpanded(true);
  SetPageCaption(main, tree, rows);
  return county;
}

// The township and village nodes of the rows read so far: a row whose
// township (village) code differs from the previous row's starts a new one.
struct Regions {
  Regions(ctl::Nodes& n, const ctl::Node& c) : nodes(n), county(c), countyKey(c.Key()) {}
  // False when a node could not be added; newVillage tells whether the row
  // started a village (a township starts one too).
  bool Next(const ado::Field& townCode, const ado::Field& townName, const ado::Field& villageCode,
            const ado::Field& villageName) {
    newVillage = false;
    const QString t = townCode.Value().toString();
    if (!haveTown || t != town) {
      town = t;
      haveTown = true;
      haveVillage = false;
      townKey = countyKey + QStringLiteral("XZ") + t;
      townNode = nodes.Add(county, ctl::tvwChild, townKey, townName.Value().toString(),
                           kTownshipImage);
      if (!townNode) return false;
      townNode.SetTag(t);
      townNode.SetExpanded(true);
    }
    const QString v = villageCode.Value().toString();
    if (!haveVillage || v != village) {
      village = v;
      haveVillage = true;
      newVillage = true;
      villageKey = townKey + QStringLiteral("GC") + v;
      villageNode = nodes.Add(townNode, ctl::tvwChild, villageKey, villageName.Value().toString(),
                              kVillageImage);
      if (!villageNode) return false;
      villageNode.SetTag(v);
    }
    return true;
  }

  ctl::Nodes& nodes;
  ctl::Node county;
  QString countyKey;
  QString town, village, townKey, villageKey;
  bool haveTown = false, haveVillage = false, newVillage = false;
  ctl::Node townNode, villageNode;
};

void CloseStartProgressBar() {
  if (gStart) {
    gStart->close();
    delete gStart;
  }
  vb::DoEvents();
}

// Fills the household tree; returns when done or at the first failure.
void FillHouseholds(frmMain& main, Progress& progress) {
  ctl::TreeView* tree = main.TreeView1;
  if (!tree) return;
  ado::Recordset rs;
  if (!ReadRows(HouseholdQuery(), {}, rs)) return;
  const qsizetype rows = rs.RecordCount();
  progress.Start(rows, QStringLiteral("正在加载林户列表...."));
  vb::DoEvents();
  ctl::Nodes& nodes = tree->Nodes();
  const ctl::Node county = AddCounty(main, 1, nodes, rows);
  if (!county) return;

  const ado::Field townCode = rs.Fields(QStringLiteral("苏木镇编号"));
  const ado::Field townName = rs.Fields(QStringLiteral("苏木镇"));
  const ado::Field villageCode = rs.Fields(QStringLiteral("嘎查村编号"));
  const ado::Field villageName = rs.Fields(QStringLiteral("嘎查村"));
  const ado::Field name = rs.Fields(QStringLiteral("单位或个人"));
  const ado::Field id = rs.Fields(QStringLiteral("编号"));
  Regions regions(nodes, county);
  for (; !rs.Eof(); rs.MoveNext()) {
    progress.Step();
    if (!regions.Next(townCode, townName, villageCode, villageName)) return;
    const ctl::Node household = nodes.Add(regions.villageNode, ctl::tvwChild, QString(),
                                          myVBNormal().FieldValue(name), kHouseholdImage,
                                          kHouseholdSelected);
    if (!household) return;
    household.SetTag(id.Value());
  }
}

// Fills a certificate tree; returns when done or at the first failure.
void FillCertificates(frmMain& main, int treeNumber, Progress& progress) {
  ctl::TreeView* tree = TreeOf(main, treeNumber);
  if (!tree) return;
  // 申请 and 待审批 show households with numbered certificates; the others
  // hang the certificates, named by number and holder, under the village.
  const bool households = treeNumber <= 3;
  const QString status = PageOf(treeNumber);
  ado::Recordset rs;
  if (!ReadRows(CertificateQuery(!households), {status}, rs)) return;
  const qsizetype rows = rs.RecordCount();
  progress.Start(rows, QStringLiteral("正在") + status + QStringLiteral("列表...."));
  vb::DoEvents();
  ctl::Nodes& nodes = tree->Nodes();
  const ctl::Node county = AddCounty(main, treeNumber, nodes, rows);
  if (!county) return;

  const ado::Field townCode = rs.Fields(QStringLiteral("林户苏木镇编号"));
  const ado::Field townName = rs.Fields(QStringLiteral("林户苏木镇"));
  const ado::Field villageCode = rs.Fields(QStringLiteral("林户嘎查村编号"));
  const ado::Field villageName = rs.Fields(QStringLiteral("林户嘎查村"));
  const ado::Field householdId = rs.Fields(QStringLiteral("林户编号"));
  const ado::Field name = rs.Fields(QStringLiteral("单位或个人"));
  const ado::Field number = rs.Fields(QStringLiteral("林权证字号"));
  const ado::Field id = rs.Fields(QStringLiteral("编号"));
  Regions regions(nodes, county);
  QString household;
  bool haveHousehold = false;
  ctl::Node householdNode;
  int counter = 1;
  for (; !rs.Eof(); rs.MoveNext()) {
    progress.Step();
    if (!regions.Next(townCode, townName, villageCode, villageName)) return;
    if (regions.newVillage) {
      haveHousehold = false;
      counter = 1;
    }
    ctl::Node certificate;
    if (households) {
      const QString h = householdId.Value().toString();
      if (!haveHousehold || h != household) {
        household = h;
        haveHousehold = true;
        counter = 1;
        householdNode = nodes.Add(regions.villageNode, ctl::tvwChild,
                                  regions.villageKey + QStringLiteral("LHID") + h,
                                  myVBNormal().FieldValue(name), kHouseholdImage,
                                  kHouseholdSelected);
        if (!householdNode) return;
        householdNode.SetTag(h);
      }
      certificate = nodes.Add(householdNode, ctl::tvwChild, QString(), QString::number(counter),
                              kCertificateImage, kCertificateSelected);
      ++counter;
    } else {
      certificate = nodes.Add(regions.villageNode, ctl::tvwChild, QString(),
                              myVBNormal().FieldValue(number) + QLatin1Char('-') +
                                  myVBNormal().FieldValue(name),
                              kCertificateImage, kCertificateSelected);
    }
    if (!certificate) return;
    certificate.SetTag(id.Value());
  }
}

}  // namespace

bool IsCountyCode(const QString& code) {
  if (code.size() != 6) return false;
  for (const QChar c : code)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  return true;
}

QString HouseholdQuery() {
  // Grouped and sorted by the same columns: the rows of one township, and
  // of one village, come together, households by name and then by id.
  const QString columns = QStringLiteral("苏木镇编号,苏木镇,嘎查村编号,嘎查村,单位或个人,编号");
  return QStringLiteral("select ") + columns +
         QStringLiteral(" from 视图_林户 where 苏木镇编号 like ? group by ") + columns +
         QStringLiteral(" order by ") + columns;
}

QString CertificateQuery(bool byNumber) {
  QString sql = QStringLiteral(
      "select * from (select distinct * from (select * from 视图_林权证 where 状态=? and "
      "林户苏木镇编号 like ?)) order by 林户苏木镇编号,林户嘎查村编号,林户编号,");
  if (byNumber) {
    // Year (four digits, as text), "_", number (digits, as a whole number);
    // a number of any other form sorts after these, by its text, so that it
    // never fails the query.
    sql += QStringLiteral(
        "case when 林权证字号 glob '[0-9][0-9][0-9][0-9]_[0-9]*' and "
        "substr(林权证字号,6) not glob '*[^0-9]*' then 0 else 1 end,"
        "substr(林权证字号,1,4),cast(substr(林权证字号,6) as integer),林权证字号,");
  }
  return sql + QStringLiteral("编号");
}

frmStartProgressBar* StartProgressBar() { return gStart; }

void LoadTreeView1(frmMain& main, bool LoadNext) {
  if (main.TreeView1) main.TreeView1->Nodes().Clear();
  if (LoadNext) {
    delete gStart;
    gStart = new frmStartProgressBar(&main);
    gStart->show();
    vb::DoEvents();
  }
  Progress progress(1, LoadNext);
  FillHouseholds(main, progress);
  main.CurrentHouseholdNode = nullptr;
  main.EnableHouseholdTools();
  if (LoadNext) {
    if (myUserRole() == QStringLiteral("负责人"))
      main.LoadTreeView3(true);
    else
      main.LoadTreeView2(true);
  } else {
    progress.Close();
  }
}

void LoadCertificateTree(frmMain& main, int tree, bool LoadNext) {
  if (tree < 2 || tree > 6) return;
  if (ctl::TreeView* view = TreeOf(main, tree)) view->Nodes().Clear();
  Progress progress(tree, LoadNext);
  FillCertificates(main, tree, progress);
  if (!LoadNext) {
    progress.Close();
    return;
  }
  switch (tree) {
    case 2: main.LoadTreeView4(true); break;
    case 4: main.LoadTreeView5(true); break;
    case 5: main.LoadTreeView6(true); break;
    default: CloseStartProgressBar(); break;  // 待审批 and 注销 end their chains
  }
}

}  // namespace TreeLoaders
