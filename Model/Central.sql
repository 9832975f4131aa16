-- builds: Central.db
-- The embedded central database: the unit's shared tables when no central
-- server is configured. The file is reached as the schema qovantrel, so the
-- tables carry no owner prefix here (statements name them qovantrel.<table>).

-- Certificate numbers handed out per unit; a number goes to one certificate.
CREATE TABLE Forest_Card (
  UnitID   VarChar(20) NOT NULL,
  Code     Integer,
  Year     Integer,
  SystemID VarChar(50),
  SuMu     VarChar(100),
  GaCha    VarChar(100),
  Name     VarChar(255),
  UNIQUE (UnitID, Code)
);

-- Named parameters per unit (发证年度, 管理密码, …), one row per unit and name.
CREATE TABLE Forest_UnitParameter (
  ID     VarChar(50),
  Name   VarChar(100),
  Value  Memo,
  UnitID VarChar(20),
  UNIQUE (UnitID, Name)
);
