-- builds: 林权.fpd
-- password-from: Settings.ini Database/Password
-- The template project database: every new project starts as a copy of it,
-- and the data-version conversion refills 字段值 from it. Its schema is that
-- of data version 4.1.1. Relations between the tables are kept by the
-- program; no foreign key is declared. The indexes cover the columns that
-- the trees, views, regrouping and reports join or filter on, for counties
-- of tens of thousands of households and 100,000 patches.

-- Regions: the county (six-digit code), its townships (8) and villages (10).
CREATE TABLE 地区管理 (
  编号     VarChar(10) PRIMARY KEY,
  名称     VarChar(100),
  档案编号 VarChar(255)
);

-- Households.
CREATE TABLE 林户 (
  编号       VarChar(50) PRIMARY KEY,
  嘎查村编号 VarChar(10),
  单位或个人 VarChar(255),
  法定代表人 VarChar(100),
  身份证编号 VarChar(50),
  通讯地址   VarChar(255),
  组社       VarChar(255),
  一卡通号   VarChar(255),
  文件编号   Int,
  文件页数   Int,
  文件日期   DateTime,
  备注       Memo
);
CREATE INDEX 林户_嘎查村编号 ON 林户 (嘎查村编号);
CREATE INDEX 林户_单位或个人 ON 林户 (单位或个人);
CREATE INDEX 林户_身份证编号 ON 林户 (身份证编号);

-- Patches; 编号 is the 图斑编号 of the patch's feature in 林区 or 林带.
CREATE TABLE 图斑 (
  编号       VarChar(50) PRIMARY KEY,
  图斑类型   VarChar(10),
  嘎查村编号 VarChar(10),
  林地权属   VarChar(50),
  林木权属   VarChar(50),
  组社       VarChar(255),
  小地名     VarChar(255),
  座落       VarChar(255),
  面积       Double,
  株数       Long,
  共有权利人 VarChar(255),
  工程类别   VarChar(50),
  林地种类   VarChar(50),
  森林类别   VarChar(50),
  公益林类型 VarChar(50),
  事权级     VarChar(50),
  一级林种   VarChar(50),
  二级林种   VarChar(50),
  起源       VarChar(50),
  优势树种   VarChar(50),
  树种组成   VarChar(100),
  造林年度   Long,
  调查方法   VarChar(50),
  调查人     VarChar(100),
  调查时间   DateTime,
  注记       Memo,
  备注       Memo,
  小班号     Long,
  申请编号   VarChar(50)
);
CREATE INDEX 图斑_嘎查村编号 ON 图斑 (嘎查村编号, 小班号);
CREATE INDEX 图斑_图斑类型 ON 图斑 (图斑类型);
CREATE INDEX 图斑_申请编号 ON 图斑 (申请编号);

-- Survey data of a patch, one row per patch.
CREATE TABLE 调查 (
  图斑编号   VarChar(50) PRIMARY KEY,
  生态区位   VarChar(50),
  郁闭度     Double,
  坡向       VarChar(50),
  坡度       VarChar(50),
  坡位       VarChar(50),
  海拔高     Double,
  整地方式   VarChar(50),
  造林方式   VarChar(50),
  株行距     VarChar(50),
  成活率     Double,
  保存率     Double,
  土壤名称   VarChar(50),
  平均年龄   Double,
  龄级       VarChar(50),
  平均树高   Double,
  平均直径   Double,
  小班蓄积量 Double,
  公顷蓄积量 Double,
  地被物名称 VarChar(50),
  地被覆盖度 Double,
  其它记载   Memo,
  四至       Memo
);

-- The patches of a household, with the contract and the certificate each
-- patch is grouped into. A patch belongs to at most one household.
CREATE TABLE 林户图斑 (
  林户编号   VarChar(50) NOT NULL,
  图斑编号   VarChar(50) NOT NULL,
  图斑号     Long,
  合同编号   VarChar(50),
  林权证编号 VarChar(50),
  PRIMARY KEY (林户编号, 图斑编号)
);
CREATE INDEX 林户图斑_图斑编号 ON 林户图斑 (图斑编号);
CREATE INDEX 林户图斑_合同编号 ON 林户图斑 (合同编号);
CREATE INDEX 林户图斑_林权证编号 ON 林户图斑 (林权证编号);

