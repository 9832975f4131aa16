#pragma once
// The data-access class of the system: one instance holds one connection to
// one database and runs every statement its owner sends there. The system
// shares three instances (myDbProject, myDbSystem, myDbWeb); windows that
// read or write other files keep their own.
//
// Statements: a text is executed without a recordset or opened as a
// client-side recordset according to its leading keyword (blanks and
// comments skipped): select/with/transform open a recordset unless a select
// has an INTO clause (make-table); drop, create, insert, update, delete,
// alter, … execute; a bare table or view name reads the whole table
// ("select * from " is put before it). A statement that fails because the
// connection was lost (E_FAIL) reopens the connection and runs once more.
//
// Results follow the system's rule: True/False, an empty text or an empty
// list; with the prompt flag the provider's error text is shown in a box
// titled "错误信息". Nothing is thrown.

#include <QComboBox>
#include <QLabel>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include "data/RecordBuilders.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Field.h"
#include "platform/ado/JetDialect.h"
#include "platform/ado/Recordset.h"
#include "platform/ctl/ComboTool.h"
#include "platform/ctl/DataGrid.h"
#include "platform/ctl/FlexGrid.h"

class VBDbOper {
 public:
  VBDbOper();
  ~VBDbOper();
  VBDbOper(const VBDbOper&) = delete;
  VBDbOper& operator=(const VBDbOper&) = delete;

  // The remembered connection string: stored by OpenDataBase, or set by the
  // owner and left to the first statement to open.
  QString myConnectionString;
  // The connection every statement of the instance runs on.
  ado::Connection Connection;
  // True after a successful open, False after a failed open or CloseDataBase.
  bool State = false;

  // ---- connections and statements ------------------------------------------
  // Keeps an open connection when `ConnectionString` is blank or the one
  // open (unless `LinkAgain`); otherwise (re)opens with it, time-out 5 s.
  bool OpenDataBase(const QString& ConnectionString = QString(), bool Prompt = true,
                    bool LinkAgain = false);
  // A Jet file with its database password (empty: the word Null); read-only
  // (every write refused) with `ReadOnly`.
  bool OpenDataBaseAccess(const QString& DataBasePath = QString(),
                          const QString& DataBasePassword = QString(), bool Prompt = false,
                          bool ReadOnly = false);
  bool OpenDataBaseFoxpro(const QString& DataBasePath = QString(), bool Prompt = false);
  bool OpenDataBaseOracle(const QString& DataSource = QString(), const QString& UserID = QString(),
                          const QString& Password = QString(), bool Prompt = false);
  bool OpenDataBaseSqlServer(const QString& DataSource = QString(),
                             const QString& UserID = QString(),
                             const QString& Password = QString(), bool Prompt = false);
  void CloseDataBase();
  // Names of the tables and/or views in the provider's order.
  QStringList GetTablesName(bool TABLE = true, bool view = true, bool Prompt = false);
  // True when the database opens and holds every named table or view.
  bool RightBase(const QStringList& IncludeTableNames = QStringList());
  // Connects to a database the user chooses in the connection dialog until it
  // holds the named tables (True) or the user cancels (False).
  bool DataBaseLink(const QString& AppName = QString(),
                    const QStringList& IncludeTableNames = QStringList(), bool LinkAgain = false);
  // Runs `s`. A query puts a new recordset into `myRs` (also when it fails);
  // an executed statement leaves `myRs` as it was.
  bool Query(const QString& s, ado::Recordset& myRs, bool Prompt = true);
  bool Query(const QString& s, bool Prompt = true);
  // The same with values (ids, codes, texts, numbers) bound to the statement's
  // parameter marks ("?") in order instead of being written into its text;
  // for executed statements and queries alike. Pass the values as a
  // QVariantList (a braced {1} alone would pick Query(s, Prompt)).
  bool Query(const QString& s, const QVariantList& params, ado::Recordset& myRs,
             bool Prompt = true);
  bool Query(const QString& s, const QVariantList& params, bool Prompt = true);
  // Reads the rows of the query `s` one at a time without keeping them (see
  // ado::Connection::ReadRows): for one pass over many rows. A lost
  // connection is opened again and the query run once more only when no row
  // had been read yet.
  bool ReadRows(const QString& s, const QVariantList& params, QStringList* columns,
                const std::function<bool(const QVector<QVariant>&)>& row, bool Prompt = true);
  // The recordset of a query; Nothing for an executed statement or a failure.
  // Never reconnects.
  ado::Recordset QueryR(const QString& s, bool Prompt = true);
  // Compacts the Jet file in place (VACUUM INTO a scratch file beside it, then
  // replace). A path whose name does not split into base and extension is
  // left alone (True). A file that a connection of the program holds open
  // (this instance's own included) is refused (False).
  bool CompactAccessDatabase(const QString& DataBasePath, const QString& DataBasePassword,
                             bool Prompt = false);

