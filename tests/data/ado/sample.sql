-- builds: sample.mdb
-- password-from: sample.ini Database/Password
-- A small database in GBK text, built by the same rule as Model/.
create table 系统参数 (参数名 VarChar(50) PRIMARY KEY, 参数值 VarChar(255),
  修改时间 DateTime);
insert into 系统参数 values ('版本', '1.0;2', '2009-5-1');
insert into 系统参数 values ('单位', 'O''Neil', #2026-01-02#);
create view 视图_参数 as select 参数名 from 系统参数;
