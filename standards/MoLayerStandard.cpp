/*
 * Keeps layer standards as database rows and uses them in both directions: to check, identify or
 * create a layer, and to derive a standard from one. The queries here go through the one link
 * mLink, which DataBaseLink opens. Both checks begin with CheckStart, which gets the records, the
 * geometry word and the rows, and then compare field by field; IdentifyLayer tries one standard
 * after another with the looser check. CreateNewLayer turns rows into a table description before
 * it touches the disk, and DefinitionLayerStandard goes the other way, from a layer's table to
 * inserted rows.
 */
#include "standards/MoLayerStandard.h"

#include <QPointer>

#include "coords/CoordinateGlobals.h"
#include "data/VBDbOper.h"
#include "foundation/VBFile.h"
#include "platform/ado/Recordset.h"
#include "platform/mo/DataConnection.h"
#include "platform/mo/FeatureStore.h"
#include "platform/mo/GeoDataset.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/ShapeTypes.h"
#include "platform/mo/TableDesc.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Interaction.h"
#include "standards/frmLayerStandard.h"
#include "standards/frmLayerStandardize.h"

namespace {

// Used for the table check in DataBaseLink; the statements below spell the name out themselves, so
// a rename must change both.
const QString kTable = QStringLiteral("图层标准");

QString Literal(const QString& s) { return VBDbOper::TextLiteral(s); }

void Say(const QString& text) { vb::MsgBox(text, vb::vbInformation, QStringLiteral("提示")); }

// The geometry of a layer's records: the shape type of the current record,
// or the layer's own where the record has none (past the end, an empty
// layer, a record without shape).
int ShapeTypeOfRecords(const mo::Recordset& rs) {
  const mo::Field shape = rs.Fields(QStringLiteral("shape"));
  // GeometryWord turns 0 into "", so a recordset without a shape field has no geometry word and
  // fails the checks.
  if (shape.IsNothing()) return 0;
  int type = shape.Type();
  if (type == 0 && rs.Store()) type = rs.Store()->ShapeType();
  return type;
}

// The field type codes a type word admits.
bool TypeFits(const QString& word, int fieldType) {
  if (word == QStringLiteral("文本")) return fieldType == mo::moString;
  // An integer column satisfies 数字 as well, although CreateNewLayer makes such fields moDouble.
  if (word == QStringLiteral("数字")) return fieldType == mo::moDouble || fieldType == mo::moLong;
  if (word == QStringLiteral("日期")) return fieldType == mo::moDate;
  if (word == QStringLiteral("是否")) return fieldType == mo::moBoolean;
  return false;
}

// The type word of a field type code; "" for a type no standard holds.
QString TypeWord(int fieldType) {
  switch (fieldType) {
    case mo::moLong:
    case mo::moDouble: return QStringLiteral("数字");
    case mo::moString: return QStringLiteral("文本");
    case mo::moDate: return QStringLiteral("日期");
    case mo::moBoolean: return QStringLiteral("是否");
    default: return QString();
  }
}

// A field's width as a standard states it: a number's precision; a text's
// length, which is also where the creation puts it; dates and logical fields
// have the fixed width of their storage.
int StatedWidth(const mo::TableDesc& t, int i) {
  const int type = t.FieldType(i);
  // CreateNewLayer puts a number's width in the precision and a text's in the length; each must be
  // read from the same place here, or a created layer would not match its own standard in
  // AscertainLayer_b.
  return type == mo::moLong || type == mo::moDouble ? t.FieldPrecision(i) : t.FieldLength(i);
}

// A whole number of a column; nothing for NULL or anything else.
std::optional<int> WholeNumber(const QVariant& v) {
  if (vb::IsNull(v)) return std::nullopt;
  bool ok = false;
  const double d = v.toDouble(&ok);
  if (!ok) return std::nullopt;
  // The fraction is cut off, so 8.6 gives 8; text that reads as a number is converted too.
  return int(d);
}

}  // namespace