-- Contracts.
CREATE TABLE 合同 (
  编号                     VarChar(50) PRIMARY KEY,
  合同形式                 VarChar(50),
  合同字号                 Long,
  林地所有权               VarChar(10),
  林地使用权               VarChar(10),
  森林或林木所有权         VarChar(10),
  森林或林木使用权         VarChar(10),
  林地所有权权利人         VarChar(255),
  林地使用权权利人         VarChar(255),
  森林或林木所有权权利人   VarChar(255),
  森林或林木使用权权利人   VarChar(255),
  发包方                   VarChar(255),
  发包方法定代表人         VarChar(100),
  承包方                   VarChar(255),
  使用起期                 DateTime,
  使用期                   Long,
  使用止期                 DateTime,
  证明文件名               VarChar(255),
  证明文件号               VarChar(255),
  登记类型                 VarChar(50),
  主要材料                 VarChar(255),
  权利依据                 VarChar(255),
  受理日期                 DateTime,
  支付方式                 VarChar(50),
  承包价格                 VarChar(100),
  承包总额                 VarChar(100),
  支付时间                 VarChar(100),
  实物名称                 VarChar(100),
  实物数量                 VarChar(100),
  违约金额                 VarChar(100),
  其它事项1                Memo,
  其它事项2                Memo,
  其它事项3                Memo
);
CREATE INDEX 合同_合同形式 ON 合同 (合同形式, 合同字号);

-- Certificates; the ten material flags hold "1" or "0".
CREATE TABLE 林权证 (
  编号                     VarChar(50) PRIMARY KEY,
  状态                     VarChar(50),
  林权证字号               VarChar(50),
  印刷编号                 VarChar(50),
  发证日期                 DateTime,
  经办人                   VarChar(100),
  经办人日期               DateTime,
  负责人                   VarChar(100),
  负责人日期               DateTime,
  受理林权登记申请登记表   VarChar(1),
  林权勘查登记表           VarChar(1),
  林权登记申请表           VarChar(1),
  林地使用权公示表         VarChar(1),
  承包合同                 VarChar(1),
  林权登记台帐表           VarChar(1),
  林权证发放登记表         VarChar(1),
  苏木镇林权数据统计表     VarChar(1),
  旗县林权数据统计表       VarChar(1),
  小班调查卡               VarChar(1)
);
CREATE INDEX 林权证_状态 ON 林权证 (状态);
CREATE INDEX 林权证_林权证字号 ON 林权证 (林权证字号);
CREATE INDEX 林权证_印刷编号 ON 林权证 (印刷编号);

-- Pages of a certificate booklet.
CREATE TABLE 林权证本 (
  编号       VarChar(50) PRIMARY KEY,
  林权证编号 VarChar(50),
  印刷编号   VarChar(50),
  打印时间   DateTime,
  页号       Long,
  状态       VarChar(20)
);
CREATE INDEX 林权证本_林权证编号 ON 林权证本 (林权证编号, 页号);
CREATE INDEX 林权证本_印刷编号 ON 林权证本 (印刷编号);

-- Co-owners of a patch.
CREATE TABLE 共有权利人 (
  编号     VarChar PRIMARY KEY,
  图斑编号 VarChar,
  户主姓名 VarChar,
  身份证号 VarChar,
  一卡通号 VarChar,
  占有面积 VarChar
);
CREATE INDEX 共有权利人_图斑编号 ON 共有权利人 (图斑编号);

-- Attachments of a household (the file content in 文件).
CREATE TABLE 附件 (
  编号     VarChar(50) PRIMARY KEY,
  名称     VarChar(255),
  类型     VarChar(50),
  上传时间 DateTime,
  扩展名   VarChar(20),
  林户编号 VarChar(50),
  文件     LongBinary
);
CREATE INDEX 附件_林户编号 ON 附件 (林户编号);

