/*
 * Turns the rows of an archive workbook into households, patches, contracts and polygons of the
 * open project. The constructor groups the rows into patches and projects their vertices, so
 * source, target and the shape check must be set before BuildGroups. Run then loads villages and
 * households into lookup tables and takes the groups in sheet order. Its statements go through one
 * Writer, whose error text and list of nulled values Run reads for the log. Two levels of undo
 * nest: a transaction per patch takes back a single failure, and the ProjectUnit around the run
 * takes back everything when the layer or the database cannot be saved.
 */
#include "import/ArchiveImport.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QVariantList>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "coords/MoProjection.h"
#include "data/ProjectUnit.h"
#include "data/RecordBuilders.h"
#include "data/VBDbOper.h"
#include "foundation/VBApi.h"
#include "import/ImportRules.h"
#include "import/ImportShapeCheck.h"
#include "platform/ado/Recordset.h"
#include "platform/mo/FileStager.h"
#include "platform/mo/FeatureStore.h"
#include "platform/mo/Points.h"
#include "platform/mo/Polygon.h"
#include "platform/mo/Shape.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Interaction.h"
#include "registry/mFunction.h"

namespace {

using ArchiveWorkbook::Table;

// Joins the two halves of a lookup key. Without it township "AB" with village "C" and township "A"
// with village "BC" would give the same key.
const QChar kSep(0x1f);
// Two vertices closer than this (map units) are the same place.
constexpr double kSamePlace = 1e-3;

QString Dated(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

QString Named(const QString& key) { return QStringLiteral("编号为[") + key + QStringLiteral("]小班"); }

// One patch of the sheet: consecutive rows of one 编号.
struct Group {
  QString key;
  // Kept apart from key because coOwnerRows is indexed by the cell text as read, and the lookup
  // must use the same form.
  QString rawKey;  // the 编号 of its attribute row as read, for the co-owners
  std::vector<int> rows;
  int attribute = -1;  // the first row whose 坐标序号 is 1
  int attributeRows = 0;
  mo::Points vertices;
  QStringList problems;  // log lines of its rows
  QString refusal;       // the first coordinate that refuses the patch
};

struct Household {
  QString village, name, idNumber;
};

// Statements of the run with values bound by the types of their fields, as
// the record builders write them: an empty text is NULL, a text that is not
// a number NULL in a number field. Failures are kept for the log, never
// shown in a box in the middle of a run.
class Writer {
 public:
  // Field names go into the statement text and values are bound to the marks, so fields and values
  // must run parallel, one value for each field.
  bool Insert(const QString& table, const QStringList& fields, const QStringList& values) {
    QVariantList bound;
    if (!Bind(table, fields, values, &bound)) return false;
    QStringList names, marks;
    for (const QString& f : fields) {
      names << QLatin1Char('[') + f + QLatin1Char(']');
      marks << QStringLiteral("?");
    }
    return Exec(QStringLiteral("insert into [") + table + QStringLiteral("] (") +
                    names.join(QLatin1Char(',')) + QStringLiteral(") values (") +
                    marks.join(QLatin1Char(',')) + QLatin1Char(')'),
                bound);
  }
  bool Update(const QString& table, const QStringList& fields, const QStringList& values,
              const QString& id) {
    // With nothing to set the statement would have an empty set list, so an empty update counts as
    // done. Run relies on this when a row gives no contract data.
    if (fields.isEmpty()) return true;
    QVariantList bound;
    if (!Bind(table, fields, values, &bound)) return false;
    QStringList sets;
    for (const QString& f : fields) sets << QLatin1Char('[') + f + QStringLiteral("]=?");
    // The id is bound last because its mark stands in the where clause, after those of the set
    // list.
    bound << id;
    return Exec(QStringLiteral("update [") + table + QStringLiteral("] set ") +
                    sets.join(QLatin1Char(',')) + QStringLiteral(" where 编号=?"),
                bound);
  }
  bool Exec(const QString& sql, const QVariantList& params) {
    if (myDbProject().Query(sql, params, false)) return true;
    return Fail(myDbProject().Connection.LastError().Description);
  }
  bool Read(const QString& sql, const QVariantList& params, ado::Recordset& rs) {
    if (myDbProject().Query(sql, params, rs, false)) return true;
    return Fail(myDbProject().Connection.LastError().Description);
  }
  // Returns false whatever the text, so that callers can write "step || Fail(reason)" and get both
  // the result and the message in one expression.
  bool Fail(const QString& why) {
    mError = why.isEmpty() ? QStringLiteral("数据库写入失败") : why;
    return false;
  }
  const QString& Error() const { return mError; }
  // The (field, text) pairs written as NULL into number fields since the
  // last call, because the text is no number.
  QList<std::pair<QString, QString>> TakeNulled() { return std::exchange(mNulled, {}); }

 private:
  // Converts the texts by the field types of the table. An unknown field or a text that is no date
  // stops the statement before it is sent; a text that is no number goes on as NULL and is noted
  // in mNulled.
  bool Bind(const QString& table, const QStringList& fields, const QStringList& values,
            QVariantList* out) {
    auto it = mTypes.find(table);
    if (it == mTypes.end()) {
      ado::Recordset rs;
      // The condition matches no row: just the column descriptions are wanted. They are kept per
      // table, so a run asks for them once for each table it writes.
      if (!Read(QStringLiteral("select * from [") + table + QStringLiteral("] where 1=0"), {}, rs))
        return false;
      it = mTypes.insert(table, rs);
    }
    for (int i = 0; i < fields.size(); ++i) {
      QString word;
      if (!records::FieldTypeWord(*it, fields.at(i), &word))
        return Fail(records::MissingField(table, fields.at(i)));
      QVariant v;
      if (!records::CopiedValue(word, values.at(i), &v))
        return Fail(QStringLiteral("字段[") + fields.at(i) + QStringLiteral("]的值[") +
                    values.at(i) + QStringLiteral("]不是日期"));
      // An empty text becomes NULL whatever the type and is not noted. A blank text in a number
      // field is not noted either, so the log names just values that held something and were lost.
      if (values.at(i).isEmpty()) v = QVariant();
      else if (word == QStringLiteral("数字") && v.isNull() && !records::Blank(values.at(i)))
        mNulled.append({fields.at(i), values.at(i)});
      out->append(v);
    }
    return true;
  }
  QHash<QString, ado::Recordset> mTypes;
  QString mError;
  QList<std::pair<QString, QString>> mNulled;
};

}  // namespace

struct ArchiveImport::Impl {
  Table patches, coOwners;
  mo::CoordSys source, target;
  std::optional<ImportShapeCheck> shapes;  // in the target system
  std::vector<Group> groups;
  QHash<QString, std::vector<int>> coOwnerRows;  // raw 编号 -> rows

