-- The central database of a registering unit on SQL Server: the tables that
-- every installation of the unit shares. Run once by the unit's administrator
-- in the default database of the central login (sqlcmd -d <database> -i
-- CentralSqlServer.sql); the program never creates these tables. Safe to run
-- again.
--
-- The installations name no catalogue: they log in with the central login (a
-- setting of each installation) and name the tables with their owner,
-- qovantrel.<table>. Give the login its rights if it does not own the schema:
--   GRANT SELECT, INSERT, UPDATE, DELETE ON SCHEMA::qovantrel TO <user>;

IF SCHEMA_ID(N'qovantrel') IS NULL
  EXEC(N'CREATE SCHEMA qovantrel');
GO

-- Certificate numbers handed out per unit. A number goes to one certificate
-- only: the unique key makes a second installation's insert of a number that
-- is already taken fail instead of issuing it twice.
IF OBJECT_ID(N'qovantrel.Forest_Card', N'U') IS NULL
CREATE TABLE qovantrel.Forest_Card (
  UnitID   nvarchar(20)  NOT NULL,
  Code     int           NULL,
  Year     int           NULL,
  SystemID nvarchar(50)  NULL,
  SuMu     nvarchar(100) NULL,
  GaCha    nvarchar(100) NULL,
  Name     nvarchar(255) NULL
);
GO

-- Filtered, so that rows without a number (NULL, read as 0) do not collide;
-- SQL Server's plain unique constraint would admit only one of them. Added to
-- an existing table too, unless it already has a unique key on the two
-- columns under any name. Numbers already handed out twice stop the script
-- with their values; resolve them first.
IF NOT EXISTS (
    SELECT 1 FROM sys.indexes i
     WHERE i.object_id = OBJECT_ID(N'qovantrel.Forest_Card') AND i.is_unique = 1
       AND (i.has_filter = 0 OR i.filter_definition = N'([Code] IS NOT NULL)')
       AND (SELECT COUNT(*) FROM sys.index_columns ic
             WHERE ic.object_id = i.object_id AND ic.index_id = i.index_id
               AND ic.is_included_column = 0) = 2
       AND (SELECT COUNT(*) FROM sys.index_columns ic
              JOIN sys.columns c ON c.object_id = ic.object_id AND c.column_id = ic.column_id
             WHERE ic.object_id = i.object_id AND ic.index_id = i.index_id
               AND ic.is_included_column = 0 AND c.name IN (N'UnitID', N'Code')) = 2)
  CREATE UNIQUE INDEX UQ_Forest_Card_UnitID_Code
    ON qovantrel.Forest_Card (UnitID, Code) WHERE Code IS NOT NULL;
GO

-- Named parameters per unit (发证年度, 管理密码, …), one row per UnitID and
-- Name: the unique key lets installations that write a parameter at the same
-- moment leave one row, not one each.
IF OBJECT_ID(N'qovantrel.Forest_UnitParameter', N'U') IS NULL
CREATE TABLE qovantrel.Forest_UnitParameter (
  ID     nvarchar(50)   NULL,
  Name   nvarchar(100)  NULL,
  Value  nvarchar(1000) NULL,
  UnitID nvarchar(20)   NULL
);
GO

-- Added to an existing table too, unless it already has a unique key on the
-- two columns under any name: a parameter written more than once first keeps
-- one row (one with a value, the lowest ID first).
IF NOT EXISTS (
    SELECT 1 FROM sys.indexes i
     WHERE i.object_id = OBJECT_ID(N'qovantrel.Forest_UnitParameter') AND i.is_unique = 1
       AND i.has_filter = 0
       AND (SELECT COUNT(*) FROM sys.index_columns ic
             WHERE ic.object_id = i.object_id AND ic.index_id = i.index_id
               AND ic.is_included_column = 0) = 2
       AND (SELECT COUNT(*) FROM sys.index_columns ic
              JOIN sys.columns c ON c.object_id = ic.object_id AND c.column_id = ic.column_id
             WHERE ic.object_id = i.object_id AND ic.index_id = i.index_id
               AND ic.is_included_column = 0 AND c.name IN (N'UnitID', N'Name')) = 2)
BEGIN
  ;WITH d AS (
    SELECT row_number() OVER (
             PARTITION BY UnitID, Name
             ORDER BY CASE WHEN Value IS NULL OR Value = N'' THEN 1 ELSE 0 END, ID) AS n
      FROM qovantrel.Forest_UnitParameter)
  DELETE FROM d WHERE n > 1;
  CREATE UNIQUE INDEX UQ_Forest_UnitParameter_UnitID_Name
    ON qovantrel.Forest_UnitParameter (UnitID, Name);
END
GO