-- The public-welfare forest work table.
CREATE TABLE 公益林 (
  图斑编号       VarChar,
  序号           Int,
  苏木镇         VarChar,
  嘎查村         VarChar,
  组社           VarChar,
  小地名         VarChar,
  小班号         VarChar,
  面积           Float,
  林地权属       VarChar,
  林木权属       VarChar,
  林地种类       VarChar,
  一级林种       VarChar,
  优势树种       VarChar,
  是否已发林权证 VarChar,
  林权证编号     VarChar,
  图幅号         VarChar,
  户主姓名       VarChar,
  身份证号       VarChar,
  一卡通号       VarChar,
  横坐标         VarChar,
  纵坐标         VarChar,
  森林类别       VarChar,
  公益林类型     VarChar,
  事权级         VarChar,
  生态区位       VarChar,
  龄级           VarChar,
  周长           Float,
  补偿标准       VarChar,
  补偿金额       VarChar,
  PRIMARY KEY (图斑编号, 序号)
);

-- Vehicle tracking, shared with an outside SMS sender and an outside
-- position receiver: the vehicles with their trackers, the positions the
-- trackers sent (a newer one has a greater 编号) and the SMS outbox, whose
-- 状态 is "等待" while a message waits to be sent; its 提交时间 is the text
-- "yyyy-mm-dd hh:mm:ss" that the sender reads.
CREATE TABLE 车辆登记 (
  编号     Counter PRIMARY KEY,
  定位仪号 VarChar(50),
  授权密码 VarChar(50),
  驾车人员 VarChar(100),
  车牌号码 VarChar(50),
  联系电话 VarChar(50)
);
CREATE TABLE 视图_车辆定位 (
  编号     Counter PRIMARY KEY,
  定位仪号 VarChar(50),
  经度     Double,
  纬度     Double,
  速度     Double,
  定位时间 DateTime
);
CREATE INDEX 视图_车辆定位_定位仪号 ON 视图_车辆定位 (定位仪号, 编号);
CREATE TABLE 短信发送 (
  编号     Counter PRIMARY KEY,
  电话号码 VarChar(50),
  内容     VarChar(255),
  提交时间 VarChar(20),
  状态     VarChar(50)
);
CREATE INDEX 短信发送_电话号码 ON 短信发送 (电话号码);

-- Column widths of the project's grid windows, per layout name, in twips.
CREATE TABLE 表格布局 (
  表名 VarChar(50),
  列号 Long,
  宽度 Long
);

-- Project parameters; 数据版本 is the data version of the schema.
CREATE TABLE 系统参数 (
  参数名称 VarChar(50) PRIMARY KEY,
  参数值   Memo
);
INSERT INTO 系统参数 (参数名称, 参数值) VALUES ('数据版本', '4.1.1');

-- The dictionary of field values: the values a user may choose for a field
-- of 图斑, 调查 or 合同; 检查 "是" makes the attribute check test the field.
CREATE TABLE 字段值 (
  表格 VarChar(50),
  字段 VarChar(50),
  值   VarChar(255),
  检查 VarChar(2)
);
CREATE INDEX 字段值_表格 ON 字段值 (表格, 字段);