  // What the project holds, read once and kept up to date by the run.
  QHash<QString, QString> villages;                  // township + sep + village -> code
  QHash<QString, Household> households;              // id -> household
  // With two households of one number the first one read keeps it; later ones can still be found
  // through byName.
  QHash<QString, QString> byIdNumber;                // 身份证编号 -> first household id
  QHash<QString, QStringList> byName;                // village + sep + name -> ids
  Writer db;

  void BuildGroups();
  bool LoadProject();
  static std::optional<mo::Polygon> PolygonOf(const Group& g);
  bool Repeated(const Group& g, const mo::FeatureStore& store) const;
};

namespace {

// Compares by value, so "1" and "1.0" both mark the attribute row, while a text that is no number
// does not.
bool IsOne(const QString& text) {
  bool ok = false;
  const double v = vb::CDbl(text, &ok);
  return ok && v == 1;
}

bool Numeric(const ArchiveWorkbook::Cell& c) {
  return c.number || (!c.text.trimmed().isEmpty() && vb::IsNumeric(c.text));
}

}  // namespace

// Makes one pass over the patch sheet, then indexes the co-owner sheet. Nothing is logged here,
// because no log exists yet at construction; problems and refusals stay in the group until Run
// reports them.
void ArchiveImport::Impl::BuildGroups() {
  const MoProjection& projection = myMoProjection();
  for (int r = 0; r < int(patches.rows.size()); ++r) {
    const QString key = patches.Text(r, QStringLiteral("编号"));
    // Only the previous group is compared, so rows with the keys A, A, B, A give three groups, the
    // last A being a patch of its own.
    if (groups.empty() || groups.back().key != key) {
      groups.emplace_back();
      groups.back().key = key;
    }
    Group& g = groups.back();
    g.rows.push_back(r);
    const ArchiveWorkbook::Cell& x = patches.At(r, QStringLiteral("横坐标"));
    const ArchiveWorkbook::Cell& y = patches.At(r, QStringLiteral("纵坐标"));
    if (Numeric(x) && Numeric(y)) {
      // A number that places the vertex off any map refuses the patch.
      const double gx = vb::CDbl(x.text), gy = vb::CDbl(y.text);
      // The point is checked as read before it is projected, and again with its projected place,
      // so a coordinate already refused never reaches the projection.
      QString why = shapes->PointProblem(gx, gy, mo::Point(gx, gy), false);
      mo::Point p;
      if (why.isEmpty()) {
        p = projection.ChangePointCoordinateSystem(gx, gy, source, target);
        why = shapes->PointProblem(gx, gy, p);
      }
      // The first reason is kept and later ones are dropped, since one is enough to refuse the
      // patch and the log shows a single line for it.
      if (why.isEmpty()) g.vertices.Add(p);
      else if (g.refusal.isEmpty()) g.refusal = why;
    } else {
      // Unlike a refusal this loses just the one vertex. The patch goes on with the others,
      // provided three remain.
      g.problems << Named(key) + QStringLiteral("的坐标有问题！");
    }
    if (IsOne(patches.Text(r, QStringLiteral("坐标序号")))) {
      if (g.attribute < 0) {
        // The first such row supplies the attributes of the whole patch; further ones are merely
        // counted, for the notice in Run.
        g.attribute = r;
        g.rawKey = patches.At(r, QStringLiteral("编号")).text;
      }
      ++g.attributeRows;
    }
  }
  // Several co-owner rows may share one 编号, hence a list of rows per key. Without that column the
  // index stays empty and patches get no co-owners.
  if (coOwners.Column(QStringLiteral("编号")) >= 0)
    for (int r = 0; r < int(coOwners.rows.size()); ++r)
      coOwnerRows[coOwners.At(r, QStringLiteral("编号")).text].push_back(r);
}

// Fills the lookup tables from the database. Stored texts are trimmed, so padding in a column does
// not hide a village or a household.
bool ArchiveImport::Impl::LoadProject() {
  ado::Recordset rs;
  if (!db.Read(QStringLiteral("select 苏木镇,嘎查村,嘎查村编号 from 视图_地区管理"), {}, rs))
    return false;
  for (; !rs.Eof(); rs.MoveNext()) {
    const QString k = rs.Fields(0).Value().toString().trimmed() + kSep +
                      rs.Fields(1).Value().toString().trimmed();
    if (!villages.contains(k)) villages.insert(k, rs.Fields(2).Value().toString().trimmed());
  }
  ado::Recordset hs;
  if (!db.Read(QStringLiteral("select 编号,嘎查村编号,单位或个人,身份证编号 from 林户"), {}, hs))
    return false;
  for (; !hs.Eof(); hs.MoveNext()) {
    const QString id = hs.Fields(0).Value().toString().trimmed();
    Household h{hs.Fields(1).Value().toString().trimmed(), hs.Fields(2).Value().toString().trimmed(),
                hs.Fields(3).Value().toString().trimmed()};
    if (!h.idNumber.isEmpty() && !byIdNumber.contains(h.idNumber)) byIdNumber.insert(h.idNumber, id);
    // All households of one name in a village are collected, since Run must know whether the name
    // is unique before it may use it.
    byName[h.village + kSep + h.name].append(id);
    households.insert(id, h);
  }
  return true;
}

// Gives nothing below three vertices. Run tests the count itself before it dereferences the
// result.
std::optional<mo::Polygon> ArchiveImport::Impl::PolygonOf(const Group& g) {
  if (g.vertices.Count() < 3) return std::nullopt;
  return mo::Polygon(g.vertices);
}

// Says whether the layer already holds this outline: the extents must agree within kSamePlace, and
// each vertex of the group must lie near some vertex of the stored ring. Start point and direction
// of the ring therefore do not matter. A difference of 0.0004 matches, one of 0.002 does not.
bool ArchiveImport::Impl::Repeated(const Group& g, const mo::FeatureStore& store) const {
  if (!g.refusal.isEmpty()) return false;
  const std::optional<mo::Polygon> polygon = PolygonOf(g);
  if (!polygon) return false;
  const mo::Rectangle e = g.vertices.Extent();
  // The rectangle takes left, top, right, bottom, hence MaxY before MinY. It is widened by the
  // tolerance so that a stored shape lying just beside the extent is still a candidate.
  const mo::Rectangle area(e.MinX() - kSamePlace, e.MaxY() + kSamePlace, e.MaxX() + kSamePlace,
                           e.MinY() - kSamePlace);
  for (int fid : store.Candidates(area)) {
    const mo::Rectangle s = store.ExtentOf(fid);
    // This cheap test comes first because the vertex comparison below costs the product of both
    // vertex counts.
    if (std::abs(s.MinX() - e.MinX()) > kSamePlace || std::abs(s.MaxX() - e.MaxX()) > kSamePlace ||
        std::abs(s.MinY() - e.MinY()) > kSamePlace || std::abs(s.MaxY() - e.MaxY()) > kSamePlace)
      continue;
    const mo::Shape shape = store.ShapeOf(fid);
    const mo::Polygon* p = shape.AsPolygon();
    // A patch of the sheet has a single ring, so a stored polygon of several parts cannot be its
    // copy.
    if (!p || p->Parts().Count() != 1) continue;
    const mo::Points& ring = p->Parts().Item(0);
    bool all = true;
    for (int i = 0; i < g.vertices.Count() && all; ++i) {
      bool found = false;
      for (int j = 0; j < ring.Count() && !found; ++j)
        found = std::abs(ring.Item(j).X() - g.vertices.Item(i).X()) <= kSamePlace &&
                std::abs(ring.Item(j).Y() - g.vertices.Item(i).Y()) <= kSamePlace;
      all = found;
    }
    if (all) return true;
  }
  return false;
}

ArchiveImport::ArchiveImport(ArchiveWorkbook::Table patches, ArchiveWorkbook::Table coOwners,
                             mo::CoordSys source, mo::CoordSys target)
    : d(std::make_unique<Impl>()) {
  d->patches = std::move(patches);
  d->coOwners = std::move(coOwners);
  d->source = std::move(source);
  d->target = std::move(target);
  // Built from the stored target, as the parameter has been moved from by now.
  d->shapes.emplace(d->target);
  d->BuildGroups();
}

ArchiveImport::~ArchiveImport() = default;

// Uses the same condition as the search at the start of Run, so both give the same number for an
// unchanged store.
int ArchiveImport::RepeatedCount(const mo::FeatureStore& store) const {
  int n = 0;
  for (const Group& g : d->groups)
    if (g.attribute >= 0 && d->Repeated(g, store)) ++n;
  return n;
}

QString ArchiveImport::CountsText() const {
  return QStringLiteral("导入%1个小班,跳过%2个,失败%3个")
      .arg(mCounts.imported)
      .arg(mCounts.skipped)
      .arg(mCounts.failed);
}

// Tests the form and, for 18 characters, the check character. Run uses the result for a log line
// alone; a number that fails is still looked up.
bool ArchiveImport::ValidIdentityNumber(const QString& id) {
  static const QRegularExpression old(QStringLiteral("^[0-9]{15}$"));
  static const QRegularExpression now(QStringLiteral("^[0-9]{17}[0-9Xx]$"));
  if (old.match(id).hasMatch()) return true;
  if (!now.match(id).hasMatch()) return false;
  static const int weights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
  static const char checks[] = "10X98765432";
  int sum = 0;
  for (int i = 0; i < 17; ++i) sum += (id.at(i).unicode() - '0') * weights[i];
  // The remainder picks the expected character: a weighted sum of 167 leaves 2 when divided by 11,
  // and position 2 of the list is X. A lower-case x is raised first.
  return id.at(17).toUpper() == QLatin1Char(checks[sum % 11]);
}

namespace {

// The household a patch row belongs to: found (id set) or new (id empty),
// and what the log should say about the choice.
struct HouseholdChoice {
  QString id;
  bool elsewhere = false;  // found by its identity number in another village
  QString note;
};

}  // namespace

// Returns true once the loop over the patches has been gone through, also when saving failed and
// the run was taken back; the counts and the log tell that case. A false return comes before any
// row is written.
bool ArchiveImport::Run(mo::FeatureStore& store, VBLog& log, Repeats repeats) {
  mCounts = Counts();
  mCancelled = false;
  mError.clear();
  Impl& m = *d;
  const Table& t = m.patches;
  // Each way out of the patch loop calls this once with the row count of its group, so the steps
  // add up to the rows of the patch table.
  auto step = [this](std::size_t n) {
    if (Step)
      for (std::size_t i = 0; i < n; ++i) Step();
  };

  // Found before the first polygon is appended. Two equal patches within one workbook are thus not
  // taken for repeats of each other.
  QSet<int> repeated;
  for (int i = 0; i < int(m.groups.size()); ++i)
    if (m.groups[std::size_t(i)].attribute >= 0 && m.Repeated(m.groups[std::size_t(i)], store))
      repeated.insert(i);
  if (!repeated.isEmpty() && repeats == Repeats::Ask) {
    const int answer = vb::MsgBox(
        QStringLiteral("工作表中有%1个小班的图形已在林区图层中,该工作簿可能已经导入过。\n"
                       "是:再次导入这些小班\n否:跳过这些小班,导入其余小班\n取消:不导入")
            .arg(repeated.size()),
        vb::vbYesNoCancel | vb::vbQuestion, QStringLiteral("提示"));
    if (answer == vb::vbCancel) {
      mCancelled = true;
      return false;
    }
    repeats = answer == vb::vbYes ? Repeats::Import : Repeats::Skip;
  }

  if (!m.LoadProject()) {
    mError = QStringLiteral("无法读取工程数据库:") + m.db.Error();
    log.AddLog(mError);
    return false;
  }
  const int idField = store.TableDesc().IndexOf(QStringLiteral("图斑编号"));
  const int areaField = store.TableDesc().IndexOf(QStringLiteral("面积"));
  const int fieldCount = store.TableDesc().FieldCount();
  // Patch ids as the layer's field can hold them, so that the row and its
  // polygon carry the same id.
  const int idWidth = idField < 0 ? 0 : store.TableDesc().FieldLength(idField);
  ado::Connection& c = myDbProject().Connection;
  // The whole run is one unit of work: the rows and the layer's files
  // become durable together, so a stop leaves all of it or none.
  ProjectUnit unit(myDbProject(), ProjectUnit::DatabasePathOf(myDbProject()));
  // The field is tested first, so no unit is begun for a layer that could not link a polygon to
  // its row.
  if (idField < 0 || !unit.Begin()) {
    mError = idField < 0 ? QStringLiteral("林区图层没有字段[图斑编号]！")
                         : QStringLiteral("无法开始数据库事务:") + unit.Error();
    log.AddLog(mError);
    return false;
  }
  std::vector<int> added;

  for (int gi = 0; gi < int(m.groups.size()); ++gi) {
    const Group& g = m.groups[std::size_t(gi)];
    for (const QString& line : g.problems) log.AddLog(line);
    const QString name = Named(g.key);
    // For refusals ahead of the transaction: logs, counts and steps, but leaves the continue to
    // the caller, since a lambda cannot leave the loop.
    auto skip = [&](const QString& why) {
      log.AddLog(name + why);
      ++mCounts.skipped;
      step(g.rows.size());
    };
    if (g.attribute < 0) {
      skip(QStringLiteral("没有坐标序号为1的行,未导入！"));
      continue;
    }
    if (g.attributeRows > 1)
      log.AddLog(name + QStringLiteral("有%1行坐标序号为1,按第一行导入。").arg(g.attributeRows));
    const int r = g.attribute;
    auto text = [&](const char* column) { return t.Text(r, QString::fromUtf8(column)); };
    if (!g.refusal.isEmpty()) {
      skip(QStringLiteral("的") + g.refusal + QStringLiteral(",未导入！"));
      continue;
    }
    if (g.vertices.Count() < 3) {
      skip(QStringLiteral("的坐标个数太少！"));
      continue;
    }
    // The vertex count was tested above, so PolygonOf gives a value here. The ring is checked in
    // the layer's system, where it will be stored.
    const QString shapeProblem = m.shapes->Problem(*Impl::PolygonOf(g));
    if (!shapeProblem.isEmpty()) {
      skip(QStringLiteral("的") + shapeProblem + QStringLiteral(",未导入！"));
      continue;
    }
    const QString township = text("苏木镇"), villageName = text("嘎查村"), group = text("组社");
    const QString village = m.villages.value(township + kSep + villageName);
    if (village.isEmpty()) {
      skip(QStringLiteral("的苏木镇或嘎查村未识别！"));
      continue;
    }
    const ArchiveWorkbook::Cell& surveyed = t.At(r, QStringLiteral("调查时间"));
    const ArchiveWorkbook::Cell& start = t.At(r, QStringLiteral("使用起期"));
    // Only a text that is there but is no date refuses the patch. A blank 调查时间 is stored as NULL,
    // and a blank 使用起期 leaves the start of the contract alone.
    if (!surveyed.text.trimmed().isEmpty() && !surveyed.date.isValid()) {
      skip(QStringLiteral("的调查时间[") + surveyed.text.trimmed() + QStringLiteral("]不是日期,未导入！"));
      continue;
    }
    if (!start.text.trimmed().isEmpty() && !start.date.isValid()) {
      skip(QStringLiteral("的使用起期[") + start.text.trimmed() + QStringLiteral("]不是日期,未导入！"));
      continue;
    }
    // Comes after the refusals, so a repeated patch with an unknown village or a bad date is
    // logged for that reason.
    if (repeated.contains(gi) && repeats == Repeats::Skip) {
      skip(QStringLiteral("已导入过,跳过！"));
      continue;
    }

    // The household.
    const QString holder = text("户主姓名"), idNumber = text("身份证号");
    HouseholdChoice h;
    // May hold no, one or several households; it is used only when the identity number does not
    // decide.
    const QStringList& named = m.byName.value(village + kSep + holder);
    // A number of card length finds its household by itself, as in the layer
    // import, also when its check character does not fit.
    const bool cardNumber = ImportRules::IdentityNumberLength(idNumber);
    if (cardNumber && !ValidIdentityNumber(idNumber))
      log.AddLog(name + QStringLiteral("的身份证号[") + idNumber +
                 QStringLiteral("]校验位不符,仍按该号码查找林户。"));
    if (cardNumber && m.byIdNumber.contains(idNumber)) {
      h.id = m.byIdNumber.value(idNumber);
      const Household& found = m.households[h.id];
      if (found.village != village) {
        h.elsewhere = true;
        h.note = name + QStringLiteral("的身份证号[") + idNumber +
                 QStringLiteral("]属于其他嘎查村的林户[") + found.name +
                 QStringLiteral("],小班归入该林户,林户未移动。");
      }
    } else {
      // Only a household without another number of card length can be this
      // person.
      QStringList candidates;
      // A household of the same name with a different card number is another person and drops out.
      // With two such households, one holding another card number and one holding none, just the
      // latter remains and is taken. Without a card number in the row, all households of the name
      // stay candidates.
      for (const QString& id : named) {
        const QString other = m.households.value(id).idNumber;
        if (!cardNumber || !ImportRules::IdentityNumberLength(other) || other == idNumber)
          candidates << id;
      }
      if (candidates.size() == 1)
        h.id = candidates.first();
      else if (candidates.size() > 1)
        h.note = name + QStringLiteral("的户主[") + holder + QStringLiteral("]在该嘎查村有%1户同名林户,")
                            .arg(candidates.size()) +
                 QStringLiteral("无法确定,已新建林户。");
    }
    const bool newHousehold = h.id.isEmpty();
    const QString household = newHousehold ? myVBApi().SoleID() : h.id;
    QString patch = myVBApi().SoleID();
    // Cut before any statement uses the id, so the co-owner, 图斑, 调查 and 林户图斑 rows and the polygon
    // all get the same short form.
    if (idWidth > 0) patch.truncate(idWidth);

    Writer& w = m.db;
    // Whether the transaction began is remembered apart from ok, because the failure branch may
    // roll back only what was begun.
    const bool begun = c.BeginTrans();
    bool ok = begun || w.Fail(c.LastError().Description);
    const QString address = township + villageName + group;
    if (ok) {
      QStringList fields, values;
      // For a household already stored, empty values are left out so that they erase nothing; a
      // new one gets all its fields, the empty ones as NULL.
      auto put = [&](const QString& f, const QString& v) {
        if (!v.isEmpty() || newHousehold) {
          fields << f;
          values << v;
        }
      };
      put(QStringLiteral("编号"), household);
      // A household found in another village keeps its village and its address; name and identity
      // number are still written.
      if (!h.elsewhere) put(QStringLiteral("嘎查村编号"), village);
      put(QStringLiteral("单位或个人"), holder);
      put(QStringLiteral("法定代表人"), holder);
      put(QStringLiteral("身份证编号"), idNumber);
      if (!h.elsewhere) put(QStringLiteral("通讯地址"), address);
      ok = newHousehold ? w.Insert(QStringLiteral("林户"), fields, values)
                        : w.Update(QStringLiteral("林户"), fields, values, household);
    }
    // Co-owners are written before the 图斑 row because that row carries their number as text, such
    // as "共3户". With none the field becomes NULL.
    int coOwnerCount = 0;
    if (ok) {
      for (int cr : m.coOwnerRows.value(g.rawKey)) {
        const Table& co = m.coOwners;
        ok = w.Insert(QStringLiteral("共有权利人"),
                      {QStringLiteral("编号"), QStringLiteral("图斑编号"), QStringLiteral("户主姓名"),
                       QStringLiteral("身份证号"), QStringLiteral("一卡通号"), QStringLiteral("占有面积")},
                      {myVBApi().SoleID(), patch, co.Text(cr, QStringLiteral("户主姓名")),
                       co.Text(cr, QStringLiteral("身份证号")), co.Text(cr, QStringLiteral("一卡通号")),
                       co.Text(cr, QStringLiteral("占有面积"))});
        if (!ok) break;
        ++coOwnerCount;
      }
    }
    if (ok)
      ok = w.Insert(
          QStringLiteral("图斑"),
          {QStringLiteral("编号"), QStringLiteral("嘎查村编号"), QStringLiteral("组社"),
           QStringLiteral("座落"), QStringLiteral("面积"), QStringLiteral("林地权属"),
           QStringLiteral("林木权属"), QStringLiteral("共有权利人"), QStringLiteral("一级林种"),
           QStringLiteral("二级林种"), QStringLiteral("起源"), QStringLiteral("优势树种"),
           QStringLiteral("造林年度"), QStringLiteral("调查方法"), QStringLiteral("调查人"),
           QStringLiteral("调查时间"), QStringLiteral("备注"), QStringLiteral("小地名"),
           QStringLiteral("图斑类型")},
          {patch, village, group, address, text("面积"), QStringLiteral("集体"),
           QStringLiteral("个体"),
           coOwnerCount > 0 ? QStringLiteral("共%1户").arg(coOwnerCount) : QString(), text("一级林种"),
           text("二级林种"), QStringLiteral("人工"), text("主要树种"), text("造林年度"),
           QStringLiteral("实测"), text("调查人"), surveyed.date.isValid() ? Dated(surveyed.date) : QString(),
           text("备注"), text("小地名"), QStringLiteral("面")});
    if (ok) ok = w.Insert(QStringLiteral("调查"), {QStringLiteral("图斑编号")}, {patch});
    // The patch number runs within the household: with a highest number of 7 the new patch gets 8.
    // Without earlier patches the maximum is NULL and the number stays 1.
    int number = 1;
    if (ok) {
      ado::Recordset rs;
      ok = w.Read(QStringLiteral("select max(图斑号) from 林户图斑 where 林户编号=?"), {household}, rs);
      if (ok && !rs.Eof() && vb::IsNumeric(rs.Fields(0).Value()))
        number = int(vb::Int(vb::CDbl(rs.Fields(0).Value()))) + 1;
    }
    if (ok)
      ok = w.Insert(QStringLiteral("林户图斑"),
                    {QStringLiteral("林户编号"), QStringLiteral("图斑编号"), QStringLiteral("图斑号")},
                    {household, patch, QString::number(number)});
    QString contract;
    if (ok) {
      // Must follow the 林户图斑 row, which the regrouping has to find. Its outcome is read back
      // below: without both a contract and a certificate on the new row the patch fails.
      mFunction::GroupHouseholdCertificates(household);
      ado::Recordset rs;
      ok = w.Read(QStringLiteral("select 合同编号,林权证编号 from 林户图斑 where 图斑编号=? and 林户编号=?"),
                  {patch, household}, rs);
      if (ok && !rs.Eof()) contract = rs.Fields(0).Value().toString().trimmed();
      if (ok && (rs.Eof() || contract.isEmpty() || rs.Fields(1).Value().toString().trimmed().isEmpty()))
        ok = w.Fail(QStringLiteral("林权证和合同的重组失败"));
    }
    QStringList notes;
    if (ok) {
      QStringList fields, values;
      auto put = [&](const QString& f, const QString& v) {
        if (!v.isEmpty()) {
          fields << f;
          values << v;
        }
      };
      // A period that is no number is left out with a notice and does not fail the patch; the end
      // is then worked out as if the row gave none.
      const QString years = text("使用期");
      const bool numericYears = vb::IsNumeric(years);
      if (!years.isEmpty() && !numericYears)
        notes << name + QStringLiteral("的字段[使用期]的值[") + years +
                     QStringLiteral("]无效,合同未改此项");
      put(QStringLiteral("证明文件名"), text("证明文件名"));
      put(QStringLiteral("证明文件号"), text("证明文件号"));
      if (start.date.isValid()) put(QStringLiteral("使用起期"), Dated(start.date));
      if (numericYears) put(QStringLiteral("使用期"), years);
      // The end follows the start and the period, the contract's own where
      // the row gives only one of them.
      QDate end;
      QString why;
      ok = ImportRules::ContractEnd(contract, start.date, numericYears ? years : QString(), &end, &why) ||
           w.Fail(why);
      if (ok && end.isValid()) put(QStringLiteral("使用止期"), Dated(end));
      if (ok) ok = w.Update(QStringLiteral("合同"), fields, values, contract);
    }
    // The layer carries the register's area (亩, as 图斑 holds it), as
    // every other writer of a patch writes it on both sides.
    QVariant area;
    // Read back from the table, not taken from the sheet, so the layer gets the value the register
    // stored, NULL included.
    if (ok && areaField >= 0) {
      ado::Recordset rs;
      ok = w.Read(QStringLiteral("select 面积 from 图斑 where 编号=?"), {patch}, rs);
      if (ok && !rs.Eof()) area = rs.Fields(0).Value();
    }
    QStringList nulled;
    // Taken also when a statement failed. Otherwise the notes of this patch would appear under the
    // next one.
    for (const auto& [field, value] : w.TakeNulled())
      nulled << name + QStringLiteral("的字段[") + field + QStringLiteral("]的值[") + value +
                    QStringLiteral("]无法写入,记为空值");
    notes = nulled + notes;
    // The polygon last: a refused shape takes the rows back with it.
    int fid = -1;
    if (ok) {
      QVariantList record(fieldCount);
      record[idField] = patch;
      if (areaField >= 0) record[areaField] = area;
      QString why;
      fid = store.Append(record, mo::Shape(*Impl::PolygonOf(g)), &why);
      ok = fid >= 0 || w.Fail(why.isEmpty() ? QStringLiteral("图形无法写入林区图层") : why);
    }
    if (ok) ok = c.CommitTrans() || w.Fail(c.LastError().Description);
    if (!ok) {
      // The rollback covers the database alone, so a polygon already appended must be taken out by
      // hand. That happens when CommitTrans fails after Append.
      if (fid >= 0) store.Remove(fid);
      if (begun) c.RollbackTrans();
      for (const QString& line : notes) log.AddLog(line);
      log.AddLog(name + QStringLiteral("导入失败:") + w.Error());
      ++mCounts.failed;
      step(g.rows.size());
      continue;
    }
    // Remembered for the undo of the whole run, as this patch is not yet durable.
    added.push_back(fid);
    // The lookup tables are changed only after the patch succeeded, so a failed one leaves no
    // household behind in them. A later patch of the same holder and village then finds the
    // household made here.
    if (newHousehold) {
      m.households.insert(household, Household{village, holder, idNumber});
      m.byName[village + kSep + holder].append(household);
      if (!idNumber.isEmpty() && !m.byIdNumber.contains(idNumber)) m.byIdNumber.insert(idNumber, household);
    } else if (!idNumber.isEmpty()) {
      Household& stored = m.households[household];
      if (stored.idNumber != idNumber) {
        // The old number is released only if it pointed to this household; another household with
        // the same number keeps its entry.
        if (m.byIdNumber.value(stored.idNumber) == household) m.byIdNumber.remove(stored.idNumber);
        stored.idNumber = idNumber;
        if (!m.byIdNumber.contains(idNumber)) m.byIdNumber.insert(idNumber, household);
      }
    }
    if (!h.note.isEmpty()) log.AddLog(h.note);
    for (const QString& line : notes) log.AddLog(line);
    log.AddLog(name + QStringLiteral("导入成功！"));
    ++mCounts.imported;
    step(g.rows.size());
  }

  // The layer's files prepared, then the unit put in place: a layer that
  // cannot be written or a database that cannot commit takes the whole run
  // back.
  QString why;
  // Noted before the layer is committed, because the ids in added belong to this state and MapId
  // needs it to find the same records afterwards.
  const int generation = store.Generation();
  bool written;
  {
    // The inner scope ends the staging before the unit is committed or rolled back.
    mo::shp::StagedWrites staged(&unit);
    written = store.Commit(&why);
  }
  if (!written) {
    for (auto it = added.rbegin(); it != added.rend(); ++it) store.Remove(*it);
    unit.Rollback();
    log.AddLog(QStringLiteral("林区图层无法保存,本次导入已全部撤销:") + why);
    // Patches counted as imported are gone with the run: 5 imported, 2 skipped and 1 failed become
    // 0, 2 and 6.
    mCounts.failed += mCounts.imported;
    mCounts.imported = 0;
  } else if (!unit.Commit()) {
    const QString dbWhy = unit.Error();
    for (auto it = added.rbegin(); it != added.rend(); ++it) {
      // Ids are translated to those valid after the commit; one without a counterpart is passed
      // over.
      const int fid = store.MapId(*it, generation);
      if (fid >= 0) store.Remove(fid);
    }
    unit.Rollback();
    // The records as they were, written where the store wrote them (the
    // prepared files are gone with the rollback; the targets still hold them).
    store.Commit();
    log.AddLog(QStringLiteral("数据库无法保存,本次导入已全部撤销:") + dbWhy);
    mCounts.failed += mCounts.imported;
    mCounts.imported = 0;
  }
  log.AddLog(CountsText());
  return true;
}
