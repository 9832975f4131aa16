-- A project database of data version 1.0.0: the schema before the steps of
-- the conversion (图斑 with 造林时间 and 合同形式 but no 造林年度, 小地名 or
-- 林木权属; contracts and certificates still with their household columns;
-- no 共有权利人 or 公益林; 林权证号范围 still there), one village with three
-- patches of one household, and two saved queries of that time.
CREATE TABLE 地区管理 (编号 VarChar(10) PRIMARY KEY, 名称 VarChar(100));
INSERT INTO 地区管理 VALUES ('150102', '测试旗');
INSERT INTO 地区管理 VALUES ('15010201', '甲镇');
INSERT INTO 地区管理 VALUES ('1501020101', '一村');
CREATE TABLE 林户 (编号 VarChar(50) PRIMARY KEY, 嘎查村编号 VarChar(10), 单位或个人 VarChar(255),
  法定代表人 VarChar(100), 身份证编号 VarChar(50), 通讯地址 VarChar(255), 备注 Memo);
INSERT INTO 林户 VALUES ('H1', '1501020101', '张三', '张三', '150102190001010011', '一村', NULL);
CREATE TABLE 图斑 (编号 VarChar(50) PRIMARY KEY, 图斑类型 VarChar(10), 嘎查村编号 VarChar(10),
  林地权属 VarChar(50), 合同形式 VarChar(50), 组社 VarChar(255), 座落 VarChar(255), 面积 Double,
  株数 Long, 共有权利人 VarChar(255), 工程类别 VarChar(50), 林地种类 VarChar(50), 森林类别 VarChar(50),
  公益林类型 VarChar(50), 事权级 VarChar(50), 一级林种 VarChar(50), 二级林种 VarChar(50),
  起源 VarChar(50), 优势树种 VarChar(50), 树种组成 VarChar(100), 造林时间 VarChar(50),
  调查方法 VarChar(50), 调查人 VarChar(100), 调查时间 DateTime, 注记 Memo, 备注 Memo, 小班号 Long,
  申请编号 VarChar(50));
INSERT INTO 图斑 (编号, 图斑类型, 嘎查村编号, 林地权属, 合同形式, 组社, 面积, 造林时间, 小班号)
  VALUES ('P1', '面', '1501020101', '集体', '家庭承包形式', '一组', 12.5, ' 1998年春', 1);
INSERT INTO 图斑 (编号, 图斑类型, 嘎查村编号, 林地权属, 合同形式, 组社, 面积, 造林时间, 小班号)
  VALUES ('P2', '面', '1501020101', '集体', '其它承包形式', '二组', 3, '春季', 2);
INSERT INTO 图斑 (编号, 图斑类型, 嘎查村编号, 林地权属, 合同形式, 组社, 面积, 造林时间, 小班号)
  VALUES ('P3', '线', '1501020101', '国有', '家庭承包形式', '一组', 1, '2003', 3);
CREATE TABLE 调查 (图斑编号 VarChar(50) PRIMARY KEY, 生态区位 VarChar(50), 郁闭度 Double,
  坡向 VarChar(50), 坡度 VarChar(50), 坡位 VarChar(50), 海拔高 Double, 整地方式 VarChar(50),
  造林方式 VarChar(50), 株行距 VarChar(50), 成活率 Double, 保存率 Double, 土壤名称 VarChar(50),
  平均年龄 Double, 龄级 VarChar(50), 平均树高 Double, 平均直径 Double, 小班蓄积量 Double,
  公顷蓄积量 Double, 地被物名称 VarChar(50), 地被覆盖度 Double, 其它记载 Memo, 四至 Memo);
INSERT INTO 调查 (图斑编号, 四至) VALUES ('P1', '东至:路');
INSERT INTO 调查 (图斑编号, 四至) VALUES ('P2', '东至:河');
INSERT INTO 调查 (图斑编号, 四至) VALUES ('P3', '东至:山');
CREATE TABLE 林户图斑 (林户编号 VarChar(50), 图斑编号 VarChar(50), 图斑号 Long, 合同编号 VarChar(50),
  林权证编号 VarChar(50), PRIMARY KEY (林户编号, 图斑编号));