-- The values the register itself relies on: the ownership classes, the land
-- kinds counted by the statistics tables, the survey methods marked on the
-- survey card, the origin given to imported patches, the contract forms, the
-- registration types, the yes/no rights and the payment kinds. Each
-- installation adds its own lists through the dictionary window.
INSERT INTO 字段值 (表格, 字段, 值, 检查) VALUES ('图斑', '林地权属', '国有', '是');
INSERT INTO 字段值 (表格, 字段, 值, 检查) VALUES ('图斑', '林地权属', '集体', '是');
INSERT INTO 字段值 (表格, 字段, 值, 检查) VALUES ('图斑', '林木权属', '国有', '是');
INSERT INTO 字段值 (表格, 字段, 值, 检查) VALUES ('图斑', '林木权属', '集体', '是');
INSERT INTO 字段值 (表格, 字段, 值, 检查) VALUES ('图斑', '林木权属', '个体', '是');
INSERT INTO 字段值 (表格, 字段, 值, 检查) VALUES ('图斑', '林地种类', '有林地', '是');
INSERT INTO 字段值 (表格, 字段, 值, 检查) VALUES ('图斑', '林地种类', '灌木林地', '是');
INSERT INTO 字段值 (表格, 字段, 值, 检查) VALUES ('图斑', '林地种类', '宜林地', '是');
INSERT INTO 字段值 (表格, 字段, 值, 检查) VALUES ('图斑', '林地种类', '未成林地', '是');
INSERT INTO 字段值 (表格, 字段, 值, 检查) VALUES ('图斑', '林地种类', '疏林地', '是');
INSERT INTO 字段值 (表格, 字段, 值, 检查) VALUES ('图斑', '林地种类', '苗圃地', '是');
INSERT INTO 字段值 (表格, 字段, 值, 检查) VALUES ('图斑', '调查方法', '勾绘', '是');
INSERT INTO 字段值 (表格, 字段, 值, 检查) VALUES ('图斑', '调查方法', '实测', '是');
INSERT INTO 字段值 (表格, 字段, 值, 检查) VALUES ('图斑', '调查方法', '其它', '是');
INSERT INTO 字段值 (表格, 字段, 值, 检查) VALUES ('图斑', '起源', '人工', '否');
INSERT INTO 字段值 (表格, 字段, 值, 检查) VALUES ('合同', '合同形式', '家庭承包形式', '是');
INSERT INTO 字段值 (表格, 字段, 值, 检查) VALUES ('合同', '合同形式', '其它承包形式', '是');
INSERT INTO 字段值 (表格, 字段, 值, 检查) VALUES ('合同', '登记类型', '初始', '是');
INSERT INTO 字段值 (表格, 字段, 值, 检查) VALUES ('合同', '登记类型', '变更', '是');
INSERT INTO 字段值 (表格, 字段, 值, 检查) VALUES ('合同', '登记类型', '注销', '是');
INSERT INTO 字段值 (表格, 字段, 值, 检查) VALUES ('合同', '林地所有权', '是', '是');
INSERT INTO 字段值 (表格, 字段, 值, 检查) VALUES ('合同', '林地所有权', '否', '是');
INSERT INTO 字段值 (表格, 字段, 值, 检查) VALUES ('合同', '林地使用权', '是', '是');
INSERT INTO 字段值 (表格, 字段, 值, 检查) VALUES ('合同', '林地使用权', '否', '是');
INSERT INTO 字段值 (表格, 字段, 值, 检查) VALUES ('合同', '森林或林木所有权', '是', '是');
INSERT INTO 字段值 (表格, 字段, 值, 检查) VALUES ('合同', '森林或林木所有权', '否', '是');
INSERT INTO 字段值 (表格, 字段, 值, 检查) VALUES ('合同', '森林或林木使用权', '是', '是');
INSERT INTO 字段值 (表格, 字段, 值, 检查) VALUES ('合同', '森林或林木使用权', '否', '是');
INSERT INTO 字段值 (表格, 字段, 值, 检查) VALUES ('合同', '支付方式', '现金支付', '否');
INSERT INTO 字段值 (表格, 字段, 值, 检查) VALUES ('合同', '支付方式', '实物支付', '否');

