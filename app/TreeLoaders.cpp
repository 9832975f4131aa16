#include "app/TreeLoaders.h"

#include <QPointer>
#include <QHash>
#include <QSet>
#include <QVariantList>
#include <functional>
#include <optional>
#include <vector>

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
#include "platform/vb/Conversion.h"
#include "platform/vb/Interaction.h"
#include "platform/vb/Strings.h"

namespace TreeLoaders {
namespace {

QPointer<frmStartProgressBar> gStart;

// Node pictures (1-based positions in the tree panes' image list).
constexpr int kCountyImage = 14, kTownshipImage = 15, kVillageImage = 16;
constexpr int kHouseholdImage = 2, kHouseholdSelected = 3;
constexpr int kCertificateImage = 12, kCertificateSelected = 13;

void SetPageCaption(frmMain& main, int tree, qsizetype count) {
  if (!main.ActiveBar31) return;
  bar::Band* nav = main.ActiveBar31->Bands(QStringLiteral("导航栏"));
  if (!nav) return;
  const QString name = frmMain::TreePageName(tree);
  if (bar::Band* page = nav->ChildBands(name))
    page->SetCaption(name + QLatin1Char('[') + QString::number(count) + QLatin1Char(']'));
}

// The progress display of one load: the tree's bar of the start window
// (LoadNext) or a progress window of its own. The bar takes a new value once
// a hundredth of the rows more is done (and at the end): it shows no finer
// step, and a value per row costs the bar a style query each.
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
      mDone = 0;
      mStride = qMax(1, max / 100);
      mNextShown = mStride;
    } else {
      mOwn.SetProgressBar(0, false, static_cast<int>(qMin<qsizetype>(rows, INT_MAX)), caption,
                          nullptr);
    }
  }
  void Step() {
    if (mLoadNext) {
      if (mBar && ++mDone >= mNextShown) Show();
    } else {
      mOwn.AddProgressBar(false);
    }
  }
  // Shows the steps done so far; runs when the load ends, done or not.
  void Finish() {
    if (mLoadNext && mBar && mDone > 0) Show();
  }
  void Close() {
    if (!mLoadNext) mOwn.CloseProgressBar();
  }

 private:
  void Show() {
    mBar->SetValue(qMin(mDone, mBar->Max()));
    mNextShown = mDone + mStride;
  }

  int mTree;
  bool mLoadNext;
  ctl::ProgressBar* mBar = nullptr;
  int mDone = 0, mStride = 1, mNextShown = 1;
  VBProgressBar mOwn;
};

// Reads the rows of a tree's query one at a time; `row` gets the values of
// the columns `names`, in that order. False (the tree stays empty) when the
// county code is not one or the query fails (the query shows its error).
bool ReadRows(const QString& sql, QVariantList params, const QStringList& names,
              const std::function<void(const QVariant* values)>& row) {
  if (!IsCountyCode(myUnitCode())) return false;
  params << myUnitCode() + QLatin1Char('%');
  QStringList columns;
  QVector<int> at;
  QVector<QVariant> picked(names.size());
  return myDbProject().ReadRows(
      sql, params, &columns,
      [&](const QVector<QVariant>& values) {
        if (at.isEmpty())
          for (const QString& name : names) at << columns.indexOf(name);
        for (qsizetype i = 0; i < at.size(); ++i)
          picked[i] = at[i] >= 0 ? values[at[i]] : QVariant();
        row(picked.constData());
        return true;
      },
      true);
}

// A node's text from a value: empty for NULL, trimmed otherwise.
QString Text(const QVariant& v) { return vb::IsNull(v) ? QString() : vb::Trim(vb::CStr(v)); }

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

// The registered villages with their townships, by village code, as
// 视图_地区管理 pairs them: a village has a code of 10 characters, a township
// one of 8, and a village belongs to the township whose code its first 8
// characters are. The tree queries read the tables and take the region names
// from here: a few hundred rows read once per tree instead of the nested
// saved queries evaluated per household and patch.
struct Village {
  QString town, townName, name;
};
using Villages = QHash<QString, Village>;