MoLayerStandard::MoLayerStandard() : mLink(std::make_unique<VBDbOper>()) {}

MoLayerStandard::~MoLayerStandard() = default;

VBDbOper& MoLayerStandard::Link() { return *mLink; }

bool MoLayerStandard::DataBaseLink(const QString& ConnectionString, bool Prompt) {
  if (!mLink->OpenDataBase(ConnectionString, Prompt, false)) return false;
  // An open database is not enough: without the table the link is closed again, so that the State
  // tests in the checks and lookups stop them before they query.
  if (mLink->RightBase(QStringList{kTable})) return true;
  if (Prompt)
    vb::MsgBox(QStringLiteral("数据库中没有模块需要的表格,无法正常运行！"), vb::vbInformation,
               QStringLiteral("提示"));
  BreakDataBaseLink();
  return false;
}

void MoLayerStandard::BreakDataBaseLink() { mLink->CloseDataBase(); }

void MoLayerStandard::ShowLayerStandard(QWidget* OwnerForm) {
  if (!mLink->State) return;
  frmLayerStandard& form = frmLayerStandard::Instance();
  // The window gets a plain pointer while this object goes on owning the link, so the link must
  // outlive the window's use of it.
  form.ADO1 = mLink.get();
  form.Show(OwnerForm);
}

void MoLayerStandard::ShowLayerStandardize(QWidget* OwnerForm) {
  if (!mLink->State) return;
  frmLayerStandardize& form = frmLayerStandardize::Instance();
  // The same link the editor window gets, so closing it through BreakDataBaseLink affects both
  // windows.
  form.ADO1 = mLink.get();
  form.Show(OwnerForm);
}

// ---- paths and layers --------------------------------------------------------

QString MoLayerStandard::PathToName(const QString& Path) const {
  return myVBFile().PathToNameShort(Path);
}

QString MoLayerStandard::PathToFolder(const QString& Path) const {
  return myVBFile().ToPath(Path);
}

std::optional<mo::MapLayer> MoLayerStandard::OpenLayerByPath(const QString& Path) const {
  mo::DataConnection dc;
  // The folder serves as the database and the short file name as the dataset in it.
  dc.SetDatabase(PathToFolder(Path));
  if (!dc.Connect()) return std::nullopt;
  std::shared_ptr<mo::GeoDataset> dataset = dc.FindGeoDataset(PathToName(Path));
  // Disconnecting before the null test closes the connection on both outcomes; the dataset is held
  // by its own shared pointer.
  dc.Disconnect();
  if (!dataset) return std::nullopt;
  mo::MapLayer layer;
  layer.SetGeoDataset(dataset);
  layer.SetName(PathToName(Path));
  layer.SetTag(PathToFolder(Path));
  return layer;
}

QString MoLayerStandard::StandardEntry(const QString& name, const QString& type) {
  return name + QLatin1Char('-') + type;
}

QString MoLayerStandard::EntryName(const QString& entry) {
  const qsizetype dash = entry.lastIndexOf(QLatin1Char('-'));
  return dash < 0 ? entry : entry.left(dash);
}

QString MoLayerStandard::EntryType(const QString& entry) {
  const qsizetype dash = entry.lastIndexOf(QLatin1Char('-'));
  // For "A-B-面" the last dash is at index 3, so the type starts at index 4.
  return dash < 0 ? QString() : entry.mid(dash + 1);
}

QString MoLayerStandard::GeometryWord(int shapeType) {
  switch (shapeType) {
    case mo::moShapeTypePoint: return QStringLiteral("点");
    case mo::moShapeTypeLine: return QStringLiteral("线");
    case mo::moShapeTypePolygon: return QStringLiteral("面");
    default: return QString();
  }
}

QString MoLayerStandard::GeometryOf(const mo::Recordset& rs) {
  return GeometryWord(ShapeTypeOfRecords(rs));
}