  // ---- record builders, lookups and type tables ----------------------------
  // `rs` learns the field types of the table; when it is Nothing it is opened
  // on "select * from T where 1=0" and kept in the caller's variable. Without
  // `rs`, the types are learned once per connection and read again after a
  // change of the schema. A field name that the table lacks fails the builder.
  bool EditInsert(const QString& TableName, const QStringList& Field, const QStringList& Value,
                  ado::Recordset& rs, bool Prompt = false);
  bool EditInsert(const QString& TableName, const QStringList& Field, const QStringList& Value,
                  bool Prompt = false);
  bool EditUpdate(const QString& TableName, const QStringList& Field, const QStringList& Value,
                  const QString& debarMeCondition, ado::Recordset& rs, bool Prompt = false);
  bool EditUpdate(const QString& TableName, const QStringList& Field, const QStringList& Value,
                  const QString& debarMeCondition, bool Prompt = false);
  // True when a row with the same values in `CantnEqualFeilds` exists (and
  // meets `debarMeCondition`, the condition leaving out the record itself).
  bool EqualRecord(const QString& TableName, const QStringList& Field, const QStringList& Value,
                   const QStringList& CantnEqualFeilds, const QString& debarMeCondition,
                   ado::Recordset& rs, bool Prompt = false);
  bool EqualRecord(const QString& TableName, const QStringList& Field, const QStringList& Value,
                   const QStringList& CantnEqualFeilds,
                   const QString& debarMeCondition = QString(), bool Prompt = false);
  // The text of `FieldMD` in the row where `FieldY` equals `ValuesY`.
  QString PurposeValues(const QString& TableName, const QString& FieldY, const QString& ValuesY,
                        const QString& FieldMD, bool Prompt = false);
  QString PurposeValues2(const QString& TableName, const QString& whereStr,
                         const QString& FieldMD, bool Prompt = false);
  // Type word (ReturnType 2) or second number (3) of an ADO type code; an
  // empty value otherwise.
  QVariant ReturnDataType(qint32 TypeID, int ReturnType = 2) const;
  // Chinese (2) or English (3) word of a map field or shape code.
  QVariant ReturnMoType(qint32 TypeID, int ReturnType = 2) const;
  // The SQL operator (" like " …) of a Chinese operator word; "" when none.
  QString ReturnOperationSymbol(const QString& Str) const;

  // ---- combo boxes and grids -------------------------------------------------
  // Each filler clears the control (when `Clear`), puts `myText` first (when
  // not empty), adds its items in order leaving out one equal to `myText`,
  // and sets the control's text to `myText`. Statements show their own
  // failures; the fillers' own failures only with `Prompt`.
  void ComboAddArr(QComboBox* myCombo, const QVariant& myArr = QVariant(), bool Clear = true,
                   const QString& myText = QString(), bool Prompt = false);
  void ABComboAddArr(ctl::ComboTool* myCombo, const QVariant& myArr = QVariant(), bool Clear = true,
                     const QString& myText = QString(), bool Prompt = false);
  // The distinct values of `Filed` (NULLs left out; kept by the combo tool form).
  void ComboAddValues(QComboBox* myCombo, const QString& TableName, const QString& Filed,
                      const QString& whereStr = QString(), bool Clear = true,
                      const QString& myText = QString(), bool Prompt = false);
  void ABComboAddValues(ctl::ComboTool* myCombo, const QString& TableName, const QString& Filed,
                        const QString& whereStr = QString(), bool Clear = true,
                        const QString& myText = QString(), bool Prompt = false);
  // The field names of the table.
  void ComboAddFields(QComboBox* myCombo, const QString& TableName, bool Clear = true,
                      const QString& myText = QString(), bool Prompt = false);
  void ABComboAddFields(ctl::ComboTool* myCombo, const QString& TableName, bool Clear = true,
                        const QString& myText = QString(), bool Prompt = false);
  // Fills `myCombo` (may be null) with the distinct values of `Filed` and
  // returns the parallel values of `RetrunFiled` (empty when it is empty). A
  // `whereStr` of "无" means no condition.
  QStringList ComboAddValues2(QComboBox* myCombo, const QString& TableName, const QString& Filed,
                              const QString& whereStr = QString(), bool Clear = true,
                              const QString& RetrunFiled = QString(), bool AddCombo = true);
  // Shows the rows of `SQL` in the grid (Tag 1), or a header row of the field
  // names (long-binary fields left out) and an empty row (Tag 0).
  void MSHFlexGridShow(ctl::FlexGrid* myMSHFlexGrid, const QString& SQL, ado::Recordset& myRs,
                       bool Prompt = false);
  void MSHFlexGridShow(ctl::FlexGrid* myMSHFlexGrid, const QString& SQL, bool Prompt = false);
  // The same with values bound to the statement's parameter marks in order.
  void MSHFlexGridShow(ctl::FlexGrid* myMSHFlexGrid, const QString& SQL, const QVariantList& params,
                       ado::Recordset& myRs, bool Prompt = false);
  // Shows the rows of `SQL` in the data grid under "共<n>条记录。".
  void DataGridShow(ctl::DataGrid* myDataGrid, const QString& SQL, ado::Recordset& myRs,
                    bool Prompt = false);

