#pragma once
// The second, smaller data-access class: one connection, statements, record
// builders and binary fields, for the tools that keep a private connection
// (labels from a linked table, the attribute join window). It differs from
// VBDbOper in detail: its remembered connection string is private, Query
// keeps the caller's recordset and never reconnects, the statements inside
// its own operations show no error of their own, and its builders never
// write Null for a text value.
//
// Statements run or open a recordset by their leading keyword, as in
// VBDbOper: a DROP or CREATE statement executes.

#include <QComboBox>
#include <QLabel>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "data/RecordBuilders.h"
#include "data/VBDbOper.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

class ClsDbOper {
 public:
  ClsDbOper() = default;
  ~ClsDbOper();
  ClsDbOper(const ClsDbOper&) = delete;
  ClsDbOper& operator=(const ClsDbOper&) = delete;

  ado::Connection Connection;
  bool State = false;

  // As VBDbOper's, but both opens show their errors and the message names
  // the application without brackets.
  bool DataBaseLink(const QString& AppName = QString(),
                    const QStringList& IncludeTableNames = QStringList(), bool LinkAgain = false);
  bool RightBase(const QStringList& IncludeTableNames = QStringList());
  // No LinkAgain; the provider's own connection time-out.
  bool OpenDataBase(const QString& ConnectionString = QString(), bool Prompt = true);
  QStringList GetTablesName(bool TABLE = true, bool view = true, bool Prompt = false);
  void CloseDataBase();
  // A query fills the caller's recordset object (a new one when it holds
  // Nothing). No reconnect.
  bool Query(const QString& s, ado::Recordset& myRs, bool Prompt = false);
  bool Query(const QString& s, bool Prompt = false);
  ado::Recordset QueryR(const QString& s, bool Prompt = false);
  // Reads the rows of the query `s`, with `params` bound to its marks ("?"),
  // one at a time without keeping them (see ado::Connection::ReadRows): one
  // pass over a whole table. No reconnect.
  bool ReadRows(const QString& s, const QVariantList& params, QStringList* columns,
                const std::function<bool(const QVector<QVariant>&)>& row, bool Prompt = false);

  // The combo and grid fillers of VBDbOper, their statements run without a
  // prompt of their own: a statement that fails leaves the control cleared
  // (when `Clear`) with `myText` added, and the failure is shown only with
  // `Prompt`. The header of an empty grid lists long-binary fields too.
  void ComboAddArr(QComboBox* myCombo, const QVariant& myArr = QVariant(), bool Clear = true,
                   const QString& myText = QString(), bool Prompt = false);
  void ABComboAddArr(ctl::ComboTool* myCombo, const QVariant& myArr = QVariant(), bool Clear = true,
                     const QString& myText = QString(), bool Prompt = false);
  void ComboAddValues(QComboBox* myCombo, const QString& TableName, const QString& Filed,
                      const QString& whereStr = QString(), bool Clear = true,
                      const QString& myText = QString(), bool Prompt = false);
  void ABComboAddValues(ctl::ComboTool* myCombo, const QString& TableName, const QString& Filed,
                        const QString& whereStr = QString(), bool Clear = true,
                        const QString& myText = QString(), bool Prompt = false);
  void ComboAddFields(QComboBox* myCombo, const QString& TableName, bool Clear = true,
                      const QString& myText = QString(), bool Prompt = false);
  void ABComboAddFields(ctl::ComboTool* myCombo, const QString& TableName, bool Clear = true,
                        const QString& myText = QString(), bool Prompt = false);
  void MSHFlexGridShow(ctl::FlexGrid* myMSHFlexGrid, const QString& SQL, ado::Recordset& myRs,
                       bool Prompt = false);
  void DataGridShow(ctl::DataGrid* myDataGrid, const QString& SQL, ado::Recordset& myRs,
                    bool Prompt = false);

  // No result; OpenImage with no file name writes temp.bmp in the program
  // folder, the same name every time.
  void SaveImage(const QString& SQL, const QString& FieldName, QString& myFileName,
                 QLabel* myImageBox = nullptr, bool Prompt = false);
  void OpenImage(const QString& SQL, const QString& FieldName, QString& myFileName,
                 QLabel* myImageBox = nullptr, bool Prompt = false);
  QString AddImage(QLabel* myImageBox = nullptr, bool Prompt = false);
  bool OpenFile(const ado::Field& blobColumn, const QString& FileName, bool Prompt = false);
  bool SaveFile(ado::Field& blobColumn, const QString& pathName, bool Prompt = false);

  QString PurposeValues(const QString& TableName, const QString& FieldY, const QString& ValuesY,
                        const QString& FieldMD, bool Prompt = false);
  // Text values in quotes as given ('' for an empty one); EditUpdate sets
  // fields of every type.
  bool EditInsert(const QString& TableName, const QStringList& Field, const QStringList& Value,
                  ado::Recordset& rs, bool Prompt = false);
  bool EditInsert(const QString& TableName, const QStringList& Field, const QStringList& Value,
                  bool Prompt = false);
  bool EditUpdate(const QString& TableName, const QStringList& Field, const QStringList& Value,
                  const QString& debarMeCondition, ado::Recordset& rs, bool Prompt = false);
  bool EditUpdate(const QString& TableName, const QStringList& Field, const QStringList& Value,
                  const QString& debarMeCondition, bool Prompt = false);
  bool EqualRecord(const QString& TableName, const QStringList& Field, const QStringList& Value,
                   const QStringList& CantnEqualFeilds, const QString& debarMeCondition,
                   ado::Recordset& rs, bool Prompt = false);
  bool EqualRecord(const QString& TableName, const QStringList& Field, const QStringList& Value,
                   const QStringList& CantnEqualFeilds,
                   const QString& debarMeCondition = QString(), bool Prompt = false);
  QVariant ReturnDataType(qint32 TypeID, int ReturnType = 2) const;
  QVariant ReturnMoType(qint32 TypeID, int ReturnType = 2) const;

  const QString& LastStatement() const { return mLastStatement; }

 private:
  void Fail(bool Prompt, const QString& text) const;
  void LearnTypes(const QString& TableName, ado::Recordset& rs);
  // The field types of `TableName` for the builders that get no recordset,
  // learned once per connection (see VBDbOper).
  ado::Recordset KnownTypes(const QString& TableName);

  QString mConnectionString;
  QString mLastStatement;
  records::TableTypes mTypes;
};