// The inverse of GeometryWord for its three words. CreateNewLayer takes the 0 as an unknown type
// and stops before it adds a dataset.
int MoLayerStandard::ShapeTypeOf(const QString& word) {
  if (word == QStringLiteral("点")) return mo::moShapeTypePoint;
  if (word == QStringLiteral("线")) return mo::moShapeTypeLine;
  if (word == QStringLiteral("面")) return mo::moShapeTypePolygon;
  return 0;
}

// ---- checks --------------------------------------------------------------------

std::optional<std::vector<MoLayerStandard::StandardRow>> MoLayerStandard::CheckStart(
    const QString& LayerName, const QString& LayerType, RecordsetPtr& rs, const QString& Path) {
  if (!mLink->State) return std::nullopt;
  if (!rs) {
    std::optional<mo::MapLayer> layer = OpenLayerByPath(Path);
    if (!layer) return std::nullopt;
    // Stored in the caller's variable, where it stays even if a later test fails. IdentifyLayer
    // relies on this to open the file once for many standards.
    rs = layer->Records();
    if (!rs) return std::nullopt;
  }
  const QString word = GeometryOf(*rs);
  if (word.isEmpty()) return std::nullopt;
  // An empty LayerType accepts whichever geometry the records have, so the query below uses the
  // word found and not the argument.
  if (!LayerType.isEmpty() && LayerType != word) return std::nullopt;

  ado::Recordset rows;
  // Both values are filled in by one arg call, so a % sequence inside a name is not taken for a
  // placeholder.
  if (!mLink->Query(QStringLiteral("select 字段名称,字段类型,字段宽度,小数位数 from 图层标准 where "
                                   "图层名称=%1 and 图层类型=%2 order by 字段序号")
                        .arg(Literal(LayerName), Literal(word)),
                    rows, true))
    return std::nullopt;
  // The checks look only from the rows to the fields and would miss a surplus field. A layer with
  // 6 fields against 5 rows therefore has to fail here, even if all 5 names are found in it.
  if (rows.RecordCount() != rs->TableDesc().FieldCount()) return std::nullopt;
  std::vector<StandardRow> out;
  // The values stay QVariant so that the checks can tell NULL from an empty text or a 0.
  for (rows.MoveFirst(); !rows.Eof(); rows.MoveNext())
    out.push_back({rows.Fields(QStringLiteral("字段名称")).Value(),
                   rows.Fields(QStringLiteral("字段类型")).Value(),
                   rows.Fields(QStringLiteral("字段宽度")).Value(),
                   rows.Fields(QStringLiteral("小数位数")).Value()});
  return out;
}

namespace {

// The index of the field named exactly `name`; -1 when none.
int ExactIndex(const mo::TableDesc& t, const QString& name) {
  for (int i = 0; i < t.FieldCount(); ++i)
    if (t.FieldName(i) == name) return i;
  return -1;
}

}  // namespace

bool MoLayerStandard::AscertainLayer(const QString& LayerName, const QString& LayerType,
                                     RecordsetPtr& rs, const QString& Path) {
  const std::optional<std::vector<StandardRow>> rows = CheckStart(LayerName, LayerType, rs, Path);
  if (!rows) return false;
  const mo::TableDesc t = rs->TableDesc();
  // Only the presence of each name is tested, not its position: a layer whose fields stand in
  // another order than 字段序号 still matches.
  for (const StandardRow& row : *rows) {
    if (vb::IsNull(row.name)) return false;
    if (ExactIndex(t, row.name.toString()) < 0) return false;
  }
  return true;
}

