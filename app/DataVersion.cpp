/*
 * Converts a project database from any older data version to the current one and checks what an
 * open database holds. Convert takes the project lock, lets ProjectUnit finish or undo an
 * interrupted change, reads the stored version, copies the database to a backup and then runs the
 * schema steps from that version on. The steps, the new version number and, for the oldest
 * version, the renamed layer tables go through one ProjectUnit, so they are committed or rolled
 * back together. The order of KnownVersions must match the order of the steps, because a version's
 * position picks its first step. CheckDatabase works apart from this and only classifies a
 * database by its tables and version.
 */
#include "app/DataVersion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <iterator>

#include "data/ParameterStores.h"
#include "data/ProjectLock.h"
#include "data/ProjectUnit.h"
#include "data/VBDbOper.h"
#include "platform/mo/ShapeFileIo.h"
#include "platform/vb/FileModes.h"

namespace DataVersion {
namespace {

// Name of the row in 系统参数 that Convert reads and writes. CheckDatabase spells the same key out
// itself, so both must change together.
const QString kVersionKey = QStringLiteral("数据版本");
// The attribute column of both project layers that version 1.0.0 misspelt.
const QString kOldLayerColumn = QStringLiteral("发包方表人");

// One saved query as plain UTF-16 literals, which SavedQueries turns into strings on first use.
struct QueryText {
  const char16_t* name;
  const char16_t* text;
};

// The select texts in the engine's own SQL, in the order they are created again. 视图_地区管理 pairs a
// village with its town by code: a 10-character village code belongs to the 8-character town code
// it starts with, so 9901010203 goes with 99010102. The other queries join with INNER JOIN, so a
// patch without a row in a joined table, such as 合同 or 林权证, is absent from that query. A column
// that a step renames or drops must be changed here too, or the query no longer fits the converted
// tables.
const QueryText kSavedQueries[] = {
    {u"视图_林户",
         u"SELECT 视图_地区管理.苏木镇 AS 苏木镇, 视图_地区管理.苏木镇编号 AS 苏木镇编号, 视图_地区管理.嘎查村, 视图_地区管理.嘎查村编号, 林户.身份证编号,"
         u" 林户.单位或个人, 林户.法定代表人, 林户.通讯地址, 林户.备注, 林户.编号, 林户.一卡通号, 林户.组社, 林户.文件编号, 林户.文件日期,"
         u" 林户.文件页数 FROM 视图_地区管理 INNER JOIN 林户 ON 视图_地区管理.嘎查村编号 = 林户.嘎查村编号"},
    {u"视图_地区管理",
         u"SELECT 苏木镇,苏木镇编号,嘎查村,嘎查村编号 FROM (select 名称 as 嘎查村,编号 as 嘎查村编号 from 地区管理 where len(编号)=10)  "
         u"AS 嘎查村,"
         u" (select 名称 as 苏木镇,编号 as 苏木镇编号 from 地区管理 where len(编号)=8) AS 苏木镇 where left(嘎查村编号,8)=苏木镇编号"},
    {u"视图_公示表",
         u"SELECT 视图_地区管理.苏木镇, 视图_地区管理.嘎查村, 林户.法定代表人, 林户.身份证编号, 图斑.组社 AS 组社, 图斑.小地名, 图斑.面积, 调查.四至,"
         u" 图斑.林地种类, 图斑.一级林种, 图斑.二级林种, 图斑.优势树种, 合同.使用期, 图斑.申请编号,"
         u" 林权证.状态 FROM 视图_地区管理 INNER JOIN (林权证 INNER JOIN (合同 INNER JOIN ((林户图斑 INNER JOIN 林户 ON 林户图斑.林户编号 "
         u"= 林户.编号) INNER JOIN (图斑 INNER JOIN 调查 ON 图斑.编号 = 调查.图斑编号) ON 林户图斑.图斑编号 = 图斑.编号) ON 合同.编号 = "
         u"林户图斑.合同编号) ON 林权证.编号 = 林户图斑.林权证编号) ON 视图_地区管理.嘎查村编号 = 图斑.嘎查村编号"},
    {u"视图_合同",
         u"SELECT 合同.编号, 林户图斑.林户编号, 视图_地区管理.苏木镇, 视图_地区管理.苏木镇编号, 视图_地区管理.嘎查村, 视图_地区管理.嘎查村编号, 合同.合同形式,"
         u" 合同.合同字号, 合同.证明文件名, 合同.证明文件号, 合同.登记类型, 合同.主要材料, 合同.权利依据, 合同.受理日期, 图斑.林地权属, 图斑.林木权属,"
         u" 合同.林地所有权, 合同.林地使用权, 合同.森林或林木所有权, 合同.森林或林木使用权, 合同.林地所有权权利人, 合同.林地使用权权利人, 合同.森林或林木所有权权利人,"
         u" 合同.森林或林木使用权权利人, 合同.使用起期, 合同.使用期, 合同.使用止期, 合同.发包方, 合同.发包方法定代表人, 合同.承包方, 合同.违约金额,"
         u" 合同.其它事项1, 合同.其它事项2, 合同.其它事项3, 合同.承包价格, 合同.承包总额, 合同.支付方式,合同.支付时间, 合同.实物名称, 合同.实物数量,"
         u" 林户.单位或个人, 林户.法定代表人, 林户.身份证编号, IIf(图斑.编号 In (select 图斑编号 from 共有权利人),'是','否') AS 联户,"
         u" 林权证.状态 FROM ((视图_地区管理 INNER JOIN ((林户图斑 INNER JOIN 合同 ON 林户图斑.合同编号 = 合同.编号) INNER JOIN 图斑 "
         u"ON 林户图斑.图斑编号 = 图斑.编号) ON 视图_地区管理.嘎查村编号 = 图斑.嘎查村编号) INNER JOIN 林户 ON 林户图斑.林户编号 = 林户.编号) INNER "
         u"JOIN 林权证 ON 林户图斑.林权证编号 = 林权证.编号"},
    {u"视图_林权登记申请表",
         u"SELECT 视图_地区管理.苏木镇, 视图_地区管理.嘎查村, 图斑.申请编号, 图斑.调查时间, 林户.单位或个人, 林户.法定代表人, 林户.通讯地址, 林户.身份证编号,"
         u" 合同.登记类型, 合同.林地所有权, 合同.林地使用权, 合同.森林或林木所有权, 合同.森林或林木使用权, 图斑.座落, 合同.林地所有权权利人, 图斑.小地名,"
         u" 图斑.小班号, 图斑.面积, 图斑.一级林种, 图斑.二级林种, 图斑.造林年度, 图斑.株数, 图斑.优势树种, 合同.使用期, 合同.使用止期, 调查.四至,"
         u" 合同.权利依据, 图斑.共有权利人, 林户图斑.图斑编号,"
         u" 图斑.图斑类型 FROM 视图_地区管理 INNER JOIN ((合同 INNER JOIN ((图斑 INNER JOIN 林户图斑 ON 图斑.编号 = 林户图斑.图斑编号) "
         u"INNER JOIN 林户 ON 林户图斑.林户编号 = 林户.编号) ON 合同.编号 = 林户图斑.合同编号) INNER JOIN 调查 ON 林户图斑.图斑编号 = 调查.图斑编号) "
         u"ON 视图_地区管理.嘎查村编号 = 图斑.嘎查村编号"},
    {u"视图_林权登记台帐表",
         u"SELECT 视图_地区管理.苏木镇, 视图_地区管理.嘎查村, 图斑.申请编号, 林权证.林权证字号, 林权证.发证日期, 图斑.林木权属, 林户.单位或个人,"
         u" 林户.身份证编号, 林户.通讯地址, 合同.登记类型, 合同.林地所有权, 合同.林地使用权, 合同.森林或林木所有权, 合同.森林或林木使用权, 图斑.座落, 图斑.小地名,"
         u" 图斑.小班号, 图斑.面积, 图斑.一级林种, 图斑.二级林种, 图斑.造林年度, 图斑.株数, 图斑.优势树种, 合同.使用期, 合同.使用止期, 调查.四至,"
         u" 图斑.工程类别,"
         u" 林权证.状态 FROM ((((林权证 INNER JOIN 林户图斑 ON 林权证.编号 = 林户图斑.林权证编号) INNER JOIN 林户 ON 林户图斑.林户编号 = 林户.编号) "
         u"INNER JOIN 合同 ON 林户图斑.合同编号 = 合同.编号) INNER JOIN (图斑 INNER JOIN 视图_地区管理 ON 图斑.嘎查村编号 = 视图_地区管理.嘎查村编号) "
         u"ON 林户图斑.图斑编号 = 图斑.编号) INNER JOIN 调查 ON 林户图斑.图斑编号 = 调查.图斑编号"},
    {u"视图_林权勘察登记表",
         u"SELECT 视图_地区管理.苏木镇, 视图_地区管理.苏木镇编号, 视图_地区管理.嘎查村, 视图_地区管理.嘎查村编号 AS 嘎查村编号, 图斑.小班号, 图斑.面积, 图斑.调查方法,"
         u" 合同.合同形式, 合同.林地所有权权利人, 合同.林地使用权权利人, 合同.森林或林木所有权权利人, 合同.森林或林木使用权权利人, 合同.证明文件名, 合同.证明文件号,"
         u" 图斑.一级林种, 图斑.二级林种, 图斑.优势树种, 图斑.株数, 调查.小班蓄积量, 图斑.起源, 图斑.注记, 图斑.备注, 图斑.调查人, 图斑.调查时间,"
         u" 林户图斑.图斑编号, 图斑.图斑类型,"
         u" 林户.单位或个人 FROM (合同 INNER JOIN (((林户图斑 INNER JOIN 图斑 ON 林户图斑.图斑编号 = 图斑.编号) INNER JOIN 视图_地区管理 "
         u"ON 图斑.嘎查村编号 = 视图_地区管理.嘎查村编号) INNER JOIN 调查 ON 林户图斑.图斑编号 = 调查.图斑编号) ON 合同.编号 = 林户图斑.合同编号) INNER "
         u"JOIN 林户 ON 林户图斑.林户编号 = 林户.编号"},
    {u"视图_林权数据统计表",
         u"SELECT 视图_地区管理.苏木镇, 视图_地区管理.嘎查村, 林户.单位或个人, 林户.编号 AS 林户编号, 图斑.小班号, 图斑.面积, 图斑.林木权属,"
         u" 图斑.林地种类,"
         u" 林权证.状态 FROM (((林户 INNER JOIN (图斑 INNER JOIN 林户图斑 ON 图斑.编号 = 林户图斑.图斑编号) ON 林户.编号 = 林户图斑.林户编号) "
         u"INNER JOIN 合同 ON 林户图斑.合同编号 = 合同.编号) INNER JOIN 视图_地区管理 ON 图斑.嘎查村编号 = 视图_地区管理.嘎查村编号) INNER JOIN "
         u"林权证 ON 林户图斑.林权证编号 = 林权证.编号"},
    {u"视图_林权证",
         u"SELECT 林权证.编号 AS 编号, 林户图斑.林户编号, 视图_林户.苏木镇  AS 林户苏木镇, 视图_林户.苏木镇编号 AS 林户苏木镇编号,"
         u" 视图_林户.嘎查村 AS 林户嘎查村, 视图_林户.嘎查村编号 AS 林户嘎查村编号, 视图_林户.单位或个人, 视图_林户.法定代表人, 视图_林户.身份证编号,"
         u" 林权证.林权证字号, 林权证.印刷编号, 林权证.发证日期, 林权证.经办人, 林权证.经办人日期, 林权证.负责人, 林权证.负责人日期, 林权证.状态,"
         u" 视图_地区管理.苏木镇 AS 图斑苏木镇, 视图_地区管理.苏木镇编号 AS 图斑苏木镇编号, 视图_地区管理.嘎查村 AS 图斑嘎查村,"
         u" 视图_地区管理.嘎查村编号 AS 图斑嘎查村编号, 图斑.林地权属, 图斑.林木权属,"
         u" IIf(图斑.编号 In (select 图斑编号 from 共有权利人),'是','否') AS 联户 FROM 视图_地区管理 INNER JOIN (((林户图斑 INNER "
         u"JOIN 图斑 ON 林户图斑.图斑编号 = 图斑.编号) INNER JOIN 视图_林户 ON 林户图斑.林户编号 = 视图_林户.编号) INNER JOIN 林权证 ON 林户图斑.林权证编号 "
         u"= 林权证.编号) ON 视图_地区管理.嘎查村编号 = 图斑.嘎查村编号"},
    {u"视图_林权证发放登记表",
         u"SELECT DISTINCT 视图_地区管理.苏木镇, 视图_地区管理.嘎查村, 林权证.林权证字号, 林户.单位或个人, 林户.身份证编号, 合同.林地所有权,"
         u" 合同.林地使用权, 合同.森林或林木所有权, 合同.森林或林木使用权, 林权证.发证日期,"
         u" 林权证.状态 FROM (((林权证 INNER JOIN 林户图斑 ON 林权证.编号 = 林户图斑.林权证编号) INNER JOIN 林户 ON 林户图斑.林户编号 = 林户.编号) "
         u"INNER JOIN 合同 ON 林户图斑.合同编号 = 合同.编号) INNER JOIN 视图_地区管理 ON 林户.嘎查村编号 = 视图_地区管理.嘎查村编号"},
    {u"视图_林权证图斑",
         u"SELECT 合同.林地所有权权利人, 合同.林地使用权权利人, 合同.森林或林木所有权权利人, 合同.森林或林木使用权权利人, 图斑.座落, 图斑.小地名,"
         u" 视图_地区管理.嘎查村, 图斑.小班号, 图斑.面积, 图斑.优势树种, 图斑.株数, 图斑.一级林种, 合同.使用期, 合同.使用止期, 图斑.共有权利人, 图斑.注记,"
         u" 林权证.经办人, 林权证.经办人日期, 林权证.负责人, 林权证.负责人日期, 林户图斑.林权证编号, 林户图斑.图斑编号, 图斑.图斑类型,"
         u" 图斑.申请编号 FROM 视图_地区管理 INNER JOIN (((图斑 INNER JOIN 林户图斑 ON 图斑.编号 = 林户图斑.图斑编号) INNER JOIN 合同 "
         u"ON 林户图斑.合同编号 = 合同.编号) INNER JOIN 林权证 ON 林户图斑.林权证编号 = 林权证.编号) ON 视图_地区管理.嘎查村编号 = 图斑.嘎查村编号"},
    {u"视图_林相图层",
         u"SELECT 视图_地区管理.苏木镇, 视图_地区管理.嘎查村, 图斑.组社, 图斑.小地名, 图斑.小班号, 林户图斑.图斑号, 林权证.林权证字号, 林权证.印刷编号,"
         u" 合同.合同字号, 图斑.申请编号, 合同.合同形式, 林户.单位或个人, 林户.法定代表人, 林户.身份证编号, 林户.一卡通号, 林户.通讯地址, 图斑.共有权利人,"
         u" 合同.权利依据, 图斑.林地权属, 图斑.林木权属, 合同.林地所有权, 合同.林地使用权, 合同.森林或林木所有权, 合同.森林或林木使用权, 合同.林地所有权权利人,"
         u" 合同.林地使用权权利人, 合同.森林或林木所有权权利人, 合同.森林或林木使用权权利人, 合同.使用起期, 合同.使用期, 合同.使用止期, 合同.证明文件名,"
         u" 合同.证明文件号, 合同.主要材料, 合同.受理日期, 合同.登记类型, 林权证.发证日期, 林权证.经办人, 林权证.经办人日期, 林权证.负责人, 林权证.负责人日期,"
         u" 合同.发包方, 合同.发包方法定代表人, 合同.承包方, 合同.违约金额, 合同.其它事项1, 合同.其它事项2, 合同.其它事项3, 合同.承包价格, 合同.承包总额,"
         u" 合同.支付方式, 合同.支付时间, 合同.实物名称, 合同.实物数量, 图斑.座落,图斑.面积, 图斑.株数, 图斑.一级林种, 图斑.二级林种, 图斑.起源,"
         u" 图斑.优势树种, 图斑.树种组成, 图斑.造林年度, 图斑.工程类别, 图斑.林地种类, 图斑.森林类别, 图斑.公益林类型, 图斑.事权级, 调查.生态区位, 调查.郁闭度,"
         u" 调查.坡向, 调查.坡度, 调查.坡位, 调查.海拔高, 调查.整地方式, 调查.造林方式, 调查.株行距, 调查.成活率, 调查.保存率, 调查.土壤名称, 调查.平均年龄,"
         u" 调查.龄级, 调查.平均树高, 调查.平均直径, 调查.小班蓄积量, 调查.公顷蓄积量, 调查.地被物名称, 调查.地被覆盖度, 调查.其它记载, 调查.四至,"
         u" 图斑.调查方法, 图斑.调查人, 图斑.调查时间, 图斑.注记, 图斑.备注, 林权证.状态, 林户图斑.图斑编号,"
         u" 图斑.图斑类型 FROM 调查 INNER JOIN ((((林户图斑 INNER JOIN (视图_地区管理 INNER JOIN 图斑 ON 视图_地区管理.嘎查村编号 = 图斑.嘎查村编号) "
         u"ON 林户图斑.图斑编号 = 图斑.编号) INNER JOIN 合同 ON 林户图斑.合同编号 = 合同.编号) INNER JOIN 林权证 ON 林户图斑.林权证编号 = 林权证.编号) "
         u"INNER JOIN 林户 ON 林户图斑.林户编号 = 林户.编号) ON 调查.图斑编号 = 林户图斑.图斑编号"},
    {u"视图_受理林权登记申请登记表",
         u"SELECT DISTINCT 视图_地区管理.苏木镇, 视图_地区管理.嘎查村, 林户.单位或个人, 林户.身份证编号, 合同.登记类型, 合同.林地所有权,"
         u" 合同.林地使用权, 合同.森林或林木所有权, 合同.森林或林木使用权, 合同.主要材料, 合同.受理日期, 林权证.状态,"
         u" 林户.备注 FROM 林权证 INNER JOIN (((林户 INNER JOIN 视图_地区管理 ON 林户.嘎查村编号 = 视图_地区管理.嘎查村编号) INNER JOIN "
         u"林户图斑 ON 林户.编号 = 林户图斑.林户编号) INNER JOIN 合同 ON 林户图斑.合同编号 = 合同.编号) ON 林权证.编号 = 林户图斑.林权证编号"},
    {u"视图_小班调查卡",
         u"SELECT 视图_地区管理.苏木镇, 视图_地区管理.嘎查村, 图斑.组社, 图斑.小地名, 图斑.小班号, 林户.单位或个人, 图斑.面积, 图斑.林地种类,"
         u" 图斑.林地权属, 图斑.林木权属, 图斑.工程类别, 林权证.林权证字号, 图斑.一级林种, 图斑.二级林种, 图斑.起源, 图斑.树种组成, 图斑.优势树种, 调查.郁闭度,"
         u" 图斑.森林类别, 调查.生态区位, 图斑.公益林类型, 图斑.事权级, 调查.坡向, 调查.坡度, 调查.坡位, 调查.海拔高, 图斑.造林年度, 调查.整地方式,"
         u" 调查.造林方式, 调查.株行距, 调查.成活率, 调查.保存率, 调查.土壤名称, 调查.平均年龄, 调查.龄级, 调查.平均树高, 调查.平均直径, 调查.公顷蓄积量,"
         u" 调查.小班蓄积量, 图斑.调查方法, 调查.地被物名称, 调查.地被覆盖度, 调查.其它记载, 图斑.调查人, 图斑.调查时间, 林户图斑.图斑编号,"
         u" 图斑.图斑类型 FROM (((((图斑 INNER JOIN 视图_地区管理 ON 图斑.嘎查村编号 = 视图_地区管理.嘎查村编号) INNER JOIN 调查 ON 图斑.编号 "
         u"= 调查.图斑编号)INNER JOIN 林户图斑 ON 图斑.编号 = 林户图斑.图斑编号) INNER JOIN 林权证 ON 林户图斑.林权证编号 = 林权证.编号) INNER "
         u"JOIN 林户 ON 林户图斑.林户编号 = 林户.编号) INNER JOIN 合同 ON 林户图斑.合同编号 = 合同.编号"},
};

// Gives an empty array both for an empty file and for one that cannot be opened, so it serves for
// comparing but not for detecting a read error.
QByteArray Bytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes `data` over `path` in place (the file keeps its identity).
bool PutBytes(const QString& path, const QByteArray& data) {
  QFile f(path);
  // The mode is asked for before the open, because opening for writing creates a missing file and
  // empties an existing one.
  const vb::FileModes::Mode mode = vb::FileModes::For(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  vb::FileModes::Give(f.handle(), mode);
  // QFile buffers its writes, so a full disk may show only at the flush. Both the byte count and
  // the flush must succeed.
  return f.write(data) == data.size() && f.flush();
}

// A copy of `from` at `to`, replacing an older file of that name.
bool CopyFile(const QString& from, const QString& to) {
  QFile f(from);
  if (!f.open(QIODevice::ReadOnly)) return false;
  const QByteArray data = f.readAll();
  // A read error would leave `data` short, and the short copy would then match itself in the
  // comparison below.
  if (f.error() != QFileDevice::NoError) return false;
  // The copy is read back and compared, since a conversion relies on it as the backup. The whole
  // file is held in memory, twice during the comparison.
  return PutBytes(to, data) && Bytes(to) == data;
}

// The statements of one conversion on its own connection. A statement runs
// only when the schema asks for it (a column added only when missing,
// dropped only when present, …), so a statement that fails is a real failure
// and ends the conversion.
class Steps {
 public:
  // Keeps a reference to `db`, which must outlive this object and be open whenever a step runs.
  // The password is used for the template database as well.
  Steps(VBDbOper& db, const QString& password, const QString& templatePath)
      : mDb(db), mPassword(password), mTemplate(templatePath) {}

  // Text of the failure that ended the conversion. Convert also stores the errors of the stages
  // outside this class here and returns whatever it holds at the end.
  QString error;

  bool Run(const QString& sql) {
    // On failure the engine's message and the statement itself are kept, so the error shown names
    // the exact step that stopped.
    if (mDb.Query(sql, false)) return true;
    error = mDb.Connection.LastError().Description + QStringLiteral("\r\n") + sql;
    return false;
  }

  bool HasTable(const QString& table, bool views = false) {
    // Looks either among the tables or among the saved queries, not both. Names are compared
    // without regard to case.
    return mDb.GetTablesName(!views, views, false).contains(table, Qt::CaseInsensitive);
  }

  bool HasColumn(const QString& table, const QString& column) {
    // The condition 1=0 selects no rows, so the recordset brings only the field list, however
    // large the table is.
    const ado::Recordset rs = mDb.QueryR(
        QStringLiteral("select * from [") + table + QStringLiteral("] where 1=0"), false);
    // A table that cannot be queried counts as not having the column.
    if (rs.IsNothing()) return false;
    for (int i = 0; i < rs.FieldCount(); ++i)
      if (rs.Fields(i).Name().compare(column, Qt::CaseInsensitive) == 0) return true;
    return false;
  }

  bool AddColumn(const QString& table, const QString& column, const QString& sql) {
    // Succeeds without running `sql` when the column is already there, so a step can meet a
    // database that has part of its changes.
    return HasColumn(table, column) || Run(sql);
  }
  bool DropColumn(const QString& table, const QString& column, const QString& sql) {
    return !HasColumn(table, column) || Run(sql);
  }
  // A missing table made, with its index when one is given.
  bool CreateTable(const QString& table, const QString& sql, const QString& index = QString()) {
    // The index is made only together with the table. A table that already exists is left as it
    // is, whatever its columns or indexes.
    return HasTable(table) || (Run(sql) && (index.isEmpty() || Run(index)));
  }

  // Planting year as a number. The step ends where 图斑 has 造林年度 already.
  bool A() {
    // 造林年度 marks the whole step as done, so everything below runs only when this call adds the
    // column.
    if (HasColumn(QStringLiteral("图斑"), QStringLiteral("造林年度"))) return true;
    // The column starts as text so that the four characters cut from 造林时间 can be stored, and
    // becomes a number in the last statement.
    if (!Run(QStringLiteral("ALTER TABLE 图斑 ADD COLUMN 造林年度 VarChar"))) return false;
    if (HasColumn(QStringLiteral("图斑"), QStringLiteral("造林时间"))) {
      // Takes the first four characters of the trimmed text: "2008年4月" gives "2008", which later
      // becomes the number 2008. Rows whose first four characters are not numeric stay null, so no
      // unreadable text reaches the change to long. 造林时间 is dropped only after it has been read.
      if (!Run(QStringLiteral(
              "update 图斑 set  造林年度=left(trim(造林时间),4) where isnumeric(left(trim(造林时间),4))")) ||
          !Run(QStringLiteral("ALTER TABLE 图斑 DROP COLUMN 造林时间")))
        return false;
    }
    return Run(QStringLiteral("ALTER TABLE [图斑] ALTER COLUMN [造林年度] long"));
  }

  // Small place names, co-owners, the public-welfare forest work table.
  bool B() {
    // The chain stops at the first statement that fails. 小地名 takes its first values from 组社, where
    // 图斑 has that column. The key of 公益林 is the patch together with 序号, so one patch may have
    // several rows there.
    return AddColumn(QStringLiteral("图斑"), QStringLiteral("小地名"),
                     QStringLiteral("ALTER TABLE 图斑 ADD COLUMN 小地名 VarChar")) &&
           (!HasColumn(QStringLiteral("图斑"), QStringLiteral("组社")) ||
            Run(QStringLiteral("update 图斑 set 小地名=组社"))) &&
           CreateTable(QStringLiteral("共有权利人"),
                       QStringLiteral("create table 共有权利人 (编号 VarChar PRIMARY KEY,图斑编号 VarChar,"
                                      "户主姓名 VarChar,身份证号 VarChar,一卡通号 VarChar,占有面积 VarChar)")) &&
           CreateTable(
               QStringLiteral("公益林"),
               QStringLiteral(
                   "create table 公益林(图斑编号 VarChar,序号 Int,苏木镇 VarChar,嘎查村 VarChar,组社 VarChar,"
                   "小地名 VarChar,小班号 VarChar,面积 Float,林地权属 VarChar,林木权属 VarChar,林地种类 VarChar,"
                   "一级林种 VarChar,优势树种 VarChar,是否已发林权证 VarChar,林权证编号 VarChar,图幅号 VarChar,"
                   "户主姓名 VarChar,身份证号 VarChar,一卡通号 VarChar,横坐标 VarChar,纵坐标 VarChar,"
                   "森林类别 VarChar,公益林类型 VarChar,事权级 VarChar,生态区位 VarChar,龄级 VarChar,周长 Float,"
                   "补偿标准 VarChar,补偿金额 VarChar,PRIMARY KEY(图斑编号,序号))"));
  }

  // Card numbers; the household, village and ownership of a contract and the
  // household of a certificate move to the patch. The fills end where 图斑
  // has 林木权属 already.
  bool C() {
    // A 公益林 made by step B already has 一卡通号, so this adds it only to a table that was there before
    // the conversion.
    if (!AddColumn(QStringLiteral("公益林"), QStringLiteral("一卡通号"),
                   QStringLiteral("ALTER TABLE 公益林 ADD COLUMN 一卡通号 VarChar")) ||
        !AddColumn(QStringLiteral("林户"), QStringLiteral("一卡通号"),
                   QStringLiteral("ALTER TABLE 林户 ADD COLUMN 一卡通号 VarChar")))
      return false;
    // Pairs of table and column. A column that is already gone counts as dropped, so databases
    // that differ in these columns all pass.
    static const char16_t* const kDropped[][2] = {
        {u"合同", u"林户编号"}, {u"合同", u"嘎查村编号"}, {u"合同", u"林地权属"},
        {u"合同", u"林木权属"}, {u"合同", u"状态"},       {u"林权证", u"林户编号"}};
    for (const auto& d : kDropped) {
      const QString table = QString::fromUtf16(d[0]), column = QString::fromUtf16(d[1]);
      if (!DropColumn(table, column,
                      QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(table, column)))
        return false;
    }
    // With 林木权属 present the fill is skipped, so values already entered there are not overwritten.
    if (HasColumn(QStringLiteral("图斑"), QStringLiteral("林木权属"))) return true;
    if (!Run(QStringLiteral("ALTER TABLE 图斑 ADD COLUMN 林木权属 VarChar"))) return false;
    // Without 合同形式 on the patch there is nothing to derive the ownership from, and the new column
    // stays null.
    if (!HasColumn(QStringLiteral("图斑"), QStringLiteral("合同形式"))) return true;
    // 家庭承包形式 becomes 个体 and 其它承包形式 becomes 集体; a patch with another value keeps null. The source
    // column goes last because both updates read it. Only the column of 图斑 is dropped: the saved
    // queries still read 合同形式 from 合同.
    return Run(QStringLiteral("update 图斑 set  林木权属='个体' where 合同形式='家庭承包形式'")) &&
           Run(QStringLiteral("update 图斑 set  林木权属='集体' where 合同形式='其它承包形式'")) &&
           Run(QStringLiteral("ALTER TABLE 图斑 DROP COLUMN 合同形式"));
  }

  // The dictionary, refilled from the template. A template that cannot be
  // read fails the conversion rather than leave the dictionary empty.
  bool D() {
    // Checked before the delete, so a missing template is reported without touching the
    // dictionary.
    if (!QFileInfo(mTemplate).isFile()) {
      error = QStringLiteral("模板数据库不存在：") + QDir::toNativeSeparators(mTemplate);
      return false;
    }
    // The old rows go first so that the table ends with the template's rows alone. If the import
    // then fails, the rollback in Convert brings them back.
    if (!Run(QStringLiteral("delete from 字段值"))) return false;
    // The import counts as failed when it returns false and also when it lists errors, so a partly
    // filled dictionary does not pass.
    if (!mDb.ImportTable(mTemplate, mPassword, QStringLiteral("字段值"), QString(), false) ||
        !mDb.LastImportErrors.isEmpty()) {
      error = QStringLiteral("不能从模板数据库读取字段值：") + QDir::toNativeSeparators(mTemplate);
      if (!mDb.LastImportErrors.isEmpty())
        error += QStringLiteral("\r\n") + mDb.LastImportErrors.join(QStringLiteral("\r\n"));
      return false;
    }
    return true;
  }

  // The obsolete table of certificate number ranges.
  bool E() {
    return !HasTable(QStringLiteral("林权证号范围")) || Run(QStringLiteral("DROP Table 林权证号范围"));
  }

  // Archive fields; a household without 组社 takes that of its patches.
  bool F() {
    // The columns of 林户 must exist before the update that fills 组社. That update reaches the
    // patches through 林户图斑 and changes only households whose 组社 is null or empty. Where a
    // household's patches lie in different 组社, the statement sets no order among them.
    return AddColumn(QStringLiteral("地区管理"), QStringLiteral("档案编号"),
                     QStringLiteral("ALTER TABLE 地区管理 ADD COLUMN 档案编号 VarChar")) &&
           AddColumn(QStringLiteral("林户"), QStringLiteral("组社"),
                     QStringLiteral("ALTER TABLE 林户 ADD COLUMN 组社 VarChar")) &&
           AddColumn(QStringLiteral("林户"), QStringLiteral("文件编号"),
                     QStringLiteral("ALTER TABLE 林户 ADD COLUMN 文件编号 Int")) &&
           AddColumn(QStringLiteral("林户"), QStringLiteral("文件日期"),
                     QStringLiteral("ALTER TABLE 林户 ADD COLUMN 文件日期 DateTime")) &&
           AddColumn(QStringLiteral("林户"), QStringLiteral("文件页数"),
                     QStringLiteral("ALTER TABLE 林户 ADD COLUMN 文件页数 Int")) &&
           Run(QStringLiteral(
               "update 图斑,林户图斑,林户 set 林户.组社=图斑.组社 where 林户.编号 = 林户图斑.林户编号 and "
               "图斑.编号 = 林户图斑.图斑编号 and (林户.组社 is null or 林户.组社='')"));
  }

  // The vehicle-tracking tables, each made where it is missing.
  bool G() {
    // 视图_车辆定位 is a real table in spite of its prefix. It is not in SavedQueries, so
    // DropSavedQueries leaves it alone.
    return CreateTable(QStringLiteral("车辆登记"),
                       QStringLiteral("create table 车辆登记 (编号 Counter PRIMARY KEY,定位仪号 VarChar(50),"
                                      "授权密码 VarChar(50),驾车人员 VarChar(100),车牌号码 VarChar(50),"
                                      "联系电话 VarChar(50))")) &&
           CreateTable(QStringLiteral("视图_车辆定位"),
                       QStringLiteral("create table 视图_车辆定位 (编号 Counter PRIMARY KEY,定位仪号 VarChar(50),"
                                      "经度 Double,纬度 Double,速度 Double,定位时间 DateTime)"),
                       QStringLiteral("CREATE INDEX 视图_车辆定位_定位仪号 ON 视图_车辆定位 (定位仪号, 编号)")) &&
           CreateTable(QStringLiteral("短信发送"),
                       QStringLiteral("create table 短信发送 (编号 Counter PRIMARY KEY,电话号码 VarChar(50),"
                                      "内容 VarChar(255),提交时间 VarChar(20),状态 VarChar(50))"),
                       QStringLiteral("CREATE INDEX 短信发送_电话号码 ON 短信发送 (电话号码)"));
  }

  // The column widths of the grid windows, which every older project lacks.
  bool GridLayouts() {
    return CreateTable(QStringLiteral("表格布局"),
                       QStringLiteral("create table 表格布局 (表名 VarChar(50),列号 Long,宽度 Long)"));
  }

  // The saved queries go before the steps: the engine checks every saved
  // query whenever a column is dropped, and the old ones name columns that
  // the steps drop. They come back, with their current texts, afterwards.
  bool DropSavedQueries() {
    // Asks among the saved queries only, and skips a name that is absent, since older projects
    // need not have every one of them.
    for (const SavedQuery& q : SavedQueries())
      if (HasTable(q.name, true) && !Run(QStringLiteral("DROP VIEW ") + q.name)) return false;
    return true;
  }
  bool CreateSavedQueries() {
    // Needs the names to be free, which DropSavedQueries has seen to, and the final columns to be
    // in place. The list is not in order of dependence: 视图_林户 comes first and reads 视图_地区管理, which
    // follows it.
    for (const SavedQuery& q : SavedQueries())
      if (!Run(QStringLiteral("CREATE PROCEDURE ") + q.name + QStringLiteral(" as ") + q.text))
        return false;
    return true;
  }

 private:
  VBDbOper& mDb;
  QString mPassword, mTemplate;
};

// The first step a version starts with (A for the oldest), or -1 for the
// current version.
int FirstStep(const QString& version) {
  // The position in KnownVersions is the index of the first step: 1.0.0 gives 0 (A), 4.0.0 gives 3
  // (D), 4.1.0 gives 5 (F), and 4.1.1, the last, gives -1. An unknown version would give -1 as
  // well, so the caller must refuse it beforehand.
  const int at = KnownVersions().indexOf(version);
  return at == KnownVersions().size() - 1 ? -1 : at;
}

// Needs `first` to be 0 or more, since it indexes the step table directly.
bool RunSteps(Steps& s, int first) {
  if (!s.DropSavedQueries()) return false;
  using Step = bool (Steps::*)();
  // One entry for each known version except the current one, in the same order. A new version
  // needs its step at the end here and its number at the end of KnownVersions.
  static const Step kSteps[] = {&Steps::A, &Steps::B, &Steps::C, &Steps::D, &Steps::E, &Steps::F, &Steps::G};
  // Every step from `first` on runs, not just one: a project at 4.0.1 goes through E, F and G.
  for (int i = first; i < int(std::size(kSteps)); ++i)
    if (!(s.*kSteps[i])()) return false;
  // Both run for every older version, whatever step it started with. The saved queries come last
  // because they name columns that the steps add.
  return s.GridLayouts() && s.CreateSavedQueries();
}

// The layers' attribute tables in the folder of the project database whose
// column needs the new name.
struct LayerTable {
  // `table` is the layer name as the SQL uses it, `dbf` the full path of the layer's own file in
  // the project folder.
  QString table, dbf;
};

// Only reads the layers. An empty result means either that no layer needs the rename or that
// something failed, so the caller must look at `error`.
QVector<LayerTable> LayersToRename(const QString& folder, QString* error) {
  QVector<LayerTable> out;
  for (const QString& layer : {QStringLiteral("林区"), QStringLiteral("林带")}) {
    const QString dbf = folder + QLatin1Char('/') + layer + QStringLiteral(".dbf");
    // A project need not have both layers; a missing one is passed over.
    if (!QFileInfo(dbf).isFile()) continue;
    VBDbOper dbase;
    // The folder is opened as the database, and each .dbf in it is a table under its base name.
    if (!dbase.OpenDataBaseFoxpro(folder, false)) {
      *error = QStringLiteral("不能打开图层属性表：") + QDir::toNativeSeparators(dbf);
      return {};
    }
    const ado::Recordset rs =
        dbase.QueryR(QStringLiteral("select * from ") + layer + QStringLiteral(" where 1=0"), false);
    if (rs.IsNothing()) {
      *error = QStringLiteral("不能读取图层属性表：") + QDir::toNativeSeparators(dbf);
      return {};
    }
    // A layer without the old column is not listed, so one that already has the new name is left
    // untouched.
    for (int i = 0; i < rs.FieldCount(); ++i)
      if (rs.Fields(i).Name() == kOldLayerColumn) out.push_back({layer, dbf});
  }
  return out;
}

// Prepares both layer tables with 发包方表人 renamed to 发包方法人, as new
// files of `unit`: copies in its scratch folder are renamed there, and go in
// place with the database's commit.
bool PrepareLayerColumns(const QString& folder, ProjectUnit& unit, QString* error) {
  // Cleared first because an empty text is how LayersToRename reports success.
  error->clear();
  const QVector<LayerTable> layers = LayersToRename(folder, error);
  if (!error->isEmpty()) return false;
  for (const LayerTable& l : layers) {
    // The unit chooses where the new file is prepared. The layer's own .dbf stays unchanged until
    // the commit.
    const QString prepared = unit.PreparedPathFor(l.dbf);
    const QString scratch = QFileInfo(prepared).absolutePath();
    // The code page goes along so that the copy reads as the layer does.
    const QString cpg = mo::shp::Sibling(folder + QLatin1Char('/') + l.table + QStringLiteral(".shp"),
                                         QStringLiteral("cpg"));
    // The path is tested for empty before anything is copied. The .cpg is only an aid for reading
    // the copy; it is not handed to the unit.
    if (prepared.isEmpty() || !CopyFile(l.dbf, prepared) ||
        (!cpg.isEmpty() &&
         !CopyFile(cpg, scratch + QLatin1Char('/') + l.table + QStringLiteral(".cpg")))) {
      *error = QStringLiteral("不能备份图层属性表：") + QDir::toNativeSeparators(l.dbf);
      return false;
    }
    VBDbOper dbase;
    // Opens the scratch folder and not the project folder, so the rename reaches the copy alone.
    if (!dbase.OpenDataBaseFoxpro(scratch, false) ||
        !dbase.Query(QStringLiteral("alter table %1 rename column 发包方表人 to 发包方法人").arg(l.table),
                     false)) {
      // Fetched while the connection still exists, as its description tells why the open or the
      // rename failed.
      const QString why = dbase.Connection.LastError().Description;
      *error = QStringLiteral("不能改写图层属性表：") + QDir::toNativeSeparators(l.dbf) +
               (why.isEmpty() ? QString() : QStringLiteral("\r\n") + why);
      return false;
    }
    // The copy is closed before it is handed over, so that the unit takes a file no connection is
    // still using.
    dbase.CloseDataBase();
    unit.Replace(l.dbf, prepared);
  }
  return true;
}

}  // namespace

// Must equal the last entry of KnownVersions: FirstStep takes that entry as the one needing no
// steps, while Convert writes this value.
QString Current() { return QStringLiteral("4.1.1"); }

// CheckDatabase reports missing tables in this order. The vehicle tables and 表格布局 are not listed,
// so a project that lacks them still counts as current.
const QStringList& ProjectTables() {
  static const QStringList tables = {
      QStringLiteral("地区管理"), QStringLiteral("林户"),     QStringLiteral("图斑"),
      QStringLiteral("调查"),     QStringLiteral("林户图斑"), QStringLiteral("合同"),
      QStringLiteral("林权证"),   QStringLiteral("林权证本"), QStringLiteral("共有权利人"),
      QStringLiteral("附件"),     QStringLiteral("字段值"),   QStringLiteral("系统参数"),
      QStringLiteral("公益林")};
  return tables;
}

// The order of the tests matters: whether it is a project at all, whether the version can be read,
// how the version compares, and only then whether the tables are complete.
DatabaseCheck CheckDatabase(VBDbOper& db) {
  DatabaseCheck check;
  const QStringList tables = db.GetTablesName(true, false, false);
  QStringList missing;
  for (const QString& t : ProjectTables())
    if (!tables.contains(t)) missing << t;
  // The register's own tables, there in every data version.
  const QStringList core = {QStringLiteral("地区管理"), QStringLiteral("林户"),
                            QStringLiteral("图斑"), QStringLiteral("林户图斑")};
  // All four must be missing for the database to count as foreign. A single one of them makes it a
  // project, possibly an incomplete one.
  if (std::all_of(core.begin(), core.end(), [&](const QString& t) { return missing.contains(t); })) {
    check.state = DatabaseCheck::State::NotAProject;
    return check;
  }
  // The version is kept in 系统参数, so without that table it cannot be read and the check ends here
  // with `version` empty.
  if (missing.contains(QStringLiteral("系统参数"))) {
    check.state = DatabaseCheck::State::Incomplete;
    check.missing = missing;
    return check;
  }
  check.version = GetParameterDB2(db, QStringLiteral("数据版本"), QString());
  // A result of 1 means that the stored version is the higher one.
  if (CompareVersion(check.version, Current()) == 1) {
    check.state = DatabaseCheck::State::Newer;
  } else if (check.version != Current()) {
    // Comes before the test for missing tables, because an older project may rightly lack some
    // that the steps create, such as 共有权利人 and 公益林. `missing` stays empty in this case.
    check.state = DatabaseCheck::State::Older;
  } else if (!missing.isEmpty()) {
    check.state = DatabaseCheck::State::Incomplete;
    check.missing = missing;
  } else {
    check.state = DatabaseCheck::State::Current;
  }
  return check;
}

// The position of a version decides where its conversion starts, so entries may be added only at
// the end and together with a step.
const QStringList& KnownVersions() {
  static const QStringList versions = {
      QStringLiteral("1.0.0"), QStringLiteral("2.0.0"), QStringLiteral("3.0.0"), QStringLiteral("4.0.0"),
      QStringLiteral("4.0.1"), QStringLiteral("4.1.0"), QStringLiteral("4.1.1")};
  return versions;
}

const QVector<SavedQuery>& SavedQueries() {
  // Built once, on the first call; callers share the same list.
  static const QVector<SavedQuery> queries = [] {
    QVector<SavedQuery> q;
    for (const QueryText& t : kSavedQueries)
      q.push_back({QString::fromUtf16(t.name), QString::fromUtf16(t.text)});
    return q;
  }();
  return queries;
}

// The version is part of the name, so backups from different versions stand side by side: "a.mdb"
// at 4.0.0 gives "a.mdb.4.0.0.bak". A second conversion from the same version replaces the earlier
// copy.
QString BackupPath(const QString& path, const QString& version) {
  return path + QLatin1Char('.') + version + QStringLiteral(".bak");
}

Result Convert(const QString& path, const QString& password, const QString& templatePath) {
  // The outcome starts as OpenFailed, so the early returns that set nothing report that.
  Result r;
  if (!QFileInfo(path).isFile()) return r;
  // A project that another installation has open is not converted under it.
  ProjectLock lock;
  // The lock is taken only when this program does not hold the project already. It is a local of
  // the function, so it stays in place through all the stages below.
  if (!ProjectLock::HeldHere(path) && lock.Take(path) != ProjectLock::State::Held) {
    r.outcome = Outcome::Held;
    r.error = lock.Notice();
    return r;
  }
  VBDbOper db;
  if (!db.OpenDataBaseAccess(path, password, false)) return r;
  // A conversion (or another change) that a stop cut short is finished or
  // undone before the version is read.
  ProjectUnit::Recover(db, path);

  // The version as stored; a database without it counts as current.
  const ado::Recordset rs = db.QueryR(
      QStringLiteral("select 参数值 from 系统参数 where 参数名称='") + kVersionKey + QLatin1Char('\''), false);
  // Without a parameter table it is no project database.
  if (rs.IsNothing()) return r;
  // A database without the row counts as current, so no schema step runs for it. A stored value
  // outside KnownVersions, an empty one included, is refused.
  r.versionRead = rs.RecordCount() > 0 ? rs.Fields(0).Value().toString() : Current();
  if (!KnownVersions().contains(r.versionRead)) {
    r.outcome = Outcome::Refused;
    return r;
  }
  const int first = FirstStep(r.versionRead);

  if (first >= 0) {
    // The database is closed for the copy, so that the backup is not taken from a file this
    // connection has open.
    db.CloseDataBase();
    r.backupPath = BackupPath(path, r.versionRead);
    if (!CopyFile(path, r.backupPath)) {
      r.outcome = Outcome::Failed;
      r.error = QStringLiteral("不能备份工程数据库：") + QDir::toNativeSeparators(r.backupPath);
      // Cleared so that the result does not name a copy that failed.
      r.backupPath.clear();
      return r;
    }
    if (!db.OpenDataBaseAccess(path, password, false)) {
      r.outcome = Outcome::OpenFailed;
      return r;
    }
  }

  // The database's steps and, for the oldest version, the layers' column as
  // one unit: a stop at any moment leaves both converted or neither.
  Steps steps(db, password, templatePath);
  // Begun for a current database too: no step runs, but the version is still written, which gives
  // a database without the row its number.
  ProjectUnit unit(db, path);
  bool ok = unit.Begin();
  if (!ok) steps.error = unit.Error();
  if (ok && first >= 0) ok = RunSteps(steps, first);
  if (ok) {
    // The version is written inside the unit, so a rollback also restores the old number and the
    // conversion can be tried again.
    SetParameterDB2(db, kVersionKey, Current(), &ok);
    if (!ok) steps.error = QStringLiteral("不能写入数据版本");
  }
  // Only 1.0.0 has the old column name in its layers. The renamed copies are prepared while the
  // database changes are still uncommitted, so a failure here undoes those as well.
  if (ok && r.versionRead == KnownVersions().first()) {
    QString why;
    ok = PrepareLayerColumns(QFileInfo(path).absolutePath(), unit, &why);
    if (!ok) steps.error = why;
  }
  if (ok) {
    ok = unit.Commit();
    if (!ok) steps.error = unit.Error();
  }
  // Reached after a failure at any stage, including a failed begin or commit. It must come before
  // the close, since the unit works on this connection.
  if (!ok) unit.Rollback();
  db.CloseDataBase();
  if (!ok) {
    r.outcome = Outcome::Failed;
    r.error = steps.error;
    return r;
  }
  r.outcome = Outcome::Converted;
  return r;
}

}  // namespace DataVersion
