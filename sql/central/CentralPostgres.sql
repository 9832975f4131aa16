-- The central database of a registering unit on PostgreSQL: the tables that
-- every installation of the unit shares. Run once by the unit's administrator
-- (psql -d <database> -f CentralPostgres.sql) as the owner of the database;
-- the program never creates these tables. Safe to run again.
--
-- The installations log in with the central login (a setting of each
-- installation) and name the tables with their owner, qovantrel.<table>, in
-- the login's database. Names are left unquoted so that the program's
-- unquoted statements find them. Grant the login the rights below if it does
-- not own the schema:
--   GRANT USAGE ON SCHEMA qovantrel TO <login>;
--   GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA qovantrel TO <login>;

CREATE SCHEMA IF NOT EXISTS qovantrel;

-- Certificate numbers handed out per unit. A number goes to one certificate
-- only: the unique key makes a second installation's insert of a number that
-- is already taken fail instead of issuing it twice (rows without a number
-- do not take part).
CREATE TABLE IF NOT EXISTS qovantrel.Forest_Card (
  UnitID   varchar(20)  NOT NULL,
  Code     integer,
  Year     integer,
  SystemID varchar(50),
  SuMu     varchar(100),
  GaCha    varchar(100),
  Name     varchar(255),
  CONSTRAINT Forest_Card_UnitID_Code_key UNIQUE (UnitID, Code)
);

-- Whether a table has a unique key on exactly the two columns, under any
-- name (for this session of the script only).
CREATE OR REPLACE FUNCTION pg_temp.has_unique_key(t regclass, a text, b text) RETURNS boolean
LANGUAGE sql STABLE AS $$
  SELECT EXISTS (
      SELECT 1 FROM pg_index x
       WHERE x.indrelid = t AND x.indisunique
         AND x.indpred IS NULL AND x.indexprs IS NULL AND x.indnatts = 2
         AND (SELECT count(*) FROM pg_attribute c
               WHERE c.attrelid = x.indrelid AND c.attnum = ANY (x.indkey)
                 AND lower(c.attname) IN (a, b)) = 2)
$$;

-- A table made before the key (or by hand without it) gets it here: CREATE
-- TABLE IF NOT EXISTS leaves an existing table as it is. Numbers already
-- handed out twice stop the script with their values; resolve them first.
DO $$
BEGIN
  IF NOT pg_temp.has_unique_key('qovantrel.forest_card', 'unitid', 'code') THEN
    ALTER TABLE qovantrel.Forest_Card
      ADD CONSTRAINT Forest_Card_UnitID_Code_key UNIQUE (UnitID, Code);
  END IF;
END
$$;

-- Named parameters per unit ("发证年度", "管理密码", …), one row per UnitID and
-- Name: the unique key lets installations that write a parameter at the same
-- moment leave one row, not one each.
CREATE TABLE IF NOT EXISTS qovantrel.Forest_UnitParameter (
  ID     varchar(50),
  Name   varchar(100),
  Value  varchar(1000),
  UnitID varchar(20),
  CONSTRAINT Forest_UnitParameter_UnitID_Name_key UNIQUE (UnitID, Name)
);

-- An existing table without the key: a parameter written more than once
-- keeps one row (one with a value, the lowest ID first), then the key goes on.
DO $$
BEGIN
  IF NOT pg_temp.has_unique_key('qovantrel.forest_unitparameter', 'unitid', 'name') THEN
    DELETE FROM qovantrel.Forest_UnitParameter p
     USING (SELECT ctid, row_number() OVER (
                     PARTITION BY UnitID, Name
                     ORDER BY (coalesce(Value, '') = ''), ID) AS n
              FROM qovantrel.Forest_UnitParameter) d
     WHERE p.ctid = d.ctid AND d.n > 1;
    ALTER TABLE qovantrel.Forest_UnitParameter
      ADD CONSTRAINT Forest_UnitParameter_UnitID_Name_key UNIQUE (UnitID, Name);
  END IF;
END
$$;