bool ReadVillages(Villages& out) {
  ado::Recordset rs;
  if (!myDbProject().Query(QStringLiteral("select 编号,名称 from 地区管理"), rs, true)) return false;
  QHash<QString, QString> towns;
  QList<std::pair<QString, QString>> villages;
  const ado::Field code = rs.Fields(0), name = rs.Fields(1);
  for (; !rs.Eof(); rs.MoveNext()) {
    const QVariant c = code.Value();
    if (c.isNull()) continue;
    const QString text = c.toString();
    if (vb::Len(text) == 8) towns.insert(text, name.Value().toString());
    else if (vb::Len(text) == 10) villages.push_back({text, name.Value().toString()});
  }
  out.clear();
  out.reserve(villages.size());
  for (const auto& [village, villageName] : villages) {
    const QString town = vb::Left(village, 8);
    const auto t = towns.constFind(town);
    if (t != towns.constEnd()) out.insert(village, {town, *t, villageName});
  }
  return true;
}

// The villages for a tree: read once for all the trees of a chain (the start
// progress window is open), for each load otherwise; null when they could
// not be read.
std::optional<Villages> gVillages;

const Villages* ChainVillages() {
  if (!gStart || !gVillages) {
    gVillages.reset();
    Villages read;
    if (!ReadVillages(read)) return nullptr;
    gVillages = std::move(read);
  }
  return &*gVillages;
}

