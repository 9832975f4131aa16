#include "import/workbench/WorkbenchCad.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <cmath>

#include "editing/MoRepairLayer.h"
#include "foundation/VBFile.h"
#include "foundation/VBNormal.h"
#include "import/workbench/WorkbenchRecords.h"
#include "platform/mo/Shape.h"
#include "platform/office/Workbook.h"
#include "platform/vb/Conversion.h"

namespace workbench {

namespace {

const QString kPoints = QStringLiteral("勘界表生成");
const QString kAreas = QStringLiteral("CADArea");
const QString kPatches = QStringLiteral("林相图层");
const QString kOverlaps = QStringLiteral("重叠");
const QString kTheme = QStringLiteral("theme1");
const QString kWelfare = QStringLiteral("公益林");
const QString kState = QStringLiteral("State");
const QString kId = QStringLiteral("ID");
const QString kPatchId = QStringLiteral("图斑编号");
const QString kOverlapMark = QStringLiteral("text");

constexpr int kCardColumns = 31;
constexpr int kCardX = 8, kCardY = 9;
constexpr double kVertexNear = 20, kCandidateNear = 30;

QString LinkFolder(const WorkbenchRun& run) { return LinkFolderOf(run.workFolder); }

// The duplicate list: the file of the settings when one is set there, else
// a1.txt of the work folder the pass runs on.
QString DuplicateList(const WorkbenchRun& run) {
  const QString set = DuplicateListPath();
  const QString byDefault = WorkFolder().isEmpty() ? QString() : WorkFolder() + QStringLiteral("/a1.txt");
  return set.isEmpty() || set == byDefault ? QDir(run.workFolder).filePath(QStringLiteral("a1.txt")) : set;
}

// The survey-card workbook of the work folder: the .xls, else an .xlsx of
// the same name.
QString CardWorkbook(const WorkbenchRun& run) {
  const QString xls = QDir(run.workFolder).filePath(QStringLiteral("表格/林权勘查登记卡.xls"));
  const QString xlsx = xls + QLatin1Char('x');
  return !QFileInfo::exists(xls) && QFileInfo::exists(xlsx) ? xlsx : xls;
}

// The shape of the record, or nothing when it is not a `T`.
template <class T>
std::optional<T> ShapeAs(const LayerRecords& l, int fid) {
  const mo::Shape s = l.Store().ShapeOf(fid);
  if constexpr (std::is_same_v<T, mo::Point>) {
    if (const mo::Point* p = s.AsPoint()) return *p;
  } else {
    if (const mo::Polygon* p = s.AsPolygon()) return *p;
  }
  return std::nullopt;
}

// Whether a vertex of the polygon lies less than kVertexNear from q in X and in Y.
bool HasVertexNear(const mo::Polygon& polygon, const mo::Point& q) {
  const mo::Parts& parts = polygon.Parts();
  for (int i = 0; i < parts.Count(); ++i)
    for (const mo::Point& v : parts.Item(i).Vertices())
      if (std::abs(v.X() - q.X()) < kVertexNear && std::abs(v.Y() - q.Y()) < kVertexNear)
        return true;
  return false;
}

// The matches of a pass between card points and areas, kept aside while it
// searches and written once it has walked every point: a record written
// goes beside the layer's spatial index until the index is packed again, so
// writes between the searches would slow every search after them.
class Matches {
 public:
  Matches(const LayerRecords& points, const LayerRecords& areas)
      : mPoints(points), mAreas(areas), mPointTaken(std::size_t(points.Store().RecordCount())),
        mAreaTaken(std::size_t(areas.Store().RecordCount())) {}
  // The records among `fids` not marked "已导入" nor matched in this pass.
  std::vector<int> FreePoints(const std::vector<int>& fids) const { return Free(mPoints, fids, mPointTaken); }
  std::vector<int> FreeAreas(const std::vector<int>& fids) const { return Free(mAreas, fids, mAreaTaken); }
  void Add(int p, int s) {
    mPairs.emplace_back(p, s);
    mPointTaken[std::size_t(p)] = mAreaTaken[std::size_t(s)] = 1;
  }
  // Keeps the pairs that `take` takes, in order; the number kept.
  int KeepOnly(const std::function<bool(int p, int s)>& take) {
    std::erase_if(mPairs, [&](const std::pair<int, int>& m) { return !take(m.first, m.second); });
    return int(mPairs.size());
  }
  // Marks both of each pair "已导入", the area with the point's ID. The
  // number of pairs marked.
  int Write(LayerRecords& points, LayerRecords& areas) const {
    int written = 0;
    for (const auto& [p, s] : mPairs)
      if (points.Set(p, {{kState, kMatched}}) && areas.Set(s, {{kId, points.Value(p, kId)}, {kState, kMatched}}))
        ++written;
    return written;
  }

