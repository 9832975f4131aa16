#include "import/workbench/WorkbenchCad.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <cmath>

#include "data/VBDbOper.h"
#include "editing/MoRepairLayer.h"
#include "foundation/VBFile.h"
#include "foundation/VBNormal.h"
#include "import/workbench/WorkbenchRecords.h"
#include "platform/mo/Shape.h"
#include "platform/office/Workbook.h"
#include "platform/vb/Conversion.h"

using workbench::kMatched;
using workbench::LayerFolder;
using workbench::LayerRecords;
using workbench::Progress;

namespace {

const QString kLinkFolder = QStringLiteral("关联");
const QString kBackupFolder = QStringLiteral("备份_关联");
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

QString LinkFolder(const WorkbenchRun& run) { return QDir(run.workFolder).filePath(kLinkFolder); }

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

// The points of a survey card both marked matched, the polygon with the
// point's ID.
bool MarkMatched(LayerRecords& points, int p, LayerRecords& areas, int s) {
  return points.Set(p, {{kState, kMatched}}) &&
         areas.Set(s, {{kId, points.Value(p, kId)}, {kState, kMatched}});
}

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

// The duplicate points of `layer` as record numbers (see EqualFeatures).
std::vector<int> DuplicatePoints(const mo::MapLayer& layer) {
  const LayerRecords records(layer);
  const int field = records.Field(QStringLiteral("newfield10"));
  auto number = [&](int fid) {
    return field < 0 ? 0.0 : myVBNormal().NullNum(records.Store().Value(fid, field)).toDouble();
  };
  return MoRepairLayer().EqualFeatureIds(&layer, [&](int a, int b) {
    const double x = number(a), y = number(b), d = std::abs(x - y);
    return d < 0.01 * std::abs(x) && d < 0.01 * std::abs(y);
  });
}

// The texts of `field` of the records, each once, in order.
QStringList ValuesOf(const LayerRecords& records, const std::vector<int>& fids, const QString& field) {
  QStringList out;
  QSet<QString> seen;
  for (int fid : fids) {
    const QString v = records.Text(fid, field);
    if (!v.isEmpty() && !seen.contains(v)) {
      seen.insert(v);
      out.append(v);
    }
  }
  return out;
}

// Shows the duplicates and, after Yes, deletes them by record number.
void DeleteDuplicates(LayerRecords& records, const std::vector<int>& fids, const QString& idField) {
  if (fids.empty() || !workbench::ConfirmDeletion(records, fids, idField)) return;
  Progress progress(static_cast<qsizetype>(fids.size()), QStringLiteral("正在删除..."));
  records.Delete(fids, [&] { progress.Step(); });
}

// Command5 and Command6.
bool DeleteDuplicateAreas(WorkbenchRun& run) {
  LayerFolder folder;
  std::vector<mo::MapLayer> l;
  if (!folder.Open(run, LinkFolder(run), {{kAreas, true}}, l)) return false;
  LayerRecords areas(l[0]);
  DeleteDuplicates(areas, MoRepairLayer().EqualFeatureIds(&l[0]), kPatchId);
  return workbench::ReportWrites(run, {&areas});
}

}  // namespace

QStringList EqualFeatures(const mo::MapLayer* layer, const QString& idField) {
  if (!layer || !layer->Valid()) return {};
  return ValuesOf(LayerRecords(*layer), DuplicatePoints(*layer), idField);
}