INSERT INTO 林户图斑 VALUES ('H1', 'P1', 1, 'C1', 'Z1');
INSERT INTO 林户图斑 VALUES ('H1', 'P2', 2, 'C1', 'Z1');
INSERT INTO 林户图斑 VALUES ('H1', 'P3', 3, 'C1', 'Z1');
CREATE TABLE 合同 (编号 VarChar(50) PRIMARY KEY, 林户编号 VarChar(50), 嘎查村编号 VarChar(10),
  林地权属 VarChar(50), 林木权属 VarChar(50), 状态 VarChar(50), 合同形式 VarChar(50), 合同字号 Long,
  林地所有权 VarChar(10), 林地使用权 VarChar(10), 森林或林木所有权 VarChar(10),
  森林或林木使用权 VarChar(10), 林地所有权权利人 VarChar(255), 林地使用权权利人 VarChar(255),
  森林或林木所有权权利人 VarChar(255), 森林或林木使用权权利人 VarChar(255), 发包方 VarChar(255),
  发包方法定代表人 VarChar(100), 承包方 VarChar(255), 使用起期 DateTime, 使用期 Long,
  使用止期 DateTime, 证明文件名 VarChar(255), 证明文件号 VarChar(255), 登记类型 VarChar(50),
  主要材料 VarChar(255), 权利依据 VarChar(255), 受理日期 DateTime, 支付方式 VarChar(50),
  承包价格 VarChar(100), 承包总额 VarChar(100), 支付时间 VarChar(100), 实物名称 VarChar(100),
  实物数量 VarChar(100), 违约金额 VarChar(100), 其它事项1 Memo, 其它事项2 Memo, 其它事项3 Memo);
INSERT INTO 合同 (编号, 林户编号, 嘎查村编号, 合同形式, 合同字号, 登记类型, 使用期)
  VALUES ('C1', 'H1', '1501020101', '家庭承包形式', 1, '初始', 50);
CREATE TABLE 林权证 (编号 VarChar(50) PRIMARY KEY, 林户编号 VarChar(50), 状态 VarChar(50),
  林权证字号 VarChar(50), 印刷编号 VarChar(50), 发证日期 DateTime, 经办人 VarChar(100),
  经办人日期 DateTime, 负责人 VarChar(100), 负责人日期 DateTime);
INSERT INTO 林权证 (编号, 林户编号, 状态, 林权证字号) VALUES ('Z1', 'H1', '正常', '2008_1');
CREATE TABLE 林权证本 (编号 VarChar(50) PRIMARY KEY, 林权证编号 VarChar(50), 印刷编号 VarChar(50),
  打印时间 DateTime, 页号 Long, 状态 VarChar(20));
CREATE TABLE 附件 (编号 VarChar(50) PRIMARY KEY, 名称 VarChar(255), 类型 VarChar(50),
  上传时间 DateTime, 扩展名 VarChar(20), 林户编号 VarChar(50), 文件 LongBinary);
CREATE TABLE 字段值 (表格 VarChar(50), 字段 VarChar(50), 值 VarChar(255), 检查 VarChar(2));
INSERT INTO 字段值 VALUES ('图斑', '林地权属', '旧值', '否');
CREATE TABLE 林权证号范围 (起始号 Long, 终止号 Long);
CREATE TABLE 系统参数 (参数名称 VarChar(50) PRIMARY KEY, 参数值 Memo);
INSERT INTO 系统参数 VALUES ('数据版本', '1.0.0');
CREATE PROCEDURE 视图_地区管理 as SELECT 名称 AS 嘎查村, 编号 AS 嘎查村编号 FROM 地区管理 WHERE len(编号)=10;
CREATE PROCEDURE 视图_合同 as SELECT 合同.编号, 合同.林户编号, 合同.状态 FROM 合同;
