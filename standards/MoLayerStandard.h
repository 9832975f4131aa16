#pragma once
// The layer standards: the expected geometry and attribute fields of each
// kind of layer, kept as rows of the table 图层标准 of the system database
// (one row per field: 图层名称, 图层类型 "点"/"线"/"面", 字段序号, 字段名称,
// 字段别名, 字段类型 "文本"/"数字"/"日期"/"是否", 字段宽度, 小数位数).
//
// The class keeps a link of its own to that database and answers every
// question about standards: whether a layer matches one, which one it
// matches, aliases of field names and back, the field lists; it creates an
// empty layer to a standard and writes a standard from a layer.
// myMoLayerStandard() is the one shared instance; the main window links it at
// start-up with the connection string of myDbSystem().
//
// While the link is closed, every check and lookup gives its empty result at
// once (False, "", an empty list) without querying or opening a layer;
// CreateNewLayer and DefinitionLayerStandard do not ask (their statements
// reopen the link with its remembered connection string). Names and words are
// compared exactly, case included. Text values go into statements as quoted
// literals with their quotes doubled.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>
#include <vector>

#include "map/core/MoNormal.h"
#include "platform/mo/CoordSys.h"
#include "platform/mo/MapLayer.h"

class QWidget;
class VBDbOper;

class MoLayerStandard {
 public:
  MoLayerStandard();
  ~MoLayerStandard();
  MoLayerStandard(const MoLayerStandard&) = delete;
  MoLayerStandard& operator=(const MoLayerStandard&) = delete;

  // Opens the link (kept open when it is open with the same or an empty
  // string) and requires a table or view 图层标准 there. Without it: with
  // Prompt "数据库中没有模块需要的表格,无法正常运行！", the link closed, False.
  bool DataBaseLink(const QString& ConnectionString, bool Prompt);
  void BreakDataBaseLink();
  // The link itself, for the windows that work on 图层标准 (their ADO1).
  VBDbOper& Link();

  // "图层标准", the editor of the standards, on this link: modeless, owned
  // by OwnerForm. Nothing while the link is closed.
  void ShowLayerStandard(QWidget* OwnerForm);
  // "标准化图层" on this link: modal without an owner, else modeless and
  // owned by OwnerForm. Nothing while the link is closed.
  void ShowLayerStandardize(QWidget* OwnerForm);

  // Creates an empty shapefile at Path with the fields of the standard
  // (LName, LType) in 字段序号 order and its .prj (CoordinateSystem, or the
  // system coordinate system when Nothing). Messages of the steps only with
  // Prompt; "创建失败！" on any unexpected error in any case.
  bool CreateNewLayer(const QString& LName, const QString& LType, const QString& Path,
                      const mo::CoordSys& CoordinateSystem, bool Prompt);

  // True when the layer's field names are exactly the names of the
  // standard's rows for the layer's geometry (LayerType "" accepts any
  // geometry, else it must be the layer's). A null rs is replaced, in the
  // caller's variable, by the records of the shapefile at Path.
  bool AscertainLayer(const QString& LayerName, const QString& LayerType, RecordsetPtr& rs,
                      const QString& Path);
  // As AscertainLayer, and every field must also agree in type, width and
  // decimals (the width of a text, date or logical field as stored, of a
  // number its precision).
  bool AscertainLayer_b(const QString& LayerName, const QString& LayerType, RecordsetPtr& rs,
                        const QString& Path);
  // The 图层名称 (resp. 图层类型) of the first standard the layer matches; "".
  // IdentifyLayerName opens the file again for every standard tried when
  // MoRs is null; IdentifyLayerType opens it at most once, into MoRs.
  QString IdentifyLayerName(RecordsetPtr& MoRs, const QString& Path);
  QString IdentifyLayerType(RecordsetPtr& MoRs, const QString& Path);

  // The alias of a field name and back; a blank LayerType searches every
  // geometry of the name. "" when there is no such row or it holds NULL.
  QString FieldAlias(const QString& LayerName, const QString& IndeedField,
                     const QString& LayerType);
  QString FieldIndeed(const QString& LayerName, const QString& AliasField,
                      const QString& LayerType);
  // The 字段名称 (resp. 字段别名) of the standard in 字段序号 order; a blank
  // LayerType merges every geometry of the name. NULL gives "".
  QStringList GetIndeedFields(const QString& LayerName, const QString& LayerType);
  QStringList GetAliasFields(const QString& LayerName, const QString& LayerType);

  // Writes a standard named LayerName from the fields of rs: 2 when a
  // standard of that name exists (any geometry; nothing written), 0 without a
  // usable layer, 1 when written. Fields of another type than text, number,
  // date or logical get no row, so 字段序号 keeps the layer's positions.
  int DefinitionLayerStandard(const QString& LayerName, const RecordsetPtr& rs);

  // The geometry word of a shape type code ("" for any other code).
  static QString GeometryWord(int shapeType);
  // The geometry word of a layer's records: of the current record's shape,
  // or the layer's own where that record has none; "" for other shapes.
  static QString GeometryOf(const mo::Recordset& rs);
  // The shape type code of a geometry word (0 for any other word).
  static int ShapeTypeOf(const QString& word);

  // A standard as the pick lists show it: its name, "-" and its type.
  static QString StandardEntry(const QString& name, const QString& type);
  // The name and the type of such an entry. The type is what follows the
  // last "-", since a name may hold "-" itself ("A-B-面" is A-B of type 面);
  // an entry without "-" is a name with no type.
  static QString EntryName(const QString& entry);
  static QString EntryType(const QString& entry);

 private:
  // The shapefile at Path as a layer; nothing when it cannot be read.
  // Shows no message.
  std::optional<mo::MapLayer> OpenLayerByPath(const QString& Path) const;
  QString PathToName(const QString& Path) const;
  QString PathToFolder(const QString& Path) const;
  // One row of a standard as a check reads it.
  struct StandardRow {
    QVariant name, type, width, scale;
  };
  // Steps shared by both checks: the layer's records (opened from Path when
  // rs is null), its geometry and the standard's rows, as many as the layer
  // has fields; nothing when the check fails before comparing fields.
  std::optional<std::vector<StandardRow>> CheckStart(const QString& LayerName,
                                                     const QString& LayerType, RecordsetPtr& rs,
                                                     const QString& Path);
  QStringList FieldList(const QString& column, const QString& LayerName,
                        const QString& LayerType);
  QString Lookup(const QString& wanted, const QString& byColumn, const QString& LayerName,
                 const QString& value, const QString& LayerType);
  QString IdentifyLayer(RecordsetPtr& MoRs, const QString& Path, bool reuse, bool name);

  std::unique_ptr<VBDbOper> mLink;
};

// The one shared instance, created on first use.
MoLayerStandard& myMoLayerStandard();
