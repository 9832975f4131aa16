#pragma once
// The data-entry control: one cell per field of a data table, laid out as a
// grid (ShowType 0) or as captions and cells on a scrollable panel (1: the
// caption above its cell, 2: left of it), driven by the field definitions of
// its configuration database (DataFaceConfig.h). Cells take no typing: on
// entry one of eight editors is laid over the cell with the input rules of
// the cell's type (DataFaceRules.h). The host reads and writes the cells and
// inserts, updates, deletes and checks rows of its table.
//
// Writes bind their values: no cell value reaches SQL as text. The data
// table, the columns of the cells and the value tables come from the
// configuration and are checked against the database before use; the
// conditions the host passes (and the value tables' filters) are parsed by
// the map layer's expression parser and run with bound literals.
//
// Places and sizes given in twips are kept as twips (vb::Screen converts).

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVector>
#include <QWidget>
#include <array>

#include "controls/dataface/DataFaceConfig.h"
#include "controls/dataface/DataFaceRules.h"
#include "data/VBDbOper.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

class QComboBox;
class QLineEdit;
class QScrollBar;
class QFrame;

namespace ctl {
class FlexGrid;
}

class DataFace : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kCells = 200;

  explicit DataFace(QWidget* parent = nullptr);
  ~DataFace() override;

  // A new instance placed on a window: asks where the configuration
  // database is and creates it when missing.
  void InitProperties();
  // The properties saved with the container: written only when they differ
  // from their saved default ("always" ones always), read with that default.
  void WriteProperties(QVariantMap& bag) const;
  void ReadProperties(const QVariantMap& bag);
  QStringList ChangedProperties() const { return mChanged; }

  // ---- properties -------------------------------------------------------------
  QString TableName() const { return mTableName; }
  void SetTableName(const QString& v);
  int RowCount() const { return mRowCount; }
  void SetRowCount(int v);
  int ColCount() const { return mColCount; }
  void SetColCount(int v);
  int TextWidth() const { return mTextWidth; }
  void SetTextWidth(int v);
  int CaptionWidth() const { return mCaptionWidth; }
  void SetCaptionWidth(int v);
  int ColRange() const { return mColRange; }
  void SetColRange(int v);
  int RowRange() const { return mRowRange; }
  void SetRowRange(int v);
  int OrderType() const { return mOrderType; }
  void SetOrderType(int v);
  int ShowType() const { return mShowType; }
  void SetShowType(int v);
  bool Active() const { return mActive; }
  void SetActive(bool v);
  bool AutoSize() const { return mAutoSize; }
  void SetAutoSize(bool v);
  QString ObjectName() const { return mObjectName; }
  void SetObjectName(const QString& v);
  QString TableNameActual() const { return mTableNameActual; }
  void SetTableNameActual(const QString& v);
  QString ConnectionString() const { return mConnectionString; }
  void SetConnectionString(const QString& v);
  // The host's open connection; the control's data-access object works on it.
  void SetConnection(const ado::Connection& c);
  int Appearance() const { return mAppearance; }
  void SetAppearance(int v);
  int TextAppearance() const { return mTextAppearance; }
  void SetTextAppearance(int v);
  bool ReadOnly() const { return mReadOnly; }
  void SetReadOnly(bool v);
  QColor BackColor() const { return mBackColor; }
  void SetBackColor(const QColor& v);
  QColor TextBackColor() const { return mTextBackColor; }
  void SetTextBackColor(const QColor& v);
  QFont TextFont() const { return mTextFont; }
  void SetTextFont(const QFont& v);
  QFont CaptionFont() const { return mCaptionFont; }
  void SetCaptionFont(const QFont& v);
  QColor TextForeColor() const { return mTextForeColor; }
  void SetTextForeColor(const QColor& v);
  QColor CaptionForeColor() const { return mCaptionForeColor; }
  void SetCaptionForeColor(const QColor& v);
  int CaptionAlignment() const { return mCaptionAlignment; }
  void SetCaptionAlignment(int v);
  int TextCount() const { return mTextCount; }
  QString AppPath() const;
  QString ExeName() const { return QStringLiteral("DataFace"); }
  // Read-only properties: assigning shows "只读属性" and changes nothing.
  void SetTextCount(int);
  void SetAppPath(const QString&);
  void SetExeName(const QString&);
  QString DataPath() const { return mDataPath; }
  void SetDataPath(const QString& v);
  QString CaptionExpand() const { return mCaptionExpand; }
  void SetCaptionExpand(const QString& v);

  // ---- record operations --------------------------------------------------------
  bool HaveEmpty(bool Prompt = true);
  void ClearTexts();
  void Refresh();
  bool QueryInsert(bool Prompt = true);
  bool QueryUpdate(const QString& DebarCondition, bool Prompt = true);
  bool QueryDelete(const QString& MyCondition, bool Prompt = true);
  // 0 no duplicate, 1 a duplicate, 2 the check failed.
  int RepeatRecord(const QStringList& CantnEqualFeilds, const QString& DebarCondition = QString());
  void LockText(const QString& Caption = QString(), const QString& Field = QString(), int Index = -1);
  void UnLockText(const QString& Caption = QString(), const QString& Field = QString(), int Index = -1);
  void SetTextFocus(int Index);
  bool RefreshData(const QString& SQL);

  // ---- value exchange ------------------------------------------------------------
  void GiveText_Index(int Index, const QString& Str);
  void GiveText_Caption(const QString& Caption, const QString& Str);
  void GiveText_Field(const QString& Field, const QString& Str);
  void GiveText_Array(const QStringList& Arr);
  void GiveText_Recordset_Field(ado::Recordset& MyRecordset);
  void GiveText_Recordset_Caption(ado::Recordset& MyRecordset);
  void GiveText_Recordset_Order(ado::Recordset& Recordset, int StarIndex = 0, int Lenth = -1);
  void GiveValue_Index(int Index, const QString& TextStr);
  void GiveValue_Caption(const QString& Caption, const QString& Str);
  void GiveValue_Field(const QString& Field, const QString& Str);
  void GiveValue_Array(const QStringList& Arr);
  void GiveValue_Recordset_Field(ado::Recordset& MyRecordset);
  void GiveValue_Recordset_Caption(ado::Recordset& MyRecordset);
  void GiveValue_Recordset_Order(ado::Recordset& Recordset, int StarIndex = 0, int Lenth = -1);
  QStringList Fields() const;
  QStringList Captions() const;
  QStringList Texts();
  QStringList Values();
  QString GetField(int Index = -1, const QString& Caption = QString()) const;
  QString GetCaption(int Index = -1, const QString& Field = QString()) const;
  QString GetText(int Index = -1, const QString& Field = QString(), const QString& Caption = QString());
  QString GetValus(int Index = -1, const QString& Field = QString(), const QString& Caption = QString());

  // ---- the parts, for hosts and tests ---------------------------------------------
  const QVector<dataface::FieldDefinition>& FieldDefs() const { return mDefs; }
  const dataface::CellList& CellListAt(int i) const { return mLists[size_t(i)]; }
  QLineEdit* Cell(int i) const { return mText1[size_t(i)]; }
  QLabel* CaptionLabel(int i) const { return mLabel1[size_t(i)]; }
  QWidget* EditorWidget(dataface::Editor e) const;
  // The text the cell shows (box or grid).
  QString CellText(int i) const;
  int CurrentCell() const { return mCurrentCell; }
  // Twips places inside the panel (box views).
  QPoint CellPlace(int i) const { return mCellPlaces.value(i); }
  QPoint CaptionPlace(int i) const { return mCaptionPlaces.value(i); }
  QSize PanelSize() const { return mPanelSize; }
  ctl::FlexGrid* Grid() const { return mGrid; }
  QScrollBar* HScroll() const { return mHScroll1; }
  QScrollBar* VScroll() const { return mVScroll1; }
  bool ConfigOpen() const { return mConfigOpen; }
  bool DataOpen() const { return mDataOpen; }
  // The statement and values of the last write or check, for diagnostics.
  const QString& LastStatement() const { return mLastSql; }
  const QVariantList& LastParams() const { return mLastParams; }

 Q_SIGNALS:
  void TextGotFocus(qint16& TextIndex, qint32& Left, qint32& Top, qint32& Width, qint32& Height);
  void Scroll();
  void TextKeyPress(qint16& TextIndex, qint16& KeyAscii);
  void TextKeyUp(qint16& TextIndex, qint16& KeyCode, qint16& Shift);
  void TextKeyDown(qint16& TextIndex, qint16& KeyCode, qint16& Shift);
  void TextLostFocus(qint16& TextIndex);
  void TextChange(qint16& TextIndex);
  void Resize();

 protected:
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // ---- loading and layout
  void LoadFieldDefinitions();
  void ApplyAppearance();
  void LayoutCells();
  void SetScrollBars();
  void FormatGridColumns();
  void ResizeHandling();
  void Changed(const char* name);
  void ReadOnlyRefused();
  // ---- cells and editors
  void SetCellText(int i, const QString& text);
  void Text1_GotFocus(int Index);
  void ShowFieldEditor(bool fromClick);
  void ScrollCellIntoView(int i);
  QWidget* EditorOf(int cell) const;
  dataface::Editor KindOf(QObject* editor) const;
  // Reads the list of a cell into `combo` (may be null) and, for a value
  // table of its own, the stored values into the cell's list.
  void FillList(int cell, QComboBox* combo, bool withFilter);
  bool ReadValueTable(const dataface::FieldDefinition& def, bool withFilter, QStringList* items,
                      QStringList* returns);
  void EditorChanged(QWidget* editor);
  void EditorGotFocus(QWidget* editor);
  // The leave handling; false when the editor refused to be left (an
  // invalid e-mail address or identity number, `mayRefuse`) and has the
  // focus again.
  bool LeaveEditor(QWidget* editor, bool mayRefuse = true);
  void EnterPressed(QWidget* editor);
  bool EditorKey(QWidget* editor, QKeyEvent* e);
  void SetEditorText(QWidget* editor, const QString& text);
  QString EditorText(QWidget* editor) const;
  void EntryStep(QWidget* editor);
  void ArrowStep(QWidget* editor, int keyCode);
  // ---- records
  void ResolveCellValues();
  int FindCell(const QString& caption, const QString& field, int index) const;
  // The first cell whose `member` (Caption or Field) equals `value`; -1.
  int FirstCell(QString dataface::FieldDefinition::*member, const QString& value) const;
  void GiveFromRecordset(ado::Recordset& rs, QString dataface::FieldDefinition::*member, bool values);
  // The checked column and bound value of every cell with a column, after
  // resolving; false when a column is not the table's or a value does not
  // read as its column's type.
  bool CellWrites(const QStringList& columns, const QStringList& types, QStringList* names,
                  QVariantList* params);
  // The data table's columns and their type words; false when the table is
  // not one of the connection's or cannot be read.
  bool Probe(bool prompt, QStringList* columns, QStringList* types);
  bool BindCondition(const QString& condition, const QStringList& columns, QString* sql,
                     QVariantList* params);
  bool RunData(const QString& sql, const QVariantList& params, bool prompt);
  void Info(bool prompt, const QString& text) const;

  // properties
  QString mTableName, mObjectName, mTableNameActual, mConnectionString, mDataPath, mCaptionExpand;
  int mRowCount = 5, mColCount = 5, mTextWidth = 1500, mCaptionWidth = 800, mColRange = 100,
      mRowRange = 100, mOrderType = 1, mShowType = 1, mAppearance = 1, mTextAppearance = 1,
      mCaptionAlignment = 0, mTextCount = 0;
  bool mActive = false, mAutoSize = false, mReadOnly = false;
  QColor mBackColor, mTextBackColor, mTextForeColor, mCaptionForeColor;
  QFont mTextFont, mCaptionFont;
  ado::Connection mConnection;
  bool mHasConnection = false;
  QStringList mChanged;
  bool mLoading = false;

  // state
  VBDbOper mConfigDb, mDataDb;
  bool mConfigOpen = false, mDataOpen = false;
  QVector<dataface::FieldDefinition> mDefs;
  std::array<dataface::CellList, kCells> mLists;
  int mCurrentCell = 0;
  // The editor that refused to be left, holding its invalid text; a cell
  // clicked meanwhile gives the focus back to it.
  QWidget* mRefused = nullptr;
  bool mKeyAdvance = false, mQuietEditorText = false, mLostFocusRaised = false,
       mRaisingGotFocus = false, mQuietFocus = false;
  int mOwnershipPart = 0, mDatePart = 0;
  QVector<QPoint> mCellPlaces, mCaptionPlaces;
  QSize mPanelSize;
  QString mLastSql;
  QVariantList mLastParams;

  // children
  ctl::FlexGrid* mGrid = nullptr;
  QFrame* mPicture1 = nullptr;
  QWidget* mPicture2 = nullptr;
  QWidget* mPicture3 = nullptr;
  QScrollBar* mHScroll1 = nullptr;
  QScrollBar* mVScroll1 = nullptr;
  std::array<QLineEdit*, kCells> mText1{};
  std::array<QLabel*, kCells> mLabel1{};
  std::array<QWidget*, 8> mEditors{};  // by dataface::Editor
};