// The township and village nodes of the rows read so far: a row whose
// township (village) code differs from the previous row's starts a new one.
struct Regions {
  Regions(ctl::Nodes& n, const ctl::Node& c) : nodes(n), county(c), countyKey(c.Key()) {}
  // False when a node could not be added; newVillage tells whether the row
  // started a village (a township starts one too).
  bool Next(const QString& code, const Village& v) {
    newVillage = false;
    if (!haveTown || v.town != town) {
      town = v.town;
      haveTown = true;
      haveVillage = false;
      townKey = countyKey + QStringLiteral("XZ") + town;
      townNode = nodes.Add(county, ctl::tvwChild, townKey, v.townName, kTownshipImage);
      if (!townNode) return false;
      townNode.SetTag(town);
      townNode.SetExpanded(true);
    }
    if (!haveVillage || code != village) {
      village = code;
      haveVillage = true;
      newVillage = true;
      villageKey = townKey + QStringLiteral("GC") + code;
      villageNode = nodes.Add(townNode, ctl::tvwChild, villageKey, v.name, kVillageImage);
      if (!villageNode) return false;
      villageNode.SetTag(code);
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
  gVillages.reset();
  if (gStart) {
    gStart->close();
    delete gStart;
  }
  vb::DoEvents();
}

struct Household {
  const Village* village;
  QString code, name;
  QVariant id;
};

bool ReadHouseholds(const Villages& villages, std::vector<Household>& rows) {
  return ReadRows(HouseholdQuery(), {},
                  {QStringLiteral("嘎查村编号"), QStringLiteral("单位或个人"), QStringLiteral("编号")},
                  [&](const QVariant* v) {
                    QString code = v[0].toString();
                    const auto it = villages.constFind(code);
                    if (it != villages.constEnd()) rows.push_back({&*it, std::move(code), Text(v[1]), v[2]});
                  });
}

// A certificate is listed where its household's village and its patches'
// villages are registered.
struct Certificate {
  const Village* village;
  QString code, household, name, number;
  QVariant id;
};

bool ReadCertificates(int treeNumber, const Villages& villages, std::vector<Certificate>& rows) {
  const bool households = treeNumber <= 3;
  return ReadRows(CertificateQuery(!households), {frmMain::TreePageName(treeNumber)},
                  {QStringLiteral("林户嘎查村编号"), QStringLiteral("图斑嘎查村编号"),
                   QStringLiteral("林户编号"), QStringLiteral("单位或个人"),
                   QStringLiteral("林权证字号"), QStringLiteral("编号")},
                  [&](const QVariant* v) {
                    QString code = v[0].toString();
                    const auto it = villages.constFind(code);
                    if (it == villages.constEnd() || !villages.contains(v[1].toString())) return;
                    rows.push_back({&*it, std::move(code), v[2].toString(), Text(v[3]),
                                    households ? QString() : Text(v[4]), v[5]});
                  });
}

// Fills the household tree; returns when done or at the first failure.
void FillHouseholds(frmMain& main, Progress& progress) {
  ctl::TreeView* tree = main.TreeView1;
  if (!tree) return;
  const Villages* villages = ChainVillages();
  if (!villages) return;
  std::vector<Household> rows;
  if (!ReadHouseholds(*villages, rows)) return;
  progress.Start(qsizetype(rows.size()), QStringLiteral("正在加载林户列表...."));
  vb::DoEvents();
  ctl::Nodes& nodes = tree->Nodes();
  const ctl::Node county = AddCounty(main, 1, nodes, qsizetype(rows.size()));
  if (!county) return;

  Regions regions(nodes, county);
  for (const Household& row : rows) {
    progress.Step();
    if (!regions.Next(row.code, *row.village)) return;
    const ctl::Node household = nodes.Add(regions.villageNode, ctl::tvwChild, QString(), row.name,
                                          kHouseholdImage, kHouseholdSelected);
    if (!household) return;
    household.SetTag(row.id);
  }
}

// Fills a certificate tree; returns when done or at the first failure.
void FillCertificates(frmMain& main, int treeNumber, Progress& progress) {
  ctl::TreeView* tree = main.TreeOfPage(treeNumber);
  if (!tree) return;
  // 申请 and 待审批 show households with numbered certificates; the others
  // hang the certificates, named by number and holder, under the village.
  const bool households = treeNumber <= 3;
  const QString status = frmMain::TreePageName(treeNumber);
  const Villages* villages = ChainVillages();
  if (!villages) return;
  std::vector<Certificate> rows;
  if (!ReadCertificates(treeNumber, *villages, rows)) return;
  progress.Start(qsizetype(rows.size()), QStringLiteral("正在") + status + QStringLiteral("列表...."));
  vb::DoEvents();
  ctl::Nodes& nodes = tree->Nodes();
  const ctl::Node county = AddCounty(main, treeNumber, nodes, qsizetype(rows.size()));
  if (!county) return;

  Regions regions(nodes, county);
  const QString* household = nullptr;
  ctl::Node householdNode;
  int counter = 1;
  for (const Certificate& row : rows) {
    progress.Step();
    if (!regions.Next(row.code, *row.village)) return;
    if (regions.newVillage) household = nullptr;
    ctl::Node certificate;
    if (households) {
      if (!household || row.household != *household) {
        household = &row.household;
        counter = 1;
        householdNode = nodes.Add(regions.villageNode, ctl::tvwChild,
                                  regions.villageKey + QStringLiteral("LHID") + row.household,
                                  row.name, kHouseholdImage, kHouseholdSelected);
        if (!householdNode) return;
        householdNode.SetTag(row.household);
      }
      certificate = nodes.Add(householdNode, ctl::tvwChild, QString(), QString::number(counter),
                              kCertificateImage, kCertificateSelected);
      ++counter;
    } else {
      certificate = nodes.Add(regions.villageNode, ctl::tvwChild, QString(),
                              row.number + QLatin1Char('-') + row.name, kCertificateImage,
                              kCertificateSelected);
    }
    if (!certificate) return;
    certificate.SetTag(row.id);
  }
}


// ---- Refreshing a loaded tree -------------------------------------------------

// A node as the tree should show it, with its children.
struct Wanted {
  QString key, text;
  QVariant tag;
  int image = 0, selected = 0;
  bool expanded = false;
  std::vector<Wanted> children;
  // Which node of the tree it is: a region and the households of 申请 and
  // 待审批 by their key, the other nodes by their record id.
  QString Identity() const { return key.isEmpty() ? QStringLiteral("#") + tag.toString() : key; }
};

QString IdentityOf(const ctl::Node& n) {
  return n.Key().isEmpty() ? QStringLiteral("#") + n.Tag().toString() : n.Key();
}

// The township and village nodes of the county, in order, for the leaves
// of each row: `leaf(i, village node)` gives the leaves of row i into it.
template <class Row, class Leaves>
std::vector<Wanted> RegionsOf(const std::vector<Row>& rows, Leaves leaf) {
  const QString countyKey = QStringLiteral("QX") + myUnitCode();
  std::vector<Wanted> towns;
  QString town, village;
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    const Village& v = *row.village;
    if (towns.empty() || v.town != town) {
      town = v.town;
      village.clear();
      towns.push_back({countyKey + QStringLiteral("XZ") + town, v.townName, town, kTownshipImage, 0, true, {}});
    }
    Wanted& t = towns.back();
    if (t.children.empty() || row.code != village) {
      village = row.code;
      t.children.push_back({t.key + QStringLiteral("GC") + village, v.name, village, kVillageImage, 0, false, {}});
    }
    leaf(i, t.children.back());
  }
  return towns;
}

// The node after `previous` under `parent` (its first child without one).
ctl::Node AddAfter(ctl::Nodes& nodes, const ctl::Node& parent, const ctl::Node& previous, const Wanted& w) {
  ctl::Node n;
  if (previous)
    n = nodes.Add(previous, ctl::tvwNext, w.key, w.text, w.image, w.selected);
  else if (const ctl::Node first = parent.Child())
    n = nodes.Add(first, ctl::tvwPrevious, w.key, w.text, w.image, w.selected);
  else
    n = nodes.Add(parent, ctl::tvwChild, w.key, w.text, w.image, w.selected);
  if (n) {
    n.SetTag(w.tag);
    if (w.expanded) n.SetExpanded(true);
  }
  return n;
}

// Makes the children of `parent` those wanted, in order: a node that is
// wanted and in its place keeps itself (its selection, its expansion), its
// text and pictures set when they differ; only the others are added or
// taken out. False when a node could not be added.
bool SyncChildren(ctl::Nodes& nodes, const ctl::Node& parent, const std::vector<Wanted>& wanted) {
  QSet<QString> wantedIds;
  for (const Wanted& w : wanted) wantedIds.insert(w.Identity());
  QHash<QString, ctl::Node> have;
  for (ctl::Node n = parent.Child(); n; n = n.Next()) have.insert(IdentityOf(n), n);
  ctl::Node previous;
  for (const Wanted& w : wanted) {
    ctl::Node at = previous ? previous.Next() : parent.Child();
    // Nodes no longer wanted go as they are met.
    while (at && !wantedIds.contains(IdentityOf(at))) {
      const ctl::Node gone = at;
      at = at.Next();
      have.remove(IdentityOf(gone));
      nodes.Remove(gone);
    }
    ctl::Node n = have.take(w.Identity());
    if (n && n != at) {
      nodes.Remove(n);
      n = ctl::Node();
    }
    if (!n) {
      n = AddAfter(nodes, parent, previous, w);
      if (!n) return false;
    } else {
      if (n.Text() != w.text) n.SetText(w.text);
      if (n.Image() != w.image) n.SetImage(w.image);
      if (n.SelectedImage() != w.selected) n.SetSelectedImage(w.selected);
    }
    if (!SyncChildren(nodes, n, w.children)) return false;
    previous = n;
  }
  for (ctl::Node n = previous ? previous.Next() : parent.Child(); n;) {
    const ctl::Node gone = n;
    n = n.Next();
    nodes.Remove(gone);
  }
  return true;
}

// The wanted nodes of a tree under its county node, and the count its page
// shows; false when the rows could not be read.
bool WantedOf(int treeNumber, const Villages& villages, std::vector<Wanted>& towns, qsizetype& count) {
  if (treeNumber == 1) {
    std::vector<Household> rows;
    if (!ReadHouseholds(villages, rows)) return false;
    towns = RegionsOf(rows, [&](size_t i, Wanted& village) {
      village.children.push_back({QString(), rows[i].name, rows[i].id, kHouseholdImage, kHouseholdSelected, false, {}});
    });
    count = qsizetype(rows.size());
    return true;
  }
  std::vector<Certificate> rows;
  if (!ReadCertificates(treeNumber, villages, rows)) return false;
  const bool households = treeNumber <= 3;
  towns = RegionsOf(rows, [&](size_t i, Wanted& village) {
    const Certificate& row = rows[i];
    if (!households) {
      village.children.push_back({QString(), row.number + QLatin1Char('-') + row.name, row.id, kCertificateImage,
                                  kCertificateSelected, false, {}});
      return;
    }
    if (village.children.empty() || village.children.back().tag.toString() != row.household)
      village.children.push_back({village.key + QStringLiteral("LHID") + row.household, row.name, row.household,
                                  kHouseholdImage, kHouseholdSelected, false, {}});
    std::vector<Wanted>& certificates = village.children.back().children;
    certificates.push_back({QString(), QString::number(certificates.size() + 1), row.id, kCertificateImage,
                            kCertificateSelected, false, {}});
  });
  count = qsizetype(rows.size());
  return true;
}
}  // namespace

