-- builds: Database.mdb
-- password-from: Settings.ini Database/Password
-- The system database: parameters of the installation, users, the layer
-- standards, grid layouts and the system log. The build stamps the file
-- with the database password of the shipped settings.

-- Named parameters (系统版本, ExportSiteDecimal, 档案责任者, 注册旗县编号, …);
-- one row per key.
CREATE TABLE 系统参数 (
  参数名称 VarChar(50),
  参数值   Memo
);
INSERT INTO 系统参数 (参数名称, 参数值) VALUES ('系统版本', '5.1.0');
INSERT INTO 系统参数 (参数名称, 参数值) VALUES ('ExportSiteDecimal', '2');
INSERT INTO 系统参数 (参数名称, 参数值) VALUES ('档案责任者', '林业局');
INSERT INTO 系统参数 (参数名称, 参数值) VALUES ('注册旗县编号', '');

-- Users; 密码 holds a salted hash of the password.
CREATE TABLE 用户管理 (
  编号   Long PRIMARY KEY,
  用户名 VarChar(50),
  密码   VarChar(255)
);

-- Layer standards: one row per field of a standard (图层名称, 图层类型).
CREATE TABLE 图层标准 (
  编号     Integer PRIMARY KEY AUTOINCREMENT,
  图层名称 VarChar(50),
  图层类型 VarChar(10),
  字段序号 Long,
  字段名称 VarChar(50),
  字段别名 VarChar(50),
  字段类型 VarChar(10),
  字段宽度 Long,
  小数位数 Long
);

-- Column widths of grids, per layout name, in twips.
CREATE TABLE 表格布局 (
  表名 VarChar(50),
  列号 Long,
  宽度 Long
);

-- The system log.
CREATE TABLE 系统日志 (
  编号 Integer PRIMARY KEY AUTOINCREMENT,
  时间 DateTime,
  用户 VarChar(50),
  操作 VarChar(50),
  内容 Memo
);