 private:
  static std::vector<int> Free(const LayerRecords& l, const std::vector<int>& fids, const std::vector<char>& taken) {
    std::vector<int> out;
    for (int fid : l.Unmatched(fids))
      if (!taken[std::size_t(fid)]) out.push_back(fid);
    return out;
  }
  const LayerRecords &mPoints, &mAreas;
  std::vector<char> mPointTaken, mAreaTaken;
  std::vector<std::pair<int, int>> mPairs;
};

// Two polygons alike enough for their overlap to count: the larger at most
// 1 + t times the smaller, and what only one of them covers less than t
// times the smaller (t = 0.5: one and a half times, half).
bool SimilarPolygons(const mo::Polygon& a, const mo::Polygon& b, double t) {
  const double a1 = std::abs(a.Area()), a2 = std::abs(b.Area());
  const double smaller = std::min(a1, a2);
  if (smaller <= 0 || std::abs(a1 - a2) > t * smaller) return false;
  const mo::Shape apart = a.Xor(b);
  const double x = apart.IsNothing() ? 0 : std::abs(apart.Area());
  return x == 0 || x < t * smaller;
}

// The trimmed text of a field of a record; "" for a missing field or NULL.
QString TextOf(const mo::FeatureStore& store, int field, int fid) {
  if (field < 0) return QString();
  const QVariant v = store.Value(fid, field);
  return v.isNull() ? QString() : v.toString().remove(QChar(0)).trimmed();
}

// The duplicate points of `layer` as record numbers (see EqualFeatures).
std::vector<int> DuplicatePoints(const mo::MapLayer& layer) {
  const std::shared_ptr<mo::Recordset> rs = layer.Records();
  if (!rs) return {};
  const std::shared_ptr<mo::FeatureStore> store = rs->Store();
  const int field = store->TableDesc().IndexOf(QStringLiteral("newfield10"));
  auto number = [&](int fid) {
    return field < 0 ? 0.0 : myVBNormal().NullNum(store->Value(fid, field)).toDouble();
  };
  return MoRepairLayer().EqualFeatureIds(&layer, [&](int a, int b) {
    const double x = number(a), y = number(b), d = std::abs(x - y);
    return d < 0.01 * std::abs(x) && d < 0.01 * std::abs(y);
  });
}

// The texts of `field` of the records, each once, in order.
QStringList ValuesOf(const mo::MapLayer& layer, const std::vector<int>& fids, const QString& field) {
  QStringList out;
  if (fids.empty()) return out;
  const std::shared_ptr<mo::FeatureStore> store = layer.Records()->Store();
  const int i = store->TableDesc().IndexOf(field);
  QSet<QString> seen;
  for (int fid : fids) {
    const QString v = TextOf(*store, i, fid);
    if (!v.isEmpty() && !seen.contains(v)) {
      seen.insert(v);
      out.append(v);
    }
  }
  return out;
}

// Shows the duplicates and, after Yes, deletes them by record number.
bool DeleteDuplicates(Pass& pass, LayerRecords& records, const std::vector<int>& fids,
                      const QString& idField) {
  if (fids.empty() || !ConfirmDeletion(records, fids, idField)) return true;
  pass.OpenProgress(static_cast<int>(fids.size()), QStringLiteral("正在删除..."));
  records.Delete(fids, [&] { pass.Step(); });
  pass.CloseProgress();
  return pass.Run().failure.isEmpty();
}

// Command5 and Command6.
bool DeleteDuplicateAreas(WorkbenchRun& run) {
  Pass pass(run);
  std::vector<mo::MapLayer> l;
  if (!OpenLayers(pass, LinkFolder(run), {{kAreas, true}}, l)) return false;
  LayerRecords areas(pass, l[0]);
  return DeleteDuplicates(pass, areas, MoRepairLayer().EqualFeatureIds(&l[0]), kPatchId);
}

}  // namespace

QStringList EqualFeatures(const mo::MapLayer* layer, const QString& idField) {
  if (!layer || !layer->Valid()) return {};
  return ValuesOf(*layer, DuplicatePoints(*layer), idField);
}

bool Command2(WorkbenchRun& run) {
  Pass pass(run);
  std::vector<mo::MapLayer> l;
  if (!OpenLayers(pass, BackupLinkFolderOf(run.workFolder), {{kPoints, true}}, l)) return false;
  const QString path = CardWorkbook(run);
  office::Workbook book;
  const office::Status opened = book.Open(path);
  office::Sheet* sheet = opened ? book.SheetAt(1) : nullptr;
  if (!sheet)
    return pass.Fail(QStringLiteral("无法打开表格：%1\n%2").arg(QDir::toNativeSeparators(path), opened.text));
  LayerRecords points(pass, l[0]);
  // Every row written below row 1, which holds the headings.
  const std::vector<int> rows = sheet->Rows(2);
  pass.OpenProgress(int(rows.size()));
  for (const int row : rows) {
    pass.Step();
    bool blank = true;
    for (int n = 1; n <= kCardColumns && blank; ++n) blank = sheet->Text(row, n).trimmed().isEmpty();
    if (blank) continue;
    bool okX = false, okY = false;
    const qint32 x = vb::CLng(sheet->Text(row, kCardX), &okX);
    const qint32 y = vb::CLng(sheet->Text(row, kCardY), &okY);
    if (!okX || !okY) {
      pass.Note(QStringLiteral("林权勘查登记卡第%1行：坐标不是数字").arg(row));
      continue;
    }
    points.Add(mo::Shape(mo::Point(x, y)), [&](const QString& field) {
      bool ok = false;
      const int n = field.startsWith(QStringLiteral("newfield"), Qt::CaseInsensitive) ? field.mid(8).toInt(&ok) : 0;
      return ok && n >= 1 && n <= kCardColumns ? QVariant(sheet->Text(row, n)) : QVariant();
    });
  }
  pass.CloseProgress();
  return points.Save();
}

bool Command3(WorkbenchRun& run) {
  Pass pass(run);
  std::vector<mo::MapLayer> l;
  if (!OpenLayers(pass, LinkFolder(run), {{kPoints, true}, {kAreas, true}, {kPatches, true}}, l)) return false;
  LayerRecords points(pass, l[0]), areas(pass, l[1]), patches(pass, l[2]);
  const std::vector<int> unmatched = points.Unmatched();
  Matches matches(points, areas);
  pass.OpenProgress(static_cast<int>(unmatched.size()));
  for (int p : unmatched) {
    if (const std::optional<mo::Point> q = ShapeAs<mo::Point>(points, p)) {
      int n = 0, m = -1;
      for (int s : matches.FreeAreas(areas.Near(mo::Shape(*q), kCandidateNear))) {
        const std::optional<mo::Polygon> polygon = ShapeAs<mo::Polygon>(areas, s);
        if (polygon && HasVertexNear(*polygon, *q)) {
          m = s;
          ++n;
        }
      }
      if (n == 1) matches.Add(p, m);
    }
    pass.Step();
  }
  pass.CloseProgress();
  // A pair is marked only once its feature is in 林相图层's files: one the
  // layer refuses, or a failed write, leaves the pair to be matched again.
  const int added = matches.KeepOnly([&](int p, int s) {
    return patches.Add(areas.Store().ShapeOf(s), [&](const QString& field) { return points.Value(p, field); });
  });
  if (!patches.Save()) {
    pass.PlayClosingSound();
    return false;
  }
  pass.Count(added);
  matches.Write(points, areas);
  const bool saved = points.Save() && areas.Save();
  pass.PlayClosingSound();
  return saved;
}

bool Command8(WorkbenchRun& run) {
  Pass pass(run);
  std::vector<mo::MapLayer> l;
  if (!OpenLayers(pass, LinkFolder(run), {{kPoints, true}, {kAreas, true}}, l)) return false;
  LayerRecords points(pass, l[0]), areas(pass, l[1]);
  const std::vector<int> unmatched = points.Unmatched();
  Matches matches(points, areas);
  pass.OpenProgress(static_cast<int>(unmatched.size()));
  for (int p : unmatched) {
    if (const std::optional<mo::Point> q = ShapeAs<mo::Point>(points, p)) {
      const std::vector<int> holders = matches.FreeAreas(areas.Near(mo::Shape(*q), 0));
      if (holders.size() == 1) {
        const int s = holders.front();
        // Another unmatched card in or on the polygon leaves it to neither.
        const QString id = points.Text(p, kId);
        bool shared = false;
        for (int other : matches.FreePoints(points.Near(areas.Store().ShapeOf(s), 0)))
          shared = shared || (other != p && points.Text(other, kId) != id);
        if (!shared) matches.Add(p, s);
      }
    }
    pass.Step();
  }
  pass.CloseProgress();
  pass.Buffered(matches.Write(points, areas));
  const bool saved = points.Save() && areas.Save();
  if (saved) pass.Written();
  pass.PlayClosingSound();
  return saved;
}

bool Command9(WorkbenchRun& run) {
  Pass pass(run);
  std::vector<mo::MapLayer> l;
  if (!OpenLayers(pass, LinkFolder(run), {{kPoints, true}}, l)) return false;
  LayerRecords points(pass, l[0]);
  const std::vector<int> duplicates = DuplicatePoints(l[0]);
  const QStringList ids = ValuesOf(l[0], duplicates, kId);
  const bool deleted = DeleteDuplicates(pass, points, duplicates, kId);
  const QString list = DuplicateList(run);
  const bool listed = myVBFile().OutputText(list, ids);
  pass.PlayClosingSound();
  if (!deleted) return false;
  return listed || pass.Fail(QStringLiteral("重复列表没能写入：%1").arg(QDir::toNativeSeparators(list)));
}

bool Command4(WorkbenchRun& run) {
  Pass pass(run);
  std::vector<mo::MapLayer> l;
  if (!OpenLayers(pass, LinkFolder(run), {{kTheme, true}}, l)) return false;
  LayerRecords theme(pass, l[0]);
  const std::vector<int> fids = theme.All();
  pass.OpenProgress(static_cast<int>(fids.size()));
  qint64 number = 0;
  for (int fid : fids) {
    theme.Set(fid, {{kId, ++number}});
    pass.Progress().AddProgressBar(false);  // steps without running pending events
  }
  pass.CloseProgress();
  return theme.Save();
}

bool Command5(WorkbenchRun& run) { return DeleteDuplicateAreas(run); }
bool Command6(WorkbenchRun& run) { return DeleteDuplicateAreas(run); }

bool Command7(WorkbenchRun& run) {
  Pass pass(run);
  std::vector<mo::MapLayer> l;
  if (!OpenLayers(pass, LinkFolder(run), {{kAreas, true}, {kOverlaps, true}}, l)) return false;
  LayerRecords areas(pass, l[0]), overlaps(pass, l[1]);
  const std::vector<int> fids = areas.All();
  // The marks are written once every polygon is examined (see Matches).
  std::vector<char> marked(std::size_t(areas.Store().RecordCount()));
  pass.OpenProgress(static_cast<int>(fids.size()));
  for (int a : fids) {
    if (const std::optional<mo::Polygon> A = ShapeAs<mo::Polygon>(areas, a)) {
      const QString number = areas.Text(a, kPatchId);
      // The neighbours are fixed before `a` is marked.
      std::vector<int> neighbours;
      for (int b : areas.Near(mo::Shape(*A), 0))
        if (!marked[std::size_t(b)] && areas.Text(b, kPatchId) != number &&
            areas.Text(b, kOverlapMark) != QStringLiteral("1"))
          neighbours.push_back(b);
      for (int b : neighbours) {
        const std::optional<mo::Polygon> B = ShapeAs<mo::Polygon>(areas, b);
        if (!B || !SimilarPolygons(*A, *B, 0.5)) continue;
        // Polygons that only touch share no area to write.
        const mo::Shape x = A->Intersect(*B);
        if (!x.AsPolygon() || std::abs(x.Area()) <= 0) continue;
        if (overlaps.Add(x, [](const QString&) { return QVariant(); })) {
          marked[std::size_t(a)] = 1;
          pass.Buffered();
        }
      }
    }
    pass.Step();
  }
  pass.CloseProgress();
  for (int a : fids)
    if (marked[std::size_t(a)]) areas.Set(a, {{kOverlapMark, QStringLiteral("1")}});
  const bool saved = overlaps.Save() && areas.Save();
  if (saved) pass.Written();
  pass.PlayClosingSound();
  return saved;
}

bool Command12(WorkbenchRun& run) {
  Pass pass(run);
  std::vector<mo::MapLayer> l;
  if (!pass.OpenDatabase(run.workFolder) ||
      !OpenLayers(pass, LinkFolder(run), {{kAreas, false}, {kWelfare, false}, {kPatches, true}}, l))
    return false;
  ado::Recordset rs;
  if (!pass.ReadRows(QStringLiteral("全部数据"), rs)) return false;
  const LayerRecords areas(pass, l[0]), welfare(pass, l[1]);
  LayerRecords patches(pass, l[2]);
  QHash<QString, int> columns;  // by lower-case name
  for (int i = 0; i < rs.FieldCount(); ++i) columns.insert(rs.Fields(i).Name().toLower(), i);
  pass.OpenProgress(static_cast<int>(rs.RecordCount()));
  for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
    const QString source = Text(rs.Fields(QStringLiteral("数据来源")));
    const LayerRecords* from = source == QStringLiteral("勘界表")     ? &areas
                               : source == QStringLiteral("公益林表") ? &welfare
                                                                      : nullptr;
    const std::vector<int> found = from ? from->Equal(kId, rs.Fields(kId).Value()) : std::vector<int>();
    if (!found.empty() && patches.Add(from->Store().ShapeOf(found.front()), [&](const QString& field) {
          const auto it = columns.constFind(field.toLower());
          return it == columns.cend() ? QVariant() : rs.Fields(*it).Value();
        }))
      pass.Buffered();
    pass.Step();
  }
  pass.CloseProgress();
  if (!patches.Save()) return false;
  pass.Written();
  return true;
}

}  // namespace workbench