bool IsCountyCode(const QString& code) {
  if (code.size() != 6) return false;
  for (const QChar c : code)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  return true;
}

// The trees read the tables (with their indexes) rather than 视图_林户 and
// 视图_林权证, and take the names of the regions from ReadVillages. A
// township code is the first eight characters of its village codes, so rows
// in order of the village code come township by township, and a village code
// begins with the county code exactly when its township code does.
QString HouseholdQuery() {
  return QStringLiteral(
      "select 嘎查村编号,单位或个人,编号 from 林户 where 嘎查村编号 like ? "
      "order by 嘎查村编号,单位或个人,编号");
}

QString CertificateQuery(bool byNumber) {
  // One row per certificate and distinct combination of the columns its
  // patches give (village, ownership, co-owners), as the saved query lists it.
  QString sql = QStringLiteral(
      "select distinct 林权证.编号 as 编号,林权证.林权证字号 as 林权证字号,"
      "林户图斑.林户编号 as 林户编号,林户.单位或个人 as 单位或个人,"
      "林户.嘎查村编号 as 林户嘎查村编号,图斑.嘎查村编号 as 图斑嘎查村编号,"
      "图斑.林地权属 as 林地权属,图斑.林木权属 as 林木权属,"
      "IIf(图斑.编号 In (select 图斑编号 from 共有权利人),'是','否') as 联户 "
      "from 林权证 cross join 林户图斑 cross join 图斑 cross join 林户 "
      "where 林权证.状态=? and 林户图斑.林权证编号=林权证.编号 and 图斑.编号=林户图斑.图斑编号 "
      "and 林户.编号=林户图斑.林户编号 and 林户.嘎查村编号 like ? "
      "order by 林户嘎查村编号,林户编号,");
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
    gVillages.reset();
    delete gStart;
    gStart = new frmStartProgressBar(&main);
    gStart->show();
    vb::DoEvents();
  }
  Progress progress(1, LoadNext);
  FillHouseholds(main, progress);
  progress.Finish();
  main.CurrentHouseholdNode = ctl::Node();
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
  if (ctl::TreeView* view = main.TreeOfPage(tree)) view->Nodes().Clear();
  Progress progress(tree, LoadNext);
  FillCertificates(main, tree, progress);
  progress.Finish();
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

void RefreshTree(frmMain& main, int tree) {
  ctl::TreeView* view = tree == 1 ? main.TreeView1 : main.TreeOfPage(tree);
  if (!view || tree < 1 || tree > 6) return;
  // A tree that was never loaded has nothing to bring in line.
  const ctl::Node county = view->Nodes().Item(QStringLiteral("QX") + myUnitCode());
  if (!county) return;
  Villages villages;
  std::vector<Wanted> towns;
  qsizetype count = 0;
  if (!ReadVillages(villages) || !WantedOf(tree, villages, towns, count)) return;
  if (!SyncChildren(view->Nodes(), county, towns)) {
    // The rows no longer fit the nodes (a key taken twice): loaded anew.
    if (tree == 1) LoadTreeView1(main, false);
    else LoadCertificateTree(main, tree, false);
    return;
  }
  SetPageCaption(main, tree, count);
  if (tree == 1 && main.CurrentHouseholdNode.IsNothing()) {
    main.CurrentHouseholdNode = ctl::Node();
    main.EnableHouseholdTools();
  }
}

}  // namespace TreeLoaders