bool Command2(WorkbenchRun& run) {
  LayerFolder folder;
  std::vector<mo::MapLayer> l;
  if (!folder.Open(run, QDir(run.workFolder).filePath(kBackupFolder), {{kPoints, true}}, l))
    return false;
  const QString path = CardWorkbook(run);
  office::Workbook book;
  const office::Status opened = book.Open(path);
  office::Sheet* sheet = opened ? book.SheetAt(1) : nullptr;
  if (!sheet) {
    run.failure = QStringLiteral("无法打开表格：") + QDir::toNativeSeparators(path);
    return false;
  }
  LayerRecords points(l[0]);
  QStringList badRows;
  const int last = sheet->MaxRow();
  {
    Progress progress(std::max(last - 1, 0));
    for (int row = 2; row <= last; ++row) {
      progress.Step();
      bool blank = true;
      for (int n = 1; n <= kCardColumns && blank; ++n) blank = sheet->Text(row, n).trimmed().isEmpty();
      if (blank) continue;
      bool okX = false, okY = false;
      const qint32 x = vb::CLng(sheet->Text(row, kCardX), &okX);
      const qint32 y = vb::CLng(sheet->Text(row, kCardY), &okY);
      if (!okX || !okY) {
        badRows.append(QString::number(row));
        continue;
      }
      points.Add(mo::Shape(mo::Point(x, y)), [&](const QString& field) {
        if (!field.startsWith(QStringLiteral("newfield"), Qt::CaseInsensitive)) return QVariant();
        bool ok = false;
        const int n = field.mid(8).toInt(&ok);
        return ok && n >= 1 && n <= kCardColumns ? QVariant(sheet->Text(row, n)) : QVariant();
      });
    }
  }
  points.Commit();
  if (!workbench::ReportWrites(run, {&points})) return false;
  if (badRows.isEmpty()) return true;
  run.failure = QStringLiteral("第") + badRows.mid(0, 20).join(QStringLiteral("、")) +
                (badRows.size() > 20 ? QStringLiteral("…") : QString()) +
                QStringLiteral("行的坐标不是数字，未生成点。");
  return false;
}

bool Command3(WorkbenchRun& run) {
  LayerFolder folder;
  std::vector<mo::MapLayer> l;
  if (!folder.Open(run, LinkFolder(run), {{kPoints, true}, {kAreas, true}, {kPatches, true}}, l))
    return false;
  LayerRecords points(l[0]), areas(l[1]), patches(l[2]);
  const std::vector<int> unmatched = points.Unmatched();
  {
    Progress progress(static_cast<qsizetype>(unmatched.size()));
    for (int p : unmatched) {
      if (const std::optional<mo::Point> q = ShapeAs<mo::Point>(points, p)) {
        int n = 0, m = -1;
        for (int s : areas.Unmatched(areas.Near(mo::Shape(*q), kCandidateNear))) {
          const std::optional<mo::Polygon> polygon = ShapeAs<mo::Polygon>(areas, s);
          if (polygon && HasVertexNear(*polygon, *q)) {
            m = s;
            ++n;
          }
        }
        if (n == 1 && MarkMatched(points, p, areas, m) &&
            patches.Add(areas.Store().ShapeOf(m), [&](const QString& field) { return points.Value(p, field); }))
          run.Count();
      }
      progress.Step();
    }
  }
  points.Commit();
  areas.Commit();
  patches.Commit();
  workbench::ClosingSound();
  return workbench::ReportWrites(run, {&points, &areas, &patches});
}

bool Command8(WorkbenchRun& run) {
  LayerFolder folder;
  std::vector<mo::MapLayer> l;
  if (!folder.Open(run, LinkFolder(run), {{kPoints, true}, {kAreas, true}}, l)) return false;
  LayerRecords points(l[0]), areas(l[1]);
  const std::vector<int> unmatched = points.Unmatched();
  {
    Progress progress(static_cast<qsizetype>(unmatched.size()));
    for (int p : unmatched) {
      if (const std::optional<mo::Point> q = ShapeAs<mo::Point>(points, p)) {
        const std::vector<int> holders = areas.Unmatched(areas.Near(mo::Shape(*q), 0));
        if (holders.size() == 1) {
          const int s = holders.front();
          // Another unmatched card in or on the polygon leaves it to no one.
          const QString id = points.Text(p, kId);
          bool shared = false;
          for (int other : points.Unmatched(points.Near(areas.Store().ShapeOf(s), 0)))
            if (other != p && points.Text(other, kId) != id) shared = true;
          if (!shared && MarkMatched(points, p, areas, s)) run.Count();
        }
      }
      progress.Step();
    }
  }
  points.Commit();
  areas.Commit();
  workbench::ClosingSound();
  return workbench::ReportWrites(run, {&points, &areas});
}

bool Command9(WorkbenchRun& run) {
  LayerFolder folder;
  std::vector<mo::MapLayer> l;
  if (!folder.Open(run, LinkFolder(run), {{kPoints, true}}, l)) return false;
  LayerRecords points(l[0]);
  const std::vector<int> duplicates = DuplicatePoints(l[0]);
  const QStringList ids = ValuesOf(points, duplicates, kId);
  DeleteDuplicates(points, duplicates, kId);
  const QString list = QDir(run.workFolder).filePath(QStringLiteral("a1.txt"));
  const bool listed = myVBFile().OutputText(list, ids);
  workbench::ClosingSound();
  if (!workbench::ReportWrites(run, {&points})) return false;
  if (listed) return true;
  run.failure = QStringLiteral("无法写入重复列表：") + QDir::toNativeSeparators(list);
  return false;
}