bool MoLayerStandard::AscertainLayer_b(const QString& LayerName, const QString& LayerType,
                                       RecordsetPtr& rs, const QString& Path) {
  const std::optional<std::vector<StandardRow>> rows = CheckStart(LayerName, LayerType, rs, Path);
  if (!rows) return false;
  const mo::TableDesc t = rs->TableDesc();
  for (const StandardRow& row : *rows) {
    if (vb::IsNull(row.name) || vb::IsNull(row.type)) return false;
    const int i = ExactIndex(t, row.name.toString());
    if (i < 0) return false;
    // Width and decimals must both be present whatever the type, so a NULL in either column fails
    // the layer.
    const std::optional<int> width = WholeNumber(row.width), scale = WholeNumber(row.scale);
    if (!width || !scale) return false;
    // A row 数字 with 10 and 2 needs precision 10 and scale 2; a field of precision 12 fails here,
    // before its type is looked at.
    if (StatedWidth(t, i) != *width || t.FieldScale(i) != *scale) return false;
    if (!TypeFits(row.type.toString(), t.FieldType(i))) return false;
  }
  return true;
}

QString MoLayerStandard::IdentifyLayer(RecordsetPtr& MoRs, const QString& Path, bool reuse,
                                       bool name) {
  if (!mLink->State) return QString();
  ado::Recordset pairs;
  // No order is asked for, so when a layer matches several standards the answer depends on the
  // order in which the database returns the pairs.
  if (!mLink->Query(QStringLiteral("select distinct 图层名称,图层类型 from 图层标准"), pairs, true))
    return QString();
  for (pairs.MoveFirst(); !pairs.Eof(); pairs.MoveNext()) {
    const QString layerName = pairs.Fields(QStringLiteral("图层名称")).Value().toString();
    const QString layerType = pairs.Fields(QStringLiteral("图层类型")).Value().toString();
    bool match = false;
    if (reuse) {
      // Passes the caller's variable on, so the records opened for the first pair serve the
      // following ones and remain with the caller.
      match = AscertainLayer(layerName, layerType, MoRs, Path);
    } else if (MoRs) {
      // The path can stay empty, since CheckStart opens a file only for a null recordset.
      match = AscertainLayer(layerName, layerType, MoRs, QString());
    } else {
      // A new variable in each round leaves MoRs null for the caller, at the cost of opening the
      // file for each pair tried.
      RecordsetPtr fresh;
      match = AscertainLayer(layerName, layerType, fresh, Path);
    }
    if (match) return name ? layerName : layerType;
  }
  return QString();
}

QString MoLayerStandard::IdentifyLayerName(RecordsetPtr& MoRs, const QString& Path) {
  return IdentifyLayer(MoRs, Path, false, true);
}

QString MoLayerStandard::IdentifyLayerType(RecordsetPtr& MoRs, const QString& Path) {
  return IdentifyLayer(MoRs, Path, true, false);
}

// ---- lookups -------------------------------------------------------------------

QString MoLayerStandard::Lookup(const QString& wanted, const QString& byColumn,
                                const QString& LayerName, const QString& value,
                                const QString& LayerType) {
  if (!mLink->State) return QString();
  // Column names go in unquoted, so wanted and byColumn must be names fixed in the code, as
  // FieldAlias and FieldIndeed pass them. Only the two values are turned into literals.
  QString sql = QStringLiteral("select %1 from 图层标准 where 图层名称=%2 and %3=%4")
                    .arg(wanted, Literal(LayerName), byColumn, Literal(value));
  if (!LayerType.trimmed().isEmpty()) sql += QStringLiteral(" and 图层类型=") + Literal(LayerType);
  sql += QStringLiteral(" order by 字段序号");
  ado::Recordset rs;
  // The first row decides: if two geometries of the name share a field, a blank LayerType gives
  // the row with the lower 字段序号.
  if (!mLink->Query(sql, rs, true) || rs.Eof()) return QString();
  const QVariant v = rs.Fields(wanted).Value();
  return vb::IsNull(v) ? QString() : v.toString();
}

QString MoLayerStandard::FieldAlias(const QString& LayerName, const QString& IndeedField,
                                    const QString& LayerType) {
  return Lookup(QStringLiteral("字段别名"), QStringLiteral("字段名称"), LayerName, IndeedField,
                LayerType);
}

