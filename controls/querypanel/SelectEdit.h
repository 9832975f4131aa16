#pragma once
// The query panel: a control that a window places to let the user compose a
// query over one table, or over several linked tables, of a database of its
// own. The user adds up to 20 condition rows (field, operator, value, joined
// by 与/或), may choose a sort field and direction, and presses "查询". The
// panel checks the statement, publishes it as four texts and raises
// SelectInter with the number of records; showing and printing them is the
// host's business (ShowInGrid and ExportExcel help there).
//
// Values are never written into SQL as typed: text values have their quotes
// doubled in the condition text, and the whole condition (the link text, the
// condition text and the host's fixed condition) is parsed by the map layer's
// expression parser, its names checked against the linked tables' columns,
// and run with every literal bound. A condition that does not parse or names
// an unknown field is refused with the parser's message ("错误信息").

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QWidget>
#include <array>
#include <memory>

#include "data/VBDbOper.h"
#include "platform/ado/Recordset.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
class VBExcel;

namespace ctl {
class FlexGrid;
}

class SelectEdit : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kRows = 20;

  explicit SelectEdit(QWidget* parent = nullptr);
  ~SelectEdit() override;

  // ---- public texts, set by each successful query ----------------------------
  QString ConditionString;  // "" or " where " + condition
  QString OrderString;      // "" or " order by " + field [+ " desc"]
  QString ConditionOrder;   // ConditionString + OrderString
  QString AllString;        // select part + ConditionString + OrderString

  // The last successful query as it ran: AllString with every literal a
  // parameter mark, its values in order. Hosts run this, never AllString.
  struct Statement {
    QString sql;
    QVariantList params;
  };
  const Statement& BoundStatement() const { return mBound; }
  // ConditionString as it runs: "" or " where " + the condition with every
  // literal a parameter mark, its values in order. Hosts that filter their
  // own statements by the panel append this.
  const Statement& BoundConditionString() const { return mBoundCondition; }
  // The records of the last successful query (Nothing before one).
  ado::Recordset Records() const { return mRecords; }
  // Shows the records of the last query in the host's grid (tag 1), or the
  // header of the field names and one empty row (tag 0) when there are none.
  void ShowInGrid(ctl::FlexGrid* grid) const;

  // Asks for a file (save dialog) and writes the records there as a workbook
  // with a merged title row; nothing on cancel. True when written.
  bool ExportExcel(ado::Recordset& MyRecordset, const QStringList& Header = {},
                   const QString& Title = {}, const QString& SheetName = {});

  QString ConnectionString() const { return mDb.myConnectionString; }
  // Closes the panel's connection; the next Link opens with the text.
  void SetConnectionString(const QString& s);

  // Opens the connection and fills the field lists from the tables.
  void Link(const QStringList& TableNamesArray, const QString& LinkTableString = {},
            const QString& Condition = {}, const QString& ShowFields = {});

  bool PrintEnabled() const { return mPrintEnabled; }
  bool SelectEnabled() const { return mSelectEnabled; }
  bool SetEnabled() const { return mSetEnabled; }
  void SetPrintEnabled(bool on);
  void SetSelectEnabled(bool on);
  void SetSetEnabled(bool on);

  void StarSelect();
  void StarPrint();

  // The properties saved with the container: written only when they differ
  // from their default (True), read with it.
  void WriteProperties(QVariantMap& bag) const;
  void ReadProperties(const QVariantMap& bag);
  // Names changed since the last WriteProperties (the container's notice).
  QStringList ChangedProperties() const { return mChanged; }

  int RowCount() const { return mRowCount; }
  bool IsLinked() const { return mDb.State; }

  // ---- the parts, for hosts and tests ----------------------------------------
  QPushButton* Command1 = nullptr;  // 查询
  QPushButton* Command2 = nullptr;  // 添加
  QPushButton* Command3 = nullptr;  // 删除
  QPushButton* Command4 = nullptr;  // 打印
  QPushButton* Command5 = nullptr;  // 编辑解锁 / 编辑加锁
  QPushButton* Command6 = nullptr;  // 高级 / 简单
  QFrame* Picture2 = nullptr;       // the window onto the rows
  QWidget* Picture1 = nullptr;      // the canvas of the rows
  QWidget* Picture3 = nullptr;      // the advanced panel
  QScrollBar* VScroll1 = nullptr;
  QLineEdit* Text1 = nullptr;
  QRadioButton* Option1 = nullptr;  // 升序
  QRadioButton* Option2 = nullptr;  // 降序
  QRadioButton* Option3 = nullptr;  // 不排
  QComboBox* Combo5 = nullptr;      // the sort field
  struct Row {
    QFrame* line = nullptr;       // rows 1..19
    QLabel* joinLabel = nullptr;  // rows 1..19
    QComboBox* join = nullptr;    // Combo4, rows 1..19
    QLabel* fieldLabel = nullptr;
    QComboBox* field = nullptr;  // Combo1
    QLabel* opLabel = nullptr;
    QComboBox* op = nullptr;  // Combo2; property "quote" is the value's quote
    QLabel* valueLabel = nullptr;
    QComboBox* value = nullptr;  // Combo3, editable
  };
  const Row& RowAt(int k) const { return mRows[size_t(k)]; }

 Q_SIGNALS:
  void SelectInter(qint32& RecordCount);
  void PrintInter();

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void BuildRow(int k);
  void FieldChosen(int k);
  void RebuildCondition();
  void LayoutRows();
  void LayoutPanel();
  void LayoutSortOptions();
  void AddRow();
  void RemoveRow();
  void ToggleLock();
  void ToggleAdvanced();
  bool RowComplete(int k) const;
  // The table and field of an entry of the field lists.
  void SplitField(const QString& entry, QString* table, QString* field) const;
  // The names the condition may use and the checked column of each.
  void ConditionColumns(QStringList* names, QStringList* columns) const;
  bool Compile(const QString& condition, QString* sql, QVariantList* params);
  void Changed(const QString& name);

  VBDbOper mDb;
  std::unique_ptr<VBExcel> mExcel;
  QStringList mTables;
  // The fields of each linked table, as read by Link.
  QList<QStringList> mTableFields;
  QString mLinkText, mCondition, mShowFields;
  int mRowCount = 0;
  bool mPrintEnabled = true, mSelectEnabled = true, mSetEnabled = true;
  QStringList mChanged;
  std::array<Row, kRows> mRows;
  bool mRebuilding = false;
  Statement mBound;
  Statement mBoundCondition;
  ado::Recordset mRecords;
};