-- The saved queries the trees, reports and layer synchronisation read; the
-- data-version conversion re-creates them with the same texts. A query that
-- reads another query finds it by name when it runs.
CREATE PROCEDURE 视图_林户 as SELECT 视图_地区管理.苏木镇 AS 苏木镇, 视图_地区管理.苏木镇编号 AS 苏木镇编号, 视图_地区管理.嘎查村, 视图_地区管理.嘎查村编号, 林户.身份证编号, 林户.单位或个人, 林户.法定代表人, 林户.通讯地址, 林户.备注, 林户.编号, 林户.一卡通号, 林户.组社, 林户.文件编号, 林户.文件日期, 林户.文件页数 FROM 视图_地区管理 INNER JOIN 林户 ON 视图_地区管理.嘎查村编号 = 林户.嘎查村编号;
CREATE PROCEDURE 视图_地区管理 as SELECT 苏木镇,苏木镇编号,嘎查村,嘎查村编号 FROM (select 名称 as 嘎查村,编号 as 嘎查村编号 from 地区管理 where len(编号)=10)  AS 嘎查村, (select 名称 as 苏木镇,编号 as 苏木镇编号 from 地区管理 where len(编号)=8) AS 苏木镇 where left(嘎查村编号,8)=苏木镇编号;
CREATE PROCEDURE 视图_公示表 as SELECT 视图_地区管理.苏木镇, 视图_地区管理.嘎查村, 林户.法定代表人, 林户.身份证编号, 图斑.组社 AS 组社, 图斑.小地名, 图斑.面积, 调查.四至, 图斑.林地种类, 图斑.一级林种, 图斑.二级林种, 图斑.优势树种, 合同.使用期, 图斑.申请编号, 林权证.状态 FROM 视图_地区管理 INNER JOIN (林权证 INNER JOIN (合同 INNER JOIN ((林户图斑 INNER JOIN 林户 ON 林户图斑.林户编号 = 林户.编号) INNER JOIN (图斑 INNER JOIN 调查 ON 图斑.编号 = 调查.图斑编号) ON 林户图斑.图斑编号 = 图斑.编号) ON 合同.编号 = 林户图斑.合同编号) ON 林权证.编号 = 林户图斑.林权证编号) ON 视图_地区管理.嘎查村编号 = 图斑.嘎查村编号;
CREATE PROCEDURE 视图_合同 as SELECT 合同.编号, 林户图斑.林户编号, 视图_地区管理.苏木镇, 视图_地区管理.苏木镇编号, 视图_地区管理.嘎查村, 视图_地区管理.嘎查村编号, 合同.合同形式, 合同.合同字号, 合同.证明文件名, 合同.证明文件号, 合同.登记类型, 合同.主要材料, 合同.权利依据, 合同.受理日期, 图斑.林地权属, 图斑.林木权属, 合同.林地所有权, 合同.林地使用权, 合同.森林或林木所有权, 合同.森林或林木使用权, 合同.林地所有权权利人, 合同.林地使用权权利人, 合同.森林或林木所有权权利人, 合同.森林或林木使用权权利人, 合同.使用起期, 合同.使用期, 合同.使用止期, 合同.发包方, 合同.发包方法定代表人, 合同.承包方, 合同.违约金额, 合同.其它事项1, 合同.其它事项2, 合同.其它事项3, 合同.承包价格, 合同.承包总额, 合同.支付方式,合同.支付时间, 合同.实物名称, 合同.实物数量, 林户.单位或个人, 林户.法定代表人, 林户.身份证编号, IIf(图斑.编号 In (select 图斑编号 from 共有权利人),'是','否') AS 联户, 林权证.状态 FROM ((视图_地区管理 INNER JOIN ((林户图斑 INNER JOIN 合同 ON 林户图斑.合同编号 = 合同.编号) INNER JOIN 图斑 ON 林户图斑.图斑编号 = 图斑.编号) ON 视图_地区管理.嘎查村编号 = 图斑.嘎查村编号) INNER JOIN 林户 ON 林户图斑.林户编号 = 林户.编号) INNER JOIN 林权证 ON 林户图斑.林权证编号 = 林权证.编号;
CREATE PROCEDURE 视图_林权登记申请表 as SELECT 视图_地区管理.苏木镇, 视图_地区管理.嘎查村, 图斑.申请编号, 图斑.调查时间, 林户.单位或个人, 林户.法定代表人, 林户.通讯地址, 林户.身份证编号, 合同.登记类型, 合同.林地所有权, 合同.林地使用权, 合同.森林或林木所有权, 合同.森林或林木使用权, 图斑.座落, 合同.林地所有权权利人, 图斑.小地名, 图斑.小班号, 图斑.面积, 图斑.一级林种, 图斑.二级林种, 图斑.造林年度, 图斑.株数, 图斑.优势树种, 合同.使用期, 合同.使用止期, 调查.四至, 合同.权利依据, 图斑.共有权利人, 林户图斑.图斑编号, 图斑.图斑类型 FROM 视图_地区管理 INNER JOIN ((合同 INNER JOIN ((图斑 INNER JOIN 林户图斑 ON 图斑.编号 = 林户图斑.图斑编号) INNER JOIN 林户 ON 林户图斑.林户编号 = 林户.编号) ON 合同.编号 = 林户图斑.合同编号) INNER JOIN 调查 ON 林户图斑.图斑编号 = 调查.图斑编号) ON 视图_地区管理.嘎查村编号 = 图斑.嘎查村编号;
CREATE PROCEDURE 视图_林权登记台帐表 as SELECT 视图_地区管理.苏木镇, 视图_地区管理.嘎查村, 图斑.申请编号, 林权证.林权证字号, 林权证.发证日期, 图斑.林木权属, 林户.单位或个人, 林户.身份证编号, 林户.通讯地址, 合同.登记类型, 合同.林地所有权, 合同.林地使用权, 合同.森林或林木所有权, 合同.森林或林木使用权, 图斑.座落, 图斑.小地名, 图斑.小班号, 图斑.面积, 图斑.一级林种, 图斑.二级林种, 图斑.造林年度, 图斑.株数, 图斑.优势树种, 合同.使用期, 合同.使用止期, 调查.四至, 图斑.工程类别, 林权证.状态 FROM ((((林权证 INNER JOIN 林户图斑 ON 林权证.编号 = 林户图斑.林权证编号) INNER JOIN 林户 ON 林户图斑.林户编号 = 林户.编号) INNER JOIN 合同 ON 林户图斑.合同编号 = 合同.编号) INNER JOIN (图斑 INNER JOIN 视图_地区管理 ON 图斑.嘎查村编号 = 视图_地区管理.嘎查村编号) ON 林户图斑.图斑编号 = 图斑.编号) INNER JOIN 调查 ON 林户图斑.图斑编号 = 调查.图斑编号;
CREATE PROCEDURE 视图_林权勘察登记表 as SELECT 视图_地区管理.苏木镇, 视图_地区管理.苏木镇编号, 视图_地区管理.嘎查村, 视图_地区管理.嘎查村编号 AS 嘎查村编号, 图斑.小班号, 图斑.面积, 图斑.调查方法, 合同.合同形式, 合同.林地所有权权利人, 合同.林地使用权权利人, 合同.森林或林木所有权权利人, 合同.森林或林木使用权权利人, 合同.证明文件名, 合同.证明文件号, 图斑.一级林种, 图斑.二级林种, 图斑.优势树种, 图斑.株数, 调查.小班蓄积量, 图斑.起源, 图斑.注记, 图斑.备注, 图斑.调查人, 图斑.调查时间, 林户图斑.图斑编号, 图斑.图斑类型, 林户.单位或个人 FROM (合同 INNER JOIN (((林户图斑 INNER JOIN 图斑 ON 林户图斑.图斑编号 = 图斑.编号) INNER JOIN 视图_地区管理 ON 图斑.嘎查村编号 = 视图_地区管理.嘎查村编号) INNER JOIN 调查 ON 林户图斑.图斑编号 = 调查.图斑编号) ON 合同.编号 = 林户图斑.合同编号) INNER JOIN 林户 ON 林户图斑.林户编号 = 林户.编号;
CREATE PROCEDURE 视图_林权数据统计表 as SELECT 视图_地区管理.苏木镇, 视图_地区管理.嘎查村, 林户.单位或个人, 林户.编号 AS 林户编号, 图斑.小班号, 图斑.面积, 图斑.林木权属, 图斑.林地种类, 林权证.状态 FROM (((林户 INNER JOIN (图斑 INNER JOIN 林户图斑 ON 图斑.编号 = 林户图斑.图斑编号) ON 林户.编号 = 林户图斑.林户编号) INNER JOIN 合同 ON 林户图斑.合同编号 = 合同.编号) INNER JOIN 视图_地区管理 ON 图斑.嘎查村编号 = 视图_地区管理.嘎查村编号) INNER JOIN 林权证 ON 林户图斑.林权证编号 = 林权证.编号;
CREATE PROCEDURE 视图_林权证 as SELECT 林权证.编号 AS 编号, 林户图斑.林户编号, 视图_林户.苏木镇  AS 林户苏木镇, 视图_林户.苏木镇编号 AS 林户苏木镇编号, 视图_林户.嘎查村 AS 林户嘎查村, 视图_林户.嘎查村编号 AS 林户嘎查村编号, 视图_林户.单位或个人, 视图_林户.法定代表人, 视图_林户.身份证编号, 林权证.林权证字号, 林权证.印刷编号, 林权证.发证日期, 林权证.经办人, 林权证.经办人日期, 林权证.负责人, 林权证.负责人日期, 林权证.状态, 视图_地区管理.苏木镇 AS 图斑苏木镇, 视图_地区管理.苏木镇编号 AS 图斑苏木镇编号, 视图_地区管理.嘎查村 AS 图斑嘎查村, 视图_地区管理.嘎查村编号 AS 图斑嘎查村编号, 图斑.林地权属, 图斑.林木权属, IIf(图斑.编号 In (select 图斑编号 from 共有权利人),'是','否') AS 联户 FROM 视图_地区管理 INNER JOIN (((林户图斑 INNER JOIN 图斑 ON 林户图斑.图斑编号 = 图斑.编号) INNER JOIN 视图_林户 ON 林户图斑.林户编号 = 视图_林户.编号) INNER JOIN 林权证 ON 林户图斑.林权证编号 = 林权证.编号) ON 视图_地区管理.嘎查村编号 = 图斑.嘎查村编号;
CREATE PROCEDURE 视图_林权证发放登记表 as SELECT DISTINCT 视图_地区管理.苏木镇, 视图_地区管理.嘎查村, 林权证.林权证字号, 林户.单位或个人, 林户.身份证编号, 合同.林地所有权, 合同.林地使用权, 合同.森林或林木所有权, 合同.森林或林木使用权, 林权证.发证日期, 林权证.状态 FROM (((林权证 INNER JOIN 林户图斑 ON 林权证.编号 = 林户图斑.林权证编号) INNER JOIN 林户 ON 林户图斑.林户编号 = 林户.编号) INNER JOIN 合同 ON 林户图斑.合同编号 = 合同.编号) INNER JOIN 视图_地区管理 ON 林户.嘎查村编号 = 视图_地区管理.嘎查村编号;
CREATE PROCEDURE 视图_林权证图斑 as SELECT 合同.林地所有权权利人, 合同.林地使用权权利人, 合同.森林或林木所有权权利人, 合同.森林或林木使用权权利人, 图斑.座落, 图斑.小地名, 视图_地区管理.嘎查村, 图斑.小班号, 图斑.面积, 图斑.优势树种, 图斑.株数, 图斑.一级林种, 合同.使用期, 合同.使用止期, 图斑.共有权利人, 图斑.注记, 林权证.经办人, 林权证.经办人日期, 林权证.负责人, 林权证.负责人日期, 林户图斑.林权证编号, 林户图斑.图斑编号, 图斑.图斑类型, 图斑.申请编号 FROM 视图_地区管理 INNER JOIN (((图斑 INNER JOIN 林户图斑 ON 图斑.编号 = 林户图斑.图斑编号) INNER JOIN 合同 ON 林户图斑.合同编号 = 合同.编号) INNER JOIN 林权证 ON 林户图斑.林权证编号 = 林权证.编号) ON 视图_地区管理.嘎查村编号 = 图斑.嘎查村编号;
CREATE PROCEDURE 视图_林相图层 as SELECT 视图_地区管理.苏木镇, 视图_地区管理.嘎查村, 图斑.组社, 图斑.小地名, 图斑.小班号, 林户图斑.图斑号, 林权证.林权证字号, 林权证.印刷编号, 合同.合同字号, 图斑.申请编号, 合同.合同形式, 林户.单位或个人, 林户.法定代表人, 林户.身份证编号, 林户.一卡通号, 林户.通讯地址, 图斑.共有权利人, 合同.权利依据, 图斑.林地权属, 图斑.林木权属, 合同.林地所有权, 合同.林地使用权, 合同.森林或林木所有权, 合同.森林或林木使用权, 合同.林地所有权权利人, 合同.林地使用权权利人, 合同.森林或林木所有权权利人, 合同.森林或林木使用权权利人, 合同.使用起期, 合同.使用期, 合同.使用止期, 合同.证明文件名, 合同.证明文件号, 合同.主要材料, 合同.受理日期, 合同.登记类型, 林权证.发证日期, 林权证.经办人, 林权证.经办人日期, 林权证.负责人, 林权证.负责人日期, 合同.发包方, 合同.发包方法定代表人, 合同.承包方, 合同.违约金额, 合同.其它事项1, 合同.其它事项2, 合同.其它事项3, 合同.承包价格, 合同.承包总额, 合同.支付方式, 合同.支付时间, 合同.实物名称, 合同.实物数量, 图斑.座落,图斑.面积, 图斑.株数, 图斑.一级林种, 图斑.二级林种, 图斑.起源, 图斑.优势树种, 图斑.树种组成, 图斑.造林年度, 图斑.工程类别, 图斑.林地种类, 图斑.森林类别, 图斑.公益林类型, 图斑.事权级, 调查.生态区位, 调查.郁闭度, 调查.坡向, 调查.坡度, 调查.坡位, 调查.海拔高, 调查.整地方式, 调查.造林方式, 调查.株行距, 调查.成活率, 调查.保存率, 调查.土壤名称, 调查.平均年龄, 调查.龄级, 调查.平均树高, 调查.平均直径, 调查.小班蓄积量, 调查.公顷蓄积量, 调查.地被物名称, 调查.地被覆盖度, 调查.其它记载, 调查.四至, 图斑.调查方法, 图斑.调查人, 图斑.调查时间, 图斑.注记, 图斑.备注, 林权证.状态, 林户图斑.图斑编号, 图斑.图斑类型 FROM 调查 INNER JOIN ((((林户图斑 INNER JOIN (视图_地区管理 INNER JOIN 图斑 ON 视图_地区管理.嘎查村编号 = 图斑.嘎查村编号) ON 林户图斑.图斑编号 = 图斑.编号) INNER JOIN 合同 ON 林户图斑.合同编号 = 合同.编号) INNER JOIN 林权证 ON 林户图斑.林权证编号 = 林权证.编号) INNER JOIN 林户 ON 林户图斑.林户编号 = 林户.编号) ON 调查.图斑编号 = 林户图斑.图斑编号;
CREATE PROCEDURE 视图_受理林权登记申请登记表 as SELECT DISTINCT 视图_地区管理.苏木镇, 视图_地区管理.嘎查村, 林户.单位或个人, 林户.身份证编号, 合同.登记类型, 合同.林地所有权, 合同.林地使用权, 合同.森林或林木所有权, 合同.森林或林木使用权, 合同.主要材料, 合同.受理日期, 林权证.状态, 林户.备注 FROM 林权证 INNER JOIN (((林户 INNER JOIN 视图_地区管理 ON 林户.嘎查村编号 = 视图_地区管理.嘎查村编号) INNER JOIN 林户图斑 ON 林户.编号 = 林户图斑.林户编号) INNER JOIN 合同 ON 林户图斑.合同编号 = 合同.编号) ON 林权证.编号 = 林户图斑.林权证编号;
CREATE PROCEDURE 视图_小班调查卡 as SELECT 视图_地区管理.苏木镇, 视图_地区管理.嘎查村, 图斑.组社, 图斑.小地名, 图斑.小班号, 林户.单位或个人, 图斑.面积, 图斑.林地种类, 图斑.林地权属, 图斑.林木权属, 图斑.工程类别, 林权证.林权证字号, 图斑.一级林种, 图斑.二级林种, 图斑.起源, 图斑.树种组成, 图斑.优势树种, 调查.郁闭度, 图斑.森林类别, 调查.生态区位, 图斑.公益林类型, 图斑.事权级, 调查.坡向, 调查.坡度, 调查.坡位, 调查.海拔高, 图斑.造林年度, 调查.整地方式, 调查.造林方式, 调查.株行距, 调查.成活率, 调查.保存率, 调查.土壤名称, 调查.平均年龄, 调查.龄级, 调查.平均树高, 调查.平均直径, 调查.公顷蓄积量, 调查.小班蓄积量, 图斑.调查方法, 调查.地被物名称, 调查.地被覆盖度, 调查.其它记载, 图斑.调查人, 图斑.调查时间, 林户图斑.图斑编号, 图斑.图斑类型 FROM (((((图斑 INNER JOIN 视图_地区管理 ON 图斑.嘎查村编号 = 视图_地区管理.嘎查村编号) INNER JOIN 调查 ON 图斑.编号 = 调查.图斑编号)INNER JOIN 林户图斑 ON 图斑.编号 = 林户图斑.图斑编号) INNER JOIN 林权证 ON 林户图斑.林权证编号 = 林权证.编号) INNER JOIN 林户 ON 林户图斑.林户编号 = 林户.编号) INNER JOIN 合同 ON 林户图斑.合同编号 = 合同.编号;