QString MoLayerStandard::FieldIndeed(const QString& LayerName, const QString& AliasField,
                                     const QString& LayerType) {
  // The lookup of FieldAlias with the two columns exchanged. If two fields of a standard share an
  // alias, the one with the lower 字段序号 is returned.
  return Lookup(QStringLiteral("字段名称"), QStringLiteral("字段别名"), LayerName, AliasField,
                LayerType);
}

QStringList MoLayerStandard::FieldList(const QString& column, const QString& LayerName,
                                       const QString& LayerType) {
  QStringList out;
  if (!mLink->State) return out;
  QString sql = QStringLiteral("select %1 from 图层标准 where 图层名称=%2").arg(column, Literal(LayerName));
  // With a blank LayerType the rows of a 点 and a 面 standard of one name interleave: both rows
  // numbered 1 come before those numbered 2.
  if (!LayerType.trimmed().isEmpty()) sql += QStringLiteral(" and 图层类型=") + Literal(LayerType);
  sql += QStringLiteral(" order by 字段序号");
  ado::Recordset rs;
  if (!mLink->Query(sql, rs, true)) return out;
  for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
    const QVariant v = rs.Fields(column).Value();
    // NULL still adds an entry, so the list has as many entries as the query has rows.
    out << (vb::IsNull(v) ? QString() : v.toString());
  }
  return out;
}

QStringList MoLayerStandard::GetIndeedFields(const QString& LayerName, const QString& LayerType) {
  return FieldList(QStringLiteral("字段名称"), LayerName, LayerType);
}

QStringList MoLayerStandard::GetAliasFields(const QString& LayerName, const QString& LayerType) {
  return FieldList(QStringLiteral("字段别名"), LayerName, LayerType);
}

// ---- creation and definition ---------------------------------------------------

bool MoLayerStandard::CreateNewLayer(const QString& LName, const QString& LType,
                                     const QString& Path, const mo::CoordSys& CoordinateSystem,
                                     bool Prompt) {
  // Speaks whatever Prompt says. The later steps that test Prompt show their own message instead.
  auto failed = [] {
    Say(QStringLiteral("创建失败！"));
    return false;
  };
  ado::Recordset rows;
  if (!mLink->Query(QStringLiteral("select 编号,字段序号,字段名称,字段类型,字段宽度,小数位数 from "
                                   "图层标准 where 图层名称=%1 and 图层类型=%2 order by 字段序号")
                        .arg(Literal(LName), Literal(LType)),
                    rows, true))
    return failed();
  mo::TableDesc table;
  // The count is set before any field, because the loop fills the fields by index.
  table.SetFieldCount(int(rows.RecordCount()));
  int i = 0;
  for (rows.MoveFirst(); !rows.Eof(); rows.MoveNext(), ++i) {
    const QVariant name = rows.Fields(QStringLiteral("字段名称")).Value();
    // A NULL type word becomes "" here and ends in the last branch, which fails the creation.
    const QString type = rows.Fields(QStringLiteral("字段类型")).Value().toString();
    const std::optional<int> width = WholeNumber(rows.Fields(QStringLiteral("字段宽度")).Value());
    const std::optional<int> scale = WholeNumber(rows.Fields(QStringLiteral("小数位数")).Value());
    if (vb::IsNull(name)) return failed();
    if (type == QStringLiteral("文本")) {
      if (!width) return failed();
      table.SetFieldType(i, mo::moString);
      table.SetFieldName(i, name.toString());
      // 文本 with width 20 becomes a string field of length 20; its 小数位数 may be NULL.
      table.SetFieldLength(i, *width);
    } else if (type == QStringLiteral("数字") || type == QStringLiteral("日期")) {
      // Both numbers are needed here: 数字 with 10 and 2 becomes a double of precision 10 and scale
      // 2. A date takes the same path with its own type code.
      if (!width || !scale) return failed();
      table.SetFieldType(i, type == QStringLiteral("数字") ? mo::moDouble : mo::moDate);
      table.SetFieldName(i, name.toString());
      table.SetFieldPrecision(i, *width);
      table.SetFieldScale(i, *scale);
    } else if (type == QStringLiteral("是否")) {
      // Width and decimals are not used for a logical field, so NULL in them does not stop the
      // creation, while AscertainLayer_b still asks for both.
      table.SetFieldType(i, mo::moBoolean);
      table.SetFieldName(i, name.toString());
    } else {
      // A field of no known type could never be made to match its standard.
      return failed();
    }
  }

  // Everything up to here works in memory, so a row that cannot be used ends the creation before
  // the folder is touched.
  mo::DataConnection dc;
  dc.SetDatabase(PathToFolder(Path));
  if (!dc.Connect()) {
    if (Prompt) Say(QStringLiteral("路径[") + Path + QStringLiteral("]无法连接,创建失败！"));
    return false;
  }
  // The connection is open from here on, so each exit below disconnects, the successful one
  // included.
  const int shapeType = ShapeTypeOf(LType);
  if (shapeType == 0) {
    dc.Disconnect();
    if (Prompt) Say(QStringLiteral("未知图层类型,创建失败！"));
    return false;
  }
  const QString name = PathToName(Path);
  if (!dc.AddGeoDataset(name, shapeType, table)) {
    dc.Disconnect();
    if (Prompt) Say(QStringLiteral("创建失败！"));
    return false;
  }
  const mo::CoordSys& cs = CoordinateSystem.IsNothing() ? mySysCoordinateSystem() : CoordinateSystem;
  // Folder and name are joined without a separator, so PathToFolder has to return the folder with
  // one at its end.
  const bool written = cs.Export(PathToFolder(Path) + name + QStringLiteral(".prj"));
  dc.Disconnect();
  if (!written) return failed();
  if (Prompt) Say(QStringLiteral("创建成功！"));
  return true;
}