  // ---- table copy and binary fields -----------------------------------------
  // Copies the rows of `TableName` (those meeting `Where`) into the table of
  // the same name of another Jet file.
  bool ExportTable(const QString& Path, const QString& Password, const QString& TableName,
                   const QString& Where = QString());
  // Copies the rows of `TableName` of another Jet file into this database:
  // one statement across both files, or, when that fails, row by row in one
  // transaction, each value converted by its target field's type as
  // EditInsert writes it (empty or non-numeric numbers and empty dates become
  // Null). Rows that cannot be inserted (a date field given no date among
  // them) are left out, described in LastImportErrors and shown in one box.
  bool ImportTable(const QString& Path, const QString& Password, const QString& TableName,
                   const QString& Where = QString(), bool Prompt = false);
  // The rows the last ImportTable left out, one line each ("行 n: reason").
  QStringList LastImportErrors;

  // Stores a file (or the picture of `myImageBox`, or a file the user picks)
  // in field `FieldName` of the first row of `SQL`.
  bool SaveImage(const QString& SQL, const QString& FieldName, QString& myFileName,
                 QLabel* myImageBox = nullptr, bool Prompt = false);
  // Writes field `FieldName` of the first row of `SQL` to `myFileName` (a new
  // scratch name in TEMP when blank) and shows it in `myImageBox`.
  bool OpenImage(const QString& SQL, const QString& FieldName, QString& myFileName,
                 QLabel* myImageBox = nullptr, bool Prompt = false);
  // The picture file the user picks (shown in `myImageBox`); "" when cancelled.
  QString AddImage(QLabel* myImageBox = nullptr, bool Prompt = false);
  // Writes the bytes of a binary field to a file; False for NULL or empty.
  bool OpenFile(const ado::Field& blobColumn, const QString& FileName, bool Prompt = false);
  // Reads a file into a binary field of the current row, in pieces of 2048
  // bytes (the first piece: length mod 2048).
  bool SaveFile(ado::Field& blobColumn, const QString& pathName, bool Prompt = false);

  // ---- shared with the second data-access class ------------------------------
  enum class Kind { Query, Execute };
  // How a statement runs: by its leading keyword (see above). `bareName` is
  // set when the text is a table or view name that needs "select * from ".
  static Kind Classify(const QString& s, bool* bareName = nullptr);
  // A text literal: quoted, every single quote doubled.
  static QString TextLiteral(const QString& value);

  // The last statement sent to the provider (as sent), for diagnostics.
  const QString& LastStatement() const;

 private:
  void InitOperationSymbols();

  // `row`: an insert's values taken apart by its builder (Execute only).
  bool RunQuery(const QString& s, ado::Recordset& myRs, bool Prompt, bool mayRetry,
                const QVariantList& params = {}, const ado::jet::InsertRow* row = nullptr);
  bool LearnTypes(const QString& TableName, ado::Recordset& rs);
  // The field types of `TableName` for the builders that get no recordset.
  ado::Recordset KnownTypes(const QString& TableName);
  void Fail(bool Prompt, const QString& text) const;
  bool CopyRowByRow(const QString& Path, const QString& Password, const QString& TableName,
                    const QString& Where, bool Prompt);

  // Notes `s` as the last statement sent.
  void NoteStatement(const QString& s) {
    mLastStatement = s;
    mLastRow = -1;
  }

  QVector<QPair<QString, QString>> mOperationSymbols;
  // The last statement sent, or the index in mRows of the insert row it is
  // made from when asked for (an insert sent taken apart, without its text).
  mutable QString mLastStatement;
  mutable int mLastRow = -1;
  records::TableTypes mTypes;
  // EditInsert's rows, kept for their buffers: the next one is built in
  // mRows[mNextRow], the other keeps the last one sent for LastStatement.
  ado::jet::InsertRow mRows[2];
  int mNextRow = 0;
  records::InsertPlan mInsertPlan;  // what EditInsert keeps from row to row
};

// The process-wide connections: the open project database, the system
// database and the central database.
VBDbOper& myDbProject();
VBDbOper& myDbSystem();
VBDbOper& myDbWeb();