bool Command4(WorkbenchRun& run) {
  LayerFolder folder;
  std::vector<mo::MapLayer> l;
  if (!folder.Open(run, LinkFolder(run), {{kTheme, true}}, l)) return false;
  LayerRecords theme(l[0]);
  const std::vector<int> fids = theme.All();
  {
    Progress progress(static_cast<qsizetype>(fids.size()), QStringLiteral("进度条"), false);
    qint64 number = 0;
    for (int fid : fids) {
      theme.Set(fid, {{kId, ++number}});
      progress.Step();
    }
  }
  theme.Commit();
  return workbench::ReportWrites(run, {&theme});
}

bool Command5(WorkbenchRun& run) { return DeleteDuplicateAreas(run); }
bool Command6(WorkbenchRun& run) { return DeleteDuplicateAreas(run); }

bool Command7(WorkbenchRun& run) {
  LayerFolder folder;
  std::vector<mo::MapLayer> l;
  if (!folder.Open(run, LinkFolder(run), {{kAreas, true}, {kOverlaps, true}}, l)) return false;
  LayerRecords areas(l[0]), overlaps(l[1]);
  const std::vector<int> fids = areas.All();
  {
    Progress progress(static_cast<qsizetype>(fids.size()));
    for (int a : fids) {
      if (const std::optional<mo::Polygon> A = ShapeAs<mo::Polygon>(areas, a)) {
        const QString number = areas.Text(a, kPatchId);
        // The neighbours are fixed before `a` is marked.
        std::vector<int> neighbours;
        for (int b : areas.Near(mo::Shape(*A), 0))
          if (areas.Text(b, kPatchId) != number && areas.Text(b, kOverlapMark) != QStringLiteral("1"))
            neighbours.push_back(b);
        for (int b : neighbours) {
          const std::optional<mo::Polygon> B = ShapeAs<mo::Polygon>(areas, b);
          if (!B || !SimilarPolygons(*A, *B, 0.5)) continue;
          // Polygons that only touch share no area to write.
          const mo::Shape x = A->Intersect(*B);
          if (!x.AsPolygon() || std::abs(x.Area()) <= 0) continue;
          if (overlaps.Add(x, [](const QString&) { return QVariant(); }) &&
              areas.Set(a, {{kOverlapMark, QStringLiteral("1")}}))
            run.Count();
        }
      }
      progress.Step();
    }
  }
  areas.Commit();
  overlaps.Commit();
  workbench::ClosingSound();
  return workbench::ReportWrites(run, {&areas, &overlaps});
}

bool Command12(WorkbenchRun& run) {
  VBDbOper db;
  LayerFolder folder;
  std::vector<mo::MapLayer> l;
  if (!workbench::OpenDatabase(run, db, run.workFolder) ||
      !folder.Open(run, LinkFolder(run), {{kAreas, false}, {kWelfare, false}, {kPatches, true}}, l))
    return false;
  ado::Recordset rs;
  const QString table = QStringLiteral("全部数据");
  if (!workbench::ReadRows(run, db, table, table, rs)) return false;
  const LayerRecords areas(l[0]), welfare(l[1]);
  LayerRecords patches(l[2]);
  QHash<QString, int> columns;  // by lower-case name
  for (int i = 0; i < rs.FieldCount(); ++i) columns.insert(rs.Fields(i).Name().toLower(), i);
  {
    Progress progress(rs.RecordCount());
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
      const QString source = myVBNormal().FieldValue(rs.Fields(QStringLiteral("数据来源")));
      const LayerRecords* from = source == QStringLiteral("勘界表")     ? &areas
                                 : source == QStringLiteral("公益林表") ? &welfare
                                                                        : nullptr;
      const std::vector<int> found = from ? from->Equal(kId, rs.Fields(kId).Value()) : std::vector<int>();
      if (!found.empty() &&
          patches.Add(from->Store().ShapeOf(found.front()), [&](const QString& field) {
            const auto it = columns.constFind(field.toLower());
            return it == columns.cend() ? QVariant() : rs.Fields(*it).Value();
          }))
        run.Count();
      progress.Step();
    }
  }
  patches.Commit();
  return workbench::ReportWrites(run, {&patches});
}