int MoLayerStandard::DefinitionLayerStandard(const QString& LayerName, const RecordsetPtr& rs) {
  ado::Recordset existing;
  // Only the name is compared, so an existing 面 standard named A also blocks a new 点 standard
  // named A.
  if (mLink->Query(QStringLiteral("select 编号 from 图层标准 where 图层名称=") + Literal(LayerName),
                   existing, true) &&
      !existing.Eof()) {
    Say(QStringLiteral("图层名称为[") + LayerName + QStringLiteral("]的标准已存在。"));
    return 2;
  }
  if (!rs || rs->Fields(QStringLiteral("shape")).IsNothing()) return 0;
  const QString word = GeometryOf(*rs);
  if (word.isEmpty()) return 0;
  const mo::TableDesc t = rs->TableDesc();
  for (int i = 0; i < t.FieldCount(); ++i) {
    const QString typeWord = TypeWord(t.FieldType(i));
    // Skipping leaves a gap in the numbers: fields of type text, unsupported, number get 字段序号 1
    // and 3. The standard then has fewer rows than the layer has fields, and the count test in
    // CheckStart keeps that layer from matching it.
    if (typeWord.isEmpty()) continue;
    const QString field = t.FieldName(i).trimmed();
    // %4 stands twice in the values, so the alias starts out equal to the field name.
    mLink->Query(QStringLiteral("insert into 图层标准(图层名称,图层类型,字段序号,字段名称,字段别名,"
                                "字段类型,字段宽度,小数位数) values(%1,%2,%3,%4,%4,%5,%6,%7)")
                     .arg(Literal(LayerName), Literal(word), QString::number(i + 1),
                          Literal(field), Literal(typeWord), QString::number(StatedWidth(t, i)),
                          QString::number(t.FieldScale(i))),
                 true);
  }
  return 1;
}

MoLayerStandard& myMoLayerStandard() {
  // Never destroyed: the link must not be closed after the data-access
  // layer's own tables have gone at exit.
  static MoLayerStandard* instance = new MoLayerStandard;
  return *instance;
}
