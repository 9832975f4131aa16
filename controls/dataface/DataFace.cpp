/*
 * Shows the fields of one definition set as captioned cells or as a grid, lets the user edit them
 * through eight shared editors, and writes them to a data table with bound parameters. A property
 * change ends in LoadFieldDefinitions, which reads the definitions from the configuration
 * database, lays out the cells and leaves visibility to ResizeHandling. Entering a cell lays the
 * matching editor over it; EditorChanged copies each edit into the cell named by mCurrentCell, and
 * LeaveEditor puts the editor away. Before a write, ResolveCellValues turns shown texts into
 * stored values, then Probe, CellWrites and RunData build and run the statement. Both definition
 * names must be set, and a host connection given, before records can be written.
 */
#include "controls/dataface/DataFace.h"

#include <QComboBox>
#include <QFile>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QResizeEvent>
#include <QTimer>
#include <QScrollBar>
#include <cmath>

#include "controls/dataface/DataFaceLayout.h"
#include "controls/querypanel/BoundCondition.h"
#include "data/ListFillers.h"
#include "foundation/VBDialog.h"
#include "foundation/VBRegOper.h"
#include "platform/ctl/FlexGrid.h"
#include "platform/vb/App.h"
#include "platform/vb/Interaction.h"
#include "platform/vb/Screen.h"
#include "platform/win/Registry.h"

using controls::Bracketed;
using dataface::Editor;

namespace {

// Settings and layout results are in twips, widgets work in pixels, and these four helpers are the
// border between them. At 96 dpi a pixel is 15 twips, so a text width of 1500 becomes 100 pixels.
// Mixing the units shows up as cells fifteen times too large or too small.
int Px(double twips) { return vb::Screen::PxX(twips); }
int PxY(double twips) { return vb::Screen::PxY(twips); }
int Tw(int px) { return dataface::RoundEven(px * vb::Screen::TwipsPerPixelX()); }
int TwY(int px) { return dataface::RoundEven(px * vb::Screen::TwipsPerPixelY()); }

bool Blank(const QString& s) { return s.trimmed().isEmpty(); }
// Fields with either of these table names have no separate stored value: what the cell shows is
// what gets written. 系统值表 still offers a list, but FillList takes it from the configuration
// database and keeps no return values for it.
bool NoList(const QString& table) { return table == QStringLiteral("无") || table == QStringLiteral("系统值表"); }

// Indexed by the same number as mEditors, which EditorWidget and KindOf convert from and to
// Editor. The order here must follow that enumeration, or a widget would carry the name of another
// kind.
const char* const kEditorNames[] = {"TextText", "TextNum", "TextDate", "TextQS",
                                    "TextEmail", "TextSFZ", "Combo1",  "Combo2"};

// VB key codes of the keys the editors look at; other keys keep Qt's code
// for letters and digits (the same numbers).
int KeyCodeOf(const QKeyEvent* e) {
  // Codes below 0x100 pass unchanged, so the letter A stays 65. A key with no entry here and a
  // larger Qt code, such as F1, gives 0, which EditorKey swallows in editors that do not step by
  // parts.
  switch (e->key()) {
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Home: return 36;
    case Qt::Key_End: return 35;
    default: return e->key() < 0x100 ? e->key() : 0;
  }
}

// Packs the modifiers into the VB bit mask, so Ctrl+Shift arrives in the key signals as 3.
int ShiftOf(const QKeyEvent* e) {
  int s = 0;
  if (e->modifiers() & Qt::ShiftModifier) s |= 1;
  if (e->modifiers() & Qt::ControlModifier) s |= 2;
  if (e->modifiers() & Qt::AltModifier) s |= 4;
  return s;
}

}  // namespace

// Creates every widget once; later loads only place, show or hide them. Grid and panel both start
// hidden, and ResizeHandling shows one of them once the control is active. The default colours and
// fonts are read from the finished widgets, so that part has to stay after the loops.
DataFace::DataFace(QWidget* parent) : QWidget(parent) {
  mDataPath = dataface::DefaultDataPath();
  mGrid = new ctl::FlexGrid(this);
  mGrid->hide();
  mPicture1 = new QFrame(this);
  mPicture1->hide();
  mPicture2 = new QWidget(mPicture1);
  mPicture2->setAutoFillBackground(true);
  mHScroll1 = new QScrollBar(Qt::Horizontal, mPicture1);
  mVScroll1 = new QScrollBar(Qt::Vertical, mPicture1);
  mPicture3 = new QWidget(mPicture1);
  for (QScrollBar* b : {mHScroll1, mVScroll1}) {
    b->setSingleStep(10);
    b->setPageStep(100);
    b->setRange(0, 0);
  }
  mHScroll1->resize(mHScroll1->width(), PxY(255));
  mVScroll1->resize(Px(255), mVScroll1->height());
  mPicture3->resize(Px(255), PxY(255));
  // One step of a scroll bar stands for 20 twips, and the panel moves against the bar: value 50
  // puts it 1000 twips to the left. ScrollCellIntoView divides by the same 20, so the two must
  // change together.
  connect(mHScroll1, &QScrollBar::valueChanged, this, [this](int v) {
    mPicture2->move(-Px(20 * v), mPicture2->y());
    Q_EMIT Scroll();
  });
  connect(mVScroll1, &QScrollBar::valueChanged, this, [this](int v) {
    mPicture2->move(mPicture2->x(), -PxY(20 * v));
    Q_EMIT Scroll();
  });
  for (int i = 0; i < kCells; ++i) {
    auto* t = new QLineEdit(mPicture2);
    // A cell only displays; typing happens in the editor laid over it. The event filter installed
    // below is what notices focus entering the cell and brings that editor up.
    t->setReadOnly(true);
    t->resize(Px(2500), PxY(300));
    t->hide();
    t->installEventFilter(this);
    mText1[size_t(i)] = t;
    auto* l = new QLabel(mPicture2);
    l->setAttribute(Qt::WA_TranslucentBackground);
    l->hide();
    mLabel1[size_t(i)] = l;
  }
  for (int k = 0; k < 8; ++k) {
    QWidget* w;
    if (k == int(Editor::Combo1) || k == int(Editor::Combo2)) {
      auto* c = new QComboBox(this);
      c->setEditable(k == int(Editor::Combo2));
      connect(c, &QComboBox::currentIndexChanged, this, [this, c] { EditorChanged(c); });
      // Typing free text into an editable combo need not change its index, so the index signal
      // alone would miss it and the cell would keep its old text.
      if (c->isEditable())
        connect(c, &QComboBox::editTextChanged, this, [this, c] { EditorChanged(c); });
      // The line edit inside an editable combo is a widget of its own. Without this filter, events
      // sent straight to it would bypass eventFilter, which maps it back to its combo.
      if (c->lineEdit()) c->lineEdit()->installEventFilter(this);
      w = c;
    } else {
      auto* e = new QLineEdit(this);
      connect(e, &QLineEdit::textChanged, this, [this, e] { EditorChanged(e); });
      // With tracking on, mouse moves arrive even with no button held, and eventFilter uses them
      // to select the current part of a date or ownership text again.
      e->setMouseTracking(true);
      w = e;
    }
    w->setObjectName(QLatin1String(kEditorNames[k]));
    w->installEventFilter(this);
    w->hide();
    mEditors[size_t(k)] = w;
  }
  // Clearing the flag first makes the next leaving count as a new one, so LeaveEditor raises its
  // signal and puts the editor away instead of returning at once.
  connect(mGrid, &ctl::FlexGrid::Click, this, [this] {
    mLostFocusRaised = false;
    ShowFieldEditor(true);
  });
  // Giving the grid the focus makes an open editor lose it and leave, rather than stay over a cell
  // that has scrolled away. During the advance by Enter the focus is left alone, because selecting
  // the next cell may itself scroll the grid.
  connect(mGrid, &ctl::FlexGrid::Scroll, this, [this] {
    Q_EMIT Scroll();
    if (!mKeyAdvance) mGrid->setFocus();
  });
  mBackColor = mPicture2->palette().color(QPalette::Window);
  mTextBackColor = mText1[0]->palette().color(QPalette::Base);
  mTextForeColor = mText1[0]->palette().color(QPalette::Text);
  mCaptionForeColor = mLabel1[0]->palette().color(QPalette::WindowText);
  mTextFont = mText1[0]->font();
  mCaptionFont = mLabel1[0]->font();
  resize(Px(4230), PxY(3540));
  // The registry key of the control; nothing reads it back, failures pass.
  const QString key = QStringLiteral("software\\qovantrel\\DataFace");
  myVBRegOper().UpdateKey(win::HKEY_LOCAL_MACHINE, key, QStringLiteral("AppPath"), 1, AppPath(),
                          qint32(AppPath().toUtf8().size() + 1));
  myVBRegOper().UpdateKey(win::HKEY_LOCAL_MACHINE, key, QStringLiteral("ExeName"), 1, ExeName(), 9);
}

DataFace::~DataFace() {
  mConfigDb.CloseDataBase();
  mConfigOpen = false;
  // The host's connection is the host's: the control lets go of it instead
  // of closing it, so the host's other work on it goes on.
  mDataDb.Connection = ado::Connection();
  mDataOpen = false;
}

QString DataFace::AppPath() const { return vb::App::Path(); }

QWidget* DataFace::EditorWidget(Editor e) const { return mEditors[size_t(e)]; }

// ---------------------------------------------------------------------------
// Properties

void DataFace::Changed(const char* name) {
  // Keeps each property name once, in the order of first change: setting RowCount three times
  // leaves one entry.
  const QString n = QLatin1String(name);
  if (!mChanged.contains(n)) mChanged << n;
}

void DataFace::ReadOnlyRefused() { vb::MsgBox(QStringLiteral("只读属性"), vb::vbCritical, QStringLiteral("提示")); }

// Builds the setters after which everything is loaded again. While the control is active, such a
// load empties the cells, so properties have to be set before values are given. ReadProperties
// assigns the members directly to get by with one load.
#define DATAFACE_RELOADING(Setter, member, Type, name) \
  void DataFace::Setter(Type v) {                      \
    member = v;                                        \
    Changed(name);                                     \
    LoadFieldDefinitions();                            \
  }
DATAFACE_RELOADING(SetRowCount, mRowCount, int, "RowCount")
DATAFACE_RELOADING(SetColCount, mColCount, int, "ColCount")
DATAFACE_RELOADING(SetTextWidth, mTextWidth, int, "TextWidth")
DATAFACE_RELOADING(SetCaptionWidth, mCaptionWidth, int, "CaptionWidth")
DATAFACE_RELOADING(SetColRange, mColRange, int, "ColRange")
DATAFACE_RELOADING(SetRowRange, mRowRange, int, "RowRange")
DATAFACE_RELOADING(SetOrderType, mOrderType, int, "OrderType")
DATAFACE_RELOADING(SetShowType, mShowType, int, "ShowType")
DATAFACE_RELOADING(SetActive, mActive, bool, "Active")
DATAFACE_RELOADING(SetAppearance, mAppearance, int, "Appearance")
DATAFACE_RELOADING(SetTextAppearance, mTextAppearance, int, "TextAppearance")
DATAFACE_RELOADING(SetBackColor, mBackColor, const QColor&, "BackColor")
DATAFACE_RELOADING(SetTextBackColor, mTextBackColor, const QColor&, "TextBackColor")
DATAFACE_RELOADING(SetTextFont, mTextFont, const QFont&, "TextFont")
DATAFACE_RELOADING(SetCaptionFont, mCaptionFont, const QFont&, "CaptionFont")
DATAFACE_RELOADING(SetTextForeColor, mTextForeColor, const QColor&, "TextForeColor")
DATAFACE_RELOADING(SetCaptionForeColor, mCaptionForeColor, const QColor&, "CaptionForeColor")
DATAFACE_RELOADING(SetCaptionAlignment, mCaptionAlignment, int, "CaptionAlignment")
DATAFACE_RELOADING(SetDataPath, mDataPath, const QString&, "DataPath")
DATAFACE_RELOADING(SetCaptionExpand, mCaptionExpand, const QString&, "CaptionExpand")
#undef DATAFACE_RELOADING

void DataFace::SetTableName(const QString& v) {
  // Naming the table also switches the control on. If the object name is still empty, the load
  // switches it off again, so with both names to set, the first call ends inactive and the second
  // one, in either order, brings up the cells.
  mTableName = v;
  mActive = true;
  Changed("TableName");
  Changed("Active");
  LoadFieldDefinitions();
}

void DataFace::SetObjectName(const QString& v) {
  mObjectName = v;
  mActive = true;
  Changed("ObjectName");
  Changed("Active");
  LoadFieldDefinitions();
}

// Needs only a new arrangement, not a load, so the texts in the cells survive.
void DataFace::SetAutoSize(bool v) {
  mAutoSize = v;
  Changed("AutoSize");
  ResizeHandling();
}

// This is the table that records are written to and checked in. The other table name only selects
// the definitions in the configuration, and the two may differ.
void DataFace::SetTableNameActual(const QString& v) {
  mTableNameActual = v;
  Changed("TableNameActual");
}

void DataFace::SetConnectionString(const QString& v) {
  mConnectionString = v;
  Changed("ConnectionString");
}

// Looked at when a cell is entered, so an editor that is already open stays usable until it is
// left.
void DataFace::SetReadOnly(bool v) {
  mReadOnly = v;
  Changed("ReadOnly");
}

// Takes over the host's connection and judges by its state afterwards whether data can be read.
// The kept copy and mHasConnection let ApplyAppearance put it in place again on each load, which
// also picks up a connection the host has opened or closed meanwhile.
void DataFace::SetConnection(const ado::Connection& c) {
  mConnection = c;
  mHasConnection = true;
  Changed("Connection");
  mDataDb.Connection = c;
  mDataDb.OpenDataBase(QString(), true, false);
  mDataOpen = mDataDb.Connection.State() == ado::adStateOpen;
}

void DataFace::SetTextCount(int) { ReadOnlyRefused(); }
void DataFace::SetAppPath(const QString&) { ReadOnlyRefused(); }
void DataFace::SetExeName(const QString&) { ReadOnlyRefused(); }

// A value equal to its default is removed from the bag, and an invalid default means the value is
// written each time. The defaults must match those in ReadProperties: a RowCount of 5 is left out
// here and comes back as 5 only because both sides agree.
void DataFace::WriteProperties(QVariantMap& bag) const {
  auto put = [&](const char* name, const QVariant& v, const QVariant& def) {
    if (def.isValid() && v == def) bag.remove(QLatin1String(name));
    else bag.insert(QLatin1String(name), v);
  };
  put("TableName", mTableName, QString());
  put("RowCount", mRowCount, 5);
  put("ColCount", mColCount, 5);
  put("TextWidth", mTextWidth, 1500);
  put("CaptionWidth", mCaptionWidth, 800);
  put("ColRange", mColRange, 100);
  put("RowRange", mRowRange, 100);
  put("OrderType", mOrderType, 1);
  put("ShowType", mShowType, 2);
  put("Active", mActive, false);
  put("AutoSize", mAutoSize, false);
  put("ObjectName", mObjectName, QString());
  put("TableNameActual", mTableNameActual, QString());
  put("ConnectionString", mConnectionString, QString());
  put("Appearance", mAppearance, 1);
  put("TextAppearance", mTextAppearance, 1);
  put("ReadOnly", mReadOnly, false);
  put("BackColor", mBackColor, QVariant());
  put("TextBackColor", mTextBackColor, QVariant());
  put("TextFont", mTextFont, QVariant());
  put("CaptionFont", mCaptionFont, QVariant());
  put("TextForeColor", mTextForeColor, QVariant());
  put("CaptionForeColor", mCaptionForeColor, QVariant());
  put("CaptionAlignment", mCaptionAlignment, 0);
  // An empty path equals its default and is left out, while any other path meets an invalid
  // default and is therefore written.
  put("AppPath", AppPath(), AppPath().isEmpty() ? QVariant(QString()) : QVariant());
  put("DataPath", mDataPath, dataface::DefaultDataPath());
  put("ExeName", ExeName(), QVariant());
  put("CaptionExpand", mCaptionExpand, QString());
}

void DataFace::ReadProperties(const QVariantMap& bag) {
  auto get = [&](const char* name, const QVariant& def) { return bag.value(QLatin1String(name), def); };
  // LoadFieldDefinitions returns at once while this is set. The single load at the end then sees
  // all properties together, not a mixture of old and new ones.
  mLoading = true;
  mTableName = get("TableName", QString()).toString();
  mRowCount = get("RowCount", 5).toInt();
  mColCount = get("ColCount", 5).toInt();
  mTextWidth = get("TextWidth", 1500).toInt();
  mCaptionWidth = get("CaptionWidth", 800).toInt();
  mColRange = get("ColRange", 100).toInt();
  mRowRange = get("RowRange", 100).toInt();
  mOrderType = get("OrderType", 1).toInt();
  mShowType = get("ShowType", 2).toInt();
  mActive = get("Active", false).toBool();
  mAutoSize = get("AutoSize", false).toBool();
  mObjectName = get("ObjectName", QString()).toString();
  mTableNameActual = get("TableNameActual", QString()).toString();
  mConnectionString = get("ConnectionString", QString()).toString();
  mAppearance = get("Appearance", 1).toInt();
  mTextAppearance = get("TextAppearance", 1).toInt();
  mReadOnly = get("ReadOnly", false).toBool();
  // Colours and fonts missing from the bag are taken from the widgets as they look now, so after
  // an earlier ApplyAppearance they keep what was last applied.
  mBackColor = get("BackColor", mPicture2->palette().color(QPalette::Window)).value<QColor>();
  mTextBackColor = get("TextBackColor", mText1[0]->palette().color(QPalette::Base)).value<QColor>();
  mTextFont = get("TextFont", mText1[0]->font()).value<QFont>();
  mCaptionFont = get("CaptionFont", mLabel1[0]->font()).value<QFont>();
  mTextForeColor = get("TextForeColor", mText1[0]->palette().color(QPalette::Text)).value<QColor>();
  mCaptionForeColor = get("CaptionForeColor", mLabel1[0]->palette().color(QPalette::WindowText)).value<QColor>();
  mCaptionAlignment = get("CaptionAlignment", 0).toInt();
  mDataPath = get("DataPath", dataface::DefaultDataPath()).toString();
  mCaptionExpand = get("CaptionExpand", QString()).toString();
  mLoading = false;
  LoadFieldDefinitions();
}

// Asks where the configuration database lies. A file picked by the user is taken as it is and the
// method ends there; after a no or a cancelled dialog the default path stays and is created if no
// file exists.
void DataFace::InitProperties() {
  mDataPath = dataface::DefaultDataPath();
  const int answer = vb::MsgBox(QStringLiteral("DataFace信息文件在") + mDataPath + QStringLiteral(",更改路径吗？"),
                                vb::vbYesNo, QStringLiteral("选择"));
  if (answer == vb::vbYes) {
    const QString chosen =
        myVBDialog()
            .OpenDialog(QString(), QString(), QStringLiteral("DataFace信息文件(*.ini)|*.ini|所有文件(*.*)|*.*"),
                        QStringLiteral("请选择打开文件的位置"), 1, QString(), QString())
            .trimmed();
    if (!chosen.isEmpty()) {
      mDataPath = chosen;
      return;
    }
  }
  if (QFile::exists(mDataPath)) return;
  dataface::CreateConfigDatabase(mDataPath);
}

// ---------------------------------------------------------------------------
// Loading and layout

void DataFace::LoadFieldDefinitions() {
  // Opens the configuration and applies the looks even when inactive, then loads definitions only
  // if active. ShowType 1 and 2 use the separate cells, anything else reaching the other branch
  // uses the grid. A missing name, a configuration that does not open or an empty definition set
  // all end with the control switched off.
  if (mLoading) return;
  mConfigOpen = mConfigDb.OpenDataBaseAccess(mDataPath, dataface::ConfigPassword(), false);
  ApplyAppearance();
  if (mActive) {
    if (mObjectName.isEmpty() || mTableName.isEmpty() || !mConfigOpen) {
      mTextCount = 0;
      // This setter runs the whole method once more with mActive false, which passes over the
      // definitions and lets ResizeHandling hide everything. The return is needed because that
      // inner run has already finished the work.
      SetActive(false);
      return;
    }
    // Separate cells are capped at the kCells widgets made by the constructor. The grid passes 0
    // as its limit, since its rows do not come from that pool.
    mTextCount = dataface::LoadDefinitions(mConfigDb, mObjectName, mTableName, mDefs,
                                           mShowType == 0 ? 0 : kCells);
    if (mTextCount < 1) {
      mTextCount = 0;
      SetActive(false);
      return;
    }
    if (mShowType == 1 || mShowType == 2) {
      // Has to come before the captions are set, because it empties every label and cell.
      LayoutCells();
      for (int i = 0; i < mTextCount; ++i) {
        mLabel1[size_t(i)]->setText(mDefs[i].Caption + mCaptionExpand);
        mLabel1[size_t(i)]->setToolTip(mDefs[i].Caption);
      }
    } else {
      mGrid->Clear();
      // Order type 1 lists the fields downwards with captions in column 0; otherwise they run
      // across with captions in row 0. The third field, index 2, thus has its text at row 3,
      // column 1, or at row 1, column 3. CellText and SetCellText rely on the same places.
      if (mOrderType == 1) {
        mGrid->SetRows(mTextCount + 1);
        mGrid->SetCols(2);
        for (int i = 1; i <= mTextCount; ++i) mGrid->SetTextMatrix(i, 0, mDefs[i - 1].Caption + mCaptionExpand);
      } else {
        mGrid->SetCols(mTextCount + 1);
        mGrid->SetRows(2);
        for (int i = 1; i <= mTextCount; ++i) mGrid->SetTextMatrix(0, i, mDefs[i - 1].Caption + mCaptionExpand);
      }
    }
  }
  FormatGridColumns();
  ResizeHandling();
}

void DataFace::ApplyAppearance() {
  if (mHasConnection) {
    mDataDb.Connection = mConnection;
    mDataOpen = mConnection.State() == ado::adStateOpen;
  }
  mPicture1->setFrameShape(mAppearance == 1 ? QFrame::Panel : QFrame::NoFrame);
  mPicture1->setFrameShadow(QFrame::Sunken);
  for (QWidget* w : {static_cast<QWidget*>(mPicture1), mPicture2}) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, mBackColor);
    w->setPalette(p);
    w->setAutoFillBackground(true);
  }
  const Qt::Alignment align = mCaptionAlignment == 1   ? Qt::AlignRight
                              : mCaptionAlignment == 2 ? Qt::AlignHCenter
                                                       : Qt::AlignLeft;
  // An invalid colour leaves that part of the palette alone. The labels use this for their
  // background, so they stay transparent over the panel.
  auto colour = [](QWidget* w, QPalette::ColorRole back, const QColor& b, QPalette::ColorRole fore,
                   const QColor& f) {
    QPalette p = w->palette();
    if (b.isValid()) p.setColor(back, b);
    if (f.isValid()) p.setColor(fore, f);
    w->setPalette(p);
  };
  // Styles the whole pool, not just the cells in use, so a later layout with more fields finds
  // them ready.
  for (int i = 0; i < kCells; ++i) {
    QLineEdit* t = mText1[size_t(i)];
    t->setFrame(mTextAppearance == 1);
    t->setFont(mTextFont);
    colour(t, QPalette::Base, mTextBackColor, QPalette::Text, mTextForeColor);
    QLabel* l = mLabel1[size_t(i)];
    l->setFont(mCaptionFont);
    l->adjustSize();
    colour(l, QPalette::Window, QColor(), QPalette::WindowText, mCaptionForeColor);
    l->setAlignment(align | Qt::AlignVCenter);
  }
  mGrid->setFont(mTextFont);
  for (QWidget* e : mEditors) {
    e->setFont(mTextFont);
    colour(e, QPalette::Base, mTextBackColor, QPalette::Text, mTextForeColor);
  }
}

// Measures the first caption and cell, hands everything over in twips and applies the places that
// come back. A result without cells leaves the old geometry as it was.
void DataFace::LayoutCells() {
  dataface::LayoutInput in;
  in.count = mTextCount;
  in.rowCount = mRowCount;
  in.colCount = mColCount;
  in.textWidth = mTextWidth;
  in.captionWidth = mCaptionWidth;
  in.rowRange = mRowRange;
  in.colRange = mColRange;
  in.captionHeight = TwY(mLabel1[0]->sizeHint().height());
  in.textHeight = TwY(mText1[0]->height());
  in.showType = mShowType;
  in.orderType = mOrderType;
  const dataface::LayoutResult out = dataface::LayoutCells(in);
  // The layout may settle on other counts than those asked for. They are written back, so RowCount
  // and ColCount then tell, and WriteProperties saves, what was really laid out.
  mRowCount = out.rowCount;
  mColCount = out.colCount;
  if (out.sized) {
    mPanelSize = QSize(out.panelWidth, out.panelHeight);
    mPicture2->resize(Px(out.panelWidth), PxY(out.panelHeight));
  }
  // Needs the panel's new size, which it measures to decide on the bars, so it follows the resize
  // above.
  SetScrollBars();
  for (int i = 0; i < kCells; ++i) {
    const bool shown = i < mTextCount;
    mText1[size_t(i)]->setVisible(shown);
    mLabel1[size_t(i)]->setVisible(shown);
    // The text is emptied at the same time, so the choice has to go as well; otherwise
    // ResolveCellValues could bring the old entry back into the empty cell.
    mLists[size_t(i)].ChosenIndex = -1;
    mLabel1[size_t(i)]->clear();
    mText1[size_t(i)]->clear();
  }
  if (out.cells.isEmpty()) return;
  mCellPlaces = out.cells;
  mCaptionPlaces = out.captions;
  for (int i = 0; i < mTextCount; ++i) {
    QLabel* l = mLabel1[size_t(i)];
    l->setGeometry(Px(out.captions[i].x()), PxY(out.captions[i].y()), Px(mCaptionWidth), l->height());
    QLineEdit* t = mText1[size_t(i)];
    t->setGeometry(Px(out.cells[i].x()), PxY(out.cells[i].y()), Px(mTextWidth), t->height());
  }
}

// Puts both bars back to the start before measuring, so the panel is not left scrolled to a place
// outside the new range. A negative height or width in the result means that the bar keeps its
// size.
void DataFace::SetScrollBars() {
  mHScroll1->setValue(0);
  mVScroll1->setValue(0);
  const dataface::ScrollBars b =
      dataface::SetScrollBars(Tw(mPicture1->width()), TwY(mPicture1->height()), Tw(mPicture2->width()),
                              TwY(mPicture2->height()), mAppearance);
  mVScroll1->setVisible(b.vertical);
  mHScroll1->setVisible(b.horizontal);
  mPicture3->setVisible(b.corner);
  mVScroll1->setMaximum(b.verticalMax);
  mHScroll1->setMaximum(b.horizontalMax);
  if (b.verticalHeight >= 0) mVScroll1->resize(mVScroll1->width(), PxY(b.verticalHeight));
  if (b.horizontalWidth >= 0) mHScroll1->resize(Px(b.horizontalWidth), mHScroll1->height());
}

void DataFace::FormatGridColumns() {
  // The caption alignment 0, 1, 2 for left, right and centre becomes the grid's 1, 7 and 4, each
  // centred vertically.
  const int align = mCaptionAlignment == 0 ? 1 : mCaptionAlignment == 1 ? 7 : 4;
  if (mOrderType == 1) {
    if (mGrid->Cols() >= 2) {
      mGrid->SetColWidth(0, mCaptionWidth);
      mGrid->SetColWidth(1, mTextWidth);
      mGrid->SetColAlignment(0, align);
    }
  } else {
    // When fields run across, column 0 is just a narrow margin. Caption and text share each
    // further column, so all of these take the caption width and the text width has no effect.
    mGrid->SetColWidth(0, 400);
    for (int c = 1; c < mGrid->Cols(); ++c) {
      mGrid->SetColWidth(c, mCaptionWidth);
      mGrid->SetColAlignment(c, align);
    }
  }
}

void DataFace::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  ResizeHandling();
}

// Decides what is visible and how large it is, after each load and each change of size. The Resize
// signal goes out first, before anything is arranged. Inactive means that grid, panel and editors
// are all hidden.
void DataFace::ResizeHandling() {
  Q_EMIT Resize();
  if (!mActive) {
    mGrid->hide();
    mPicture1->hide();
    for (QWidget* e : mEditors) e->hide();
    return;
  }
  // An idle editor is put away by lowering it in its parent's stack, not by hiding it. LeaveEditor
  // does the same, and opening an editor raises it again.
  for (QWidget* e : mEditors) {
    e->show();
    e->lower();
  }
  const bool grid = mShowType == 0;
  const int a = mAppearance == 1 ? 0 : 30;
  if (mAutoSize && !grid) {
    mPicture1->move(0, 0);
    // Resizing from here can bring on resizeEvent and so this method again. That inner run asks
    // for the same size, for which Qt sends no further event, so it ends there.
    resize(mPicture2->width() + Px(10), mPicture2->height() + PxY(10));
    mPicture1->resize(size());
    SetScrollBars();
  } else if (mAutoSize && grid) {
    mGrid->move(0, 0);
    if (mOrderType == 1) {
      int h = 0;
      for (int r = 0; r < mGrid->Rows(); ++r) h += mGrid->RowHeight(r);
      resize(Px(mCaptionWidth + mTextWidth + 400), PxY(h + 400));
    } else {
      int w = 0;
      for (int c = 0; c < mGrid->Cols(); ++c) w += mGrid->ColWidth(c);
      resize(Px(w + 400), PxY(1000));
    }
    mGrid->resize(size());
  } else if (grid) {
    mGrid->setGeometry(rect());
  } else {
    mPicture1->setGeometry(rect());
    const int w = Tw(mPicture1->width()), h = TwY(mPicture1->height());
    // Keeps a strip of 300 twips for each bar, shifted by 30 more when there is no frame. A
    // control 6000 twips wide has its vertical bar at 5700 with a frame and at 5730 without. Below
    // 300 twips the bars keep their last place, as the position would turn negative.
    if (w - 300 > 0) {
      mVScroll1->move(Px(w - 300 + a), 0);
      mPicture3->move(Px(w - 300 + a), mPicture3->y());
      mHScroll1->resize(Px(w - 300 + a), mHScroll1->height());
    }
    mVScroll1->move(mVScroll1->x(), 0);
    if (h - 300 > 0) {
      mHScroll1->move(0, PxY(h - 300 + a));
      mPicture3->move(mPicture3->x(), PxY(h - 300 + a));
      mVScroll1->resize(mVScroll1->width(), PxY(h - 300 + a));
    }
    mHScroll1->move(0, mHScroll1->y());
    SetScrollBars();
  }
  mGrid->setVisible(grid);
  mPicture1->setVisible(!grid);
}

// ---------------------------------------------------------------------------
// Cells and editors

QString DataFace::CellText(int i) const {
  // A negative index, as the searches give for an unknown name, reads as empty. The upper end is
  // checked here only for separate cells; for the grid the caller has to stay below mTextCount.
  if (i < 0) return {};
  if (mShowType == 0)
    return mOrderType == 1 ? mGrid->TextMatrix(i + 1, 1) : mGrid->TextMatrix(1, i + 1);
  return i < kCells ? mText1[size_t(i)]->text() : QString();
}

void DataFace::SetCellText(int i, const QString& text) {
  if (mShowType == 0) {
    if (mOrderType == 1) mGrid->SetTextMatrix(i + 1, 1, text);
    else mGrid->SetTextMatrix(1, i + 1, text);
  } else if (i >= 0 && i < kCells) {
    mText1[size_t(i)]->setText(text);
  }
}

QWidget* DataFace::EditorOf(int cell) const { return mEditors[size_t(dataface::EditorFor(mDefs[cell]))]; }

// Finds the kind from the widget's position in mEditors. A combo's inner line edit is not in there
// and would count as TextText, which is why eventFilter first turns it into its combo.
Editor DataFace::KindOf(QObject* editor) const {
  for (int k = 0; k < 8; ++k)
    if (mEditors[size_t(k)] == editor) return Editor(k);
  return Editor::TextText;
}

// An editable combo takes any text, a fixed one only an entry of its list. A text not in the list
// leaves the selection alone, which right after FillList means that nothing is selected.
void DataFace::SetEditorText(QWidget* editor, const QString& text) {
  if (auto* c = qobject_cast<QComboBox*>(editor)) {
    if (c->isEditable()) c->setEditText(text);
    else {
      const int i = c->findText(text);
      if (i >= 0) c->setCurrentIndex(i);
    }
  } else if (auto* e = qobject_cast<QLineEdit*>(editor)) {
    e->setText(text);
  }
}

QString DataFace::EditorText(QWidget* editor) const {
  if (auto* c = qobject_cast<QComboBox*>(editor)) return c->currentText();
  if (auto* e = qobject_cast<QLineEdit*>(editor)) return e->text();
  return {};
}

// Reads the display texts and the stored values of a field as two lists matched by position. Both
// are emptied first, so a false result leaves them empty. Table and column names cannot be bound
// as parameters, so they must be found in the database before they enter the statement; values in
// the filter are bound.
bool DataFace::ReadValueTable(const dataface::FieldDefinition& def, bool withFilter, QStringList* items,
                              QStringList* returns) {
  items->clear();
  returns->clear();
  // Table and columns from the configuration, checked against the database.
  const QStringList tables = mDataDb.GetTablesName(true, true, false);
  if (!tables.contains(def.ValueTable, Qt::CaseInsensitive)) return false;
  ado::Recordset probe;
  if (!mDataDb.Query(QStringLiteral("select * from ") + Bracketed(def.ValueTable) + QStringLiteral(" where 1=0"),
                     QVariantList(), probe, false))
    return false;
  const QStringList columns = listfill::FieldNames(probe);
  const bool hasReturn = !def.ReturnField.isEmpty() && def.ReturnField != QStringLiteral("无");
  if (!columns.contains(def.ValueField, Qt::CaseInsensitive)) return false;
  if (hasReturn && !columns.contains(def.ReturnField, Qt::CaseInsensitive)) return false;
  QString where;
  QVariantList params;
  const QString filter = withFilter && def.Filter != QStringLiteral("无") ? def.Filter : QString();
  if (!Blank(filter) && !controls::BoundCondition(filter, columns, &where, &params, nullptr)) return false;
  // Distinct applies to the pair of columns, so one display text with the stored values 1 and 2
  // gives two entries. This is why a choice is kept as an index and not as text.
  QString sql = QStringLiteral("select distinct ") + Bracketed(def.ValueField) +
                (hasReturn ? u',' + Bracketed(def.ReturnField) : QString()) + QStringLiteral(" from ") +
                Bracketed(def.ValueTable) + (where.isEmpty() ? QString() : QStringLiteral(" where ") + where);
  ado::Recordset rs;
  if (!mDataDb.Query(sql, params, rs, false) || rs.IsNothing()) return false;
  for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
    const QVariant v = rs.Fields(0).Value();
    // A row without display text is skipped before either list grows, so entry 3 of one list still
    // belongs to entry 3 of the other.
    if (v.isNull()) continue;
    *items << v.toString();
    if (hasReturn) *returns << rs.Fields(1).Value().toString();
  }
  return true;
}

// Fills a combo for one cell and remembers the return values next to it. Lists of 系统值表 come from
// the configuration database, others from the host's data, and only if that is open.
void DataFace::FillList(int cell, QComboBox* combo, bool withFilter) {
  const dataface::FieldDefinition& def = mDefs[cell];
  QStringList items;
  // The earlier state is restored at the end instead of plain false, so a caller that was already
  // quiet stays quiet.
  const bool quiet = mQuietEditorText;
  mQuietEditorText = true;  // filling the list is no change of the cell
  if (combo) combo->clear();
  if (def.ValueTable == QStringLiteral("系统值表")) {
    ado::Recordset rs;
    if (mConfigDb.Query(QStringLiteral("select distinct 字段值 from 系统值表 where 工程名=? and 表名=? and 字段名=?"),
                        QVariantList{mObjectName, mTableName, def.Caption}, rs, true)) {
      listfill::FirstColumn(rs, false, &items);
    }
  } else if (mDataOpen) {
    QStringList returns;
    ReadValueTable(def, withFilter, &items, &returns);
    if (cell < kCells) mLists[size_t(cell)].ReturnValues = returns;
  }
  if (combo) {
    combo->addItems(items);
    // Adding entries may select the first one by itself. Nothing may look chosen until the caller
    // selects what the cell really holds.
    combo->setCurrentIndex(-1);
  }
  mQuietEditorText = quiet;
}

void DataFace::Text1_GotFocus(int Index) {
  // Handlers of TextGotFocus may move the focus about; while the signal is being raised, such
  // entries are ignored so that the method does not run inside itself.
  if (mRaisingGotFocus) return;
  // As long as a text stands refused, entering any cell sends the user back to the editor that
  // holds it.
  if (mRefused && !mQuietFocus) {
    mRefused->setFocus();
    return;
  }
  if (!mQuietFocus) ScrollCellIntoView(Index);
  if (Index < 0 || Index >= mTextCount || Index >= kCells) return;
  mLostFocusRaised = false;
  mCurrentCell = Index;
  QLineEdit* cell = mText1[size_t(Index)];
  const dataface::FieldDefinition& def = mDefs[Index];
  // No editor opens and no signal is raised for a cell that may not be changed. Its text is
  // selected, so it can still be seen as current and copied.
  if ((mReadOnly || def.Locked) && !mQuietFocus) {
    cell->setFocus();
    cell->setSelection(0, int(cell->text().size()));
    return;
  }
  // Restores the normal background, which also takes away the red that HaveEmpty gave a required
  // cell.
  if (!mQuietFocus) {
    QPalette p = cell->palette();
    p.setColor(QPalette::Base, mTextBackColor);
    cell->setPalette(p);
  }
  QWidget* editor = EditorOf(Index);
  const Editor kind = KindOf(editor);
  if (auto* combo = qobject_cast<QComboBox*>(editor)) {
    FillList(Index, combo, true);
    if (!mQuietFocus) {
      // Inside the panel the editor scrolls along with its cell. Qt hides a widget when its parent
      // is set, so it has to be shown again afterwards.
      combo->setParent(mPicture2);
      combo->setGeometry(cell->x(), cell->y(), cell->width(), combo->height());
      combo->show();
    }
    // A system list is matched by text, since no choice is stored for it. Other lists are matched
    // by index, because equal display texts can stand for different stored values. An index beyond
    // the refilled list is ignored, leaving nothing selected.
    if (def.ValueTable == QStringLiteral("系统值表")) SetEditorText(combo, cell->text());
    else if (mLists[size_t(Index)].ChosenIndex < combo->count())
      combo->setCurrentIndex(mLists[size_t(Index)].ChosenIndex);
    if (!mQuietFocus) {
      combo->raise();
      combo->setFocus();
    }
  } else if (!mQuietFocus) {
    editor->setParent(mPicture2);
    editor->setGeometry(cell->geometry());
    editor->show();
    editor->raise();
    const bool steps = kind == Editor::TextDate || kind == Editor::TextQS;
    if (!steps || !Blank(cell->text())) SetEditorText(editor, cell->text());
    editor->setFocus();
    // Offscreen and unshown windows get no focus event: run the entry here.
    if (!editor->hasFocus()) EditorGotFocus(editor);
  }
  if (mQuietFocus) return;
  mRaisingGotFocus = true;
  qint16 index = qint16(Index);
  qint32 left = Tw(cell->x() + mPicture2->x()), top = TwY(cell->y() + mPicture2->y()),
         width = Tw(cell->width()), height = TwY(cell->height());
  Q_EMIT TextGotFocus(index, left, top, width, height);
  mRaisingGotFocus = false;
}

// The grid's counterpart of Text1_GotFocus. The cell is the next one after Enter, the one under
// the mouse after a click, and otherwise the current one. With five fields, Enter in cell 4 leads
// to cell 0. A click on the heading gives -1, which stays in mCurrentCell and makes EditorChanged
// ignore changes until a cell is entered.
void DataFace::ShowFieldEditor(bool fromClick) {
  int cell = mCurrentCell;
  if (mKeyAdvance) cell = mCurrentCell >= mTextCount - 1 ? 0 : mCurrentCell + 1;
  else if (fromClick) cell = mOrderType == 1 ? mGrid->MouseRow() - 1 : mGrid->MouseCol() - 1;
  mCurrentCell = cell;
  if (cell < 0 || cell >= mTextCount) return;
  if (mOrderType == 1) {
    mGrid->SetRow(cell + 1);
    mGrid->SetCol(1);
  } else {
    mGrid->SetRow(1);
    mGrid->SetCol(cell + 1);
  }
  const dataface::FieldDefinition& def = mDefs[cell];
  // A locked cell raises no signal. In a read-only control the other cells still do, although the
  // next check keeps their editor from opening.
  if (!def.Locked) {
    qint16 index = qint16(mCurrentCell);
    qint32 l = mGrid->CellLeft(), t = mGrid->CellTop(), w = mGrid->CellWidth(), h = mGrid->CellHeight();
    Q_EMIT TextGotFocus(index, l, t, w, h);
    mCurrentCell = index;
  }
  if (mReadOnly || def.Locked) return;
  // The grid wants its colours with red in the lowest byte, so pure red is 0x0000FF, the mark
  // HaveEmpty sets. Writing the normal colour here removes that mark.
  mGrid->SetCellBackColor(mTextBackColor.red() | (mTextBackColor.green() << 8) | (mTextBackColor.blue() << 16));
  QWidget* editor = EditorOf(cell);
  const Editor kind = KindOf(editor);
  const int left = Px(mGrid->CellLeft()) + mGrid->x(), top = PxY(mGrid->CellTop()) + mGrid->y();
  const int width = Px(mGrid->CellWidth() - 30);
  // An editor serves both display modes and may still sit in the panel. The grid's cell places are
  // relative to the grid, so they are shifted by the grid's own position within the control.
  editor->setParent(this);
  QString text = CellText(cell);
  if (auto* combo = qobject_cast<QComboBox*>(editor)) {
    FillList(cell, combo, false);
    combo->setGeometry(left, top, width, combo->height());
    SetEditorText(combo, text);
  } else {
    const int h = mGrid->CellHeight() - (kind == Editor::TextText && mOrderType == 1 ? 50 : 0);
    editor->setGeometry(left, top, width, PxY(h));
    // Putting this text into the editor raises its change signal, and EditorChanged copies it to
    // the cell. Merely opening an empty date cell in the grid therefore fills in today's date.
    if (Blank(text) && kind == Editor::TextDate) text = dataface::DateText(QDate::currentDate());
    if (Blank(text) && kind == Editor::TextQS) text = QStringLiteral("国-国-国-国");
    SetEditorText(editor, text);
  }
  editor->show();
  editor->raise();
  editor->setFocus();
}

// Scrolls as little as needed to bring a cell and its caption into view, leaving 100 twips of
// margin. The strip of a visible bar, 300 twips, counts as covered.
void DataFace::ScrollCellIntoView(int i) {
  if (i < 0 || i >= mTextCount || i >= kCells || mShowType == 0) return;
  const int a = mHScroll1->isVisibleTo(this) ? 300 : 0, b = mVScroll1->isVisibleTo(this) ? 300 : 0;
  const QLineEdit* cell = mText1[size_t(i)];
  const QLabel* caption = mLabel1[size_t(i)];
  const int viewH = TwY(mPicture1->height()), viewW = Tw(mPicture1->width());
  const int cellTop = TwY(cell->y()), cellH = TwY(cell->height()), cellLeft = Tw(cell->x());
  const int capTop = TwY(caption->y()), capLeft = Tw(caption->x());
  auto set = [](QScrollBar* bar, double v) {
    bar->setValue(std::clamp(dataface::RoundEven(v), bar->minimum(), bar->maximum()));
  };
  // With a view 3000 twips high and a cell from 4000 to 4300, the bar goes to (4300 - 3000 + 100)
  // / 20 = 70. That lifts the panel by 1400 and puts the cell's lower edge at 2900.
  if (cellTop + cellH + a + TwY(mPicture2->y()) > viewH) set(mVScroll1, (cellTop + cellH + a - viewH + 100) / 20.0);
  // The panel's position is read anew, since the step before may have moved it. Being the later
  // vertical check, it wins when the view is too low for both edges: the caption is then the part
  // that shows.
  if (-TwY(mPicture2->y()) > capTop) set(mVScroll1, (capTop - 100) / 20.0);
  if (-Tw(mPicture2->x()) > capLeft) set(mHScroll1, (capLeft - 100) / 20.0);
  if (cellLeft + mTextWidth + b + Tw(mPicture2->x()) > viewW)
    set(mHScroll1, (cellLeft + mTextWidth + b - viewW + 100) / 20.0);
}

// Each edit reaches the cell here at once, so leaving an editor has nothing left to save. Changes
// made while mQuietEditorText is set are the control's own and must not touch the cell.
void DataFace::EditorChanged(QWidget* editor) {
  if (mQuietEditorText || mCurrentCell < 0 || mCurrentCell >= mTextCount) return;
  SetCellText(mCurrentCell, EditorText(editor));
  const dataface::FieldDefinition& def = mDefs[mCurrentCell];
  if (auto* combo = qobject_cast<QComboBox*>(editor)) {
    // Only a real value table has stored values to point at, so only there is the chosen index
    // kept. The tool tip of a fixed combo then shows the stored value, while the cell shows the
    // display text.
    const bool own = !NoList(def.ValueTable) && mCurrentCell < kCells;
    if (own) mLists[size_t(mCurrentCell)].ChosenIndex = combo->currentIndex();
    if (!combo->isEditable()) {
      QString tip = combo->currentText();
      if (own) {
        const dataface::CellList& list = mLists[size_t(mCurrentCell)];
        tip = list.ChosenIndex < 0 ? QString() : list.ReturnValues.value(list.ChosenIndex);
      }
      combo->setToolTip(tip);
    }
  }
  if (!mQuietFocus) {
    qint16 index = qint16(mCurrentCell);
    Q_EMIT TextChange(index);
    mCurrentCell = index;
  }
}

// Brings a date or ownership text into its full form and selects the part being edited. The text
// is set only if it differs, which saves a needless change signal, and the selection comes last
// because setting text would undo it.
void DataFace::EntryStep(QWidget* editor) {
  auto* e = qobject_cast<QLineEdit*>(editor);
  if (!e) return;
  const Editor kind = KindOf(editor);
  dataface::Stepped s;
  if (kind == Editor::TextQS) s = dataface::OwnershipEntry(e->text(), mOwnershipPart);
  else if (kind == Editor::TextDate) s = dataface::DateEntry(e->text(), mDatePart, QDate::currentDate());
  else return;
  if (s.text != e->text()) e->setText(s.text);
  e->setSelection(s.selStart, s.selLength);
}

// Left and right move between the parts, three in a date and four in an ownership text; up and
// down change the selected part. The reference makes the move last beyond this call. EntryStep
// then selects the part again.
void DataFace::ArrowStep(QWidget* editor, int keyCode) {
  auto* e = qobject_cast<QLineEdit*>(editor);
  const Editor kind = KindOf(editor);
  const bool qs = kind == Editor::TextQS;
  int& part = qs ? mOwnershipPart : mDatePart;
  const int parts = qs ? 4 : 3;
  if (keyCode == 39 || keyCode == 37) {
    part = dataface::NextPart(part, parts, keyCode == 39);
  } else if (keyCode == 38 || keyCode == 40) {
    const dataface::Stepped s = qs ? dataface::OwnershipStep(e->text(), part, keyCode == 38)
                                   : dataface::DateStep(e->text(), part, keyCode == 38, QDate::currentDate());
    if (s.text != e->text()) e->setText(s.text);
  } else {
    return;
  }
  EntryStep(editor);
}

void DataFace::EditorGotFocus(QWidget* editor) {
  // These two editors select a single part, since they are changed part by part. All others select
  // the whole text, so that typing replaces it.
  const Editor kind = KindOf(editor);
  if (kind == Editor::TextQS || kind == Editor::TextDate) return EntryStep(editor);
  if (auto* e = qobject_cast<QLineEdit*>(editor)) e->selectAll();
  if (auto* c = qobject_cast<QComboBox*>(editor); c && c->isEditable()) c->lineEdit()->selectAll();
}

// Ends the editing of a cell and returns false only if the text was refused. Enter and Tab call it
// before they move the focus, and the loss of focus that follows calls it again; mLostFocusRaised
// makes the second call do nothing, so TextLostFocus is raised once for each visit.
bool DataFace::LeaveEditor(QWidget* editor, bool mayRefuse) {
  if (mLostFocusRaised) return true;
  mRefused = nullptr;
  mLostFocusRaised = true;
  qint16 index = qint16(mCurrentCell);
  Q_EMIT TextLostFocus(index);
  mCurrentCell = index;
  const Editor kind = KindOf(editor);
  const QString text = EditorText(editor);
  // Only a filled e-mail or identity card text can be refused. An empty one passes, and whether
  // the field must be filled is a matter for HaveEmpty.
  if (mayRefuse && !mQuietFocus && !text.isEmpty() &&
      ((kind == Editor::TextEmail && !dataface::IsEmail(text)) ||
       (kind == Editor::TextSFZ && !dataface::IsIdentityCard(text)))) {
    // The refused text stays in front, in the editor, for the user to mend
    // (each later leaving checks it again); a focus change under way (a
    // click elsewhere) is overruled after it.
    mLostFocusRaised = false;
    mRefused = editor;
    editor->raise();
    editor->setFocus();
    QTimer::singleShot(0, editor, [editor] { editor->setFocus(); });
    return false;
  }
  editor->lower();
  // The editor is emptied for its next cell. Without the quiet flag, EditorChanged would take this
  // for an edit and empty the cell that was just filled.
  mQuietEditorText = true;
  if (auto* c = qobject_cast<QComboBox*>(editor)) {
    if (c->isEditable()) c->setEditText(QString());
    c->setCurrentIndex(-1);
  } else {
    SetEditorText(editor, QString());
  }
  mQuietEditorText = false;
  return true;
}

void DataFace::EnterPressed(QWidget* editor) {
  // Makes sure that LeaveEditor really runs, even if an earlier leaving was already counted.
  mLostFocusRaised = false;
  // Enter moves on from every editor; the cell keeps what was typed.
  LeaveEditor(editor, false);
  if (mTextCount < 1) return;
  if (mShowType == 0) {
    // Tells ShowFieldEditor to take the following cell and keeps the grid's scroll handler from
    // pulling the focus away while it does.
    mKeyAdvance = true;
    ShowFieldEditor(false);
    mKeyAdvance = false;
  } else {
    // After the last cell Enter goes back to the first. Tab, handled in EditorKey, does not wrap.
    const int next = mCurrentCell >= mTextCount - 1 ? 0 : mCurrentCell + 1;
    mText1[size_t(next)]->setFocus();
    if (!mText1[size_t(next)]->hasFocus()) Text1_GotFocus(next);
  }
}

// Returns true when the key is used up and false when the editor widget should handle it. The
// order is Tab, then TextKeyDown with the arrow steps, then TextKeyPress with the filter for the
// kind of editor.
bool DataFace::EditorKey(QWidget* editor, QKeyEvent* e) {
  const Editor kind = KindOf(editor);
  if (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab) {
    // The editor stands in its cell's place of the tab order.
    if (mShowType == 0 || mTextCount < 1) return false;
    // Worked out before leaving, because LeaveEditor raises a signal and takes mCurrentCell back
    // from its argument.
    const int to = e->key() == Qt::Key_Tab ? mCurrentCell + 1 : mCurrentCell - 1;
    if (!LeaveEditor(editor)) return true;
    if (to >= 0 && to < mTextCount) {
      mText1[size_t(to)]->setFocus();
      if (!mText1[size_t(to)]->hasFocus()) Text1_GotFocus(to);
    }
    return true;
  }
  qint16 index = qint16(mCurrentCell);
  qint16 keyCode = qint16(KeyCodeOf(e)), shift = qint16(ShiftOf(e));
  Q_EMIT TextKeyDown(index, keyCode, shift);
  mCurrentCell = index;
  const bool steps = kind == Editor::TextQS || kind == Editor::TextDate;
  // Uses the code as it stands after TextKeyDown, like the test that follows it.
  if (steps) ArrowStep(editor, keyCode);
  if (keyCode == 0 && !steps) return true;
  const QString typed = e->text();
  if (!typed.isEmpty()) {
    qint16 keyAscii = qint16(typed.at(0).unicode());
    index = qint16(mCurrentCell);
    Q_EMIT TextKeyPress(index, keyAscii);
    mCurrentCell = index;
    const QString before = EditorText(editor);
    // The filter answers 0 to drop the character, 13 for Enter, or the character to type, which
    // may be a different one. It is given the text before the key acts, so it can judge the
    // character against what is already there.
    const int key = keyAscii == 0 ? 0 : dataface::FilterKey(kind, before, keyAscii);
    if (key == 13) {
      EnterPressed(editor);
      return true;
    }
    // Date and ownership editors take no typed characters at all; their text changes through the
    // arrow keys.
    if (steps || key == 0) return true;
    if (key != keyAscii || key != typed.at(0).unicode()) {
      // The rule changed the character (x to X): type that one instead.
      if (auto* le = qobject_cast<QLineEdit*>(editor)) le->insert(QString(QChar(key)));
      return true;
    }
    return false;
  }
  // Keys without text, such as the arrows, go on to ordinary editors to move the cursor. In the
  // stepping editors ArrowStep has handled them, and passing them on would undo the selection of
  // the part.
  return steps;
}

bool DataFace::eventFilter(QObject* watched, QEvent* event) {
  // Cells: focus enters a cell; keys typed there are dropped.
  for (int i = 0; i < mTextCount && i < kCells; ++i) {
    if (watched != mText1[size_t(i)]) continue;
    if (event->type() == QEvent::FocusIn && !mQuietFocus) Text1_GotFocus(i);
    if (event->type() == QEvent::KeyPress) {
      auto* k = static_cast<QKeyEvent*>(event);
      // Reached when a cell has the focus without an editor over it, as a locked one does. Enter
      // goes to the next cell and stops at the last.
      if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && i != mTextCount - 1) {
        mText1[size_t(i + 1)]->setFocus();
        if (!mText1[size_t(i + 1)]->hasFocus()) Text1_GotFocus(i + 1);
      }
      return k->key() != Qt::Key_Tab && k->key() != Qt::Key_Backtab;
    }
    return false;
  }
  QWidget* editor = nullptr;
  for (QWidget* e : mEditors) {
    auto* c = qobject_cast<QComboBox*>(e);
    if (watched == e || (c && watched == c->lineEdit())) editor = e;
  }
  if (!editor) return QWidget::eventFilter(watched, event);
  const Editor kind = KindOf(editor);
  switch (event->type()) {
    case QEvent::KeyPress:
      return EditorKey(editor, static_cast<QKeyEvent*>(event));
    case QEvent::KeyRelease: {
      auto* k = static_cast<QKeyEvent*>(event);
      qint16 index = qint16(mCurrentCell), code = qint16(KeyCodeOf(k)), shift = qint16(ShiftOf(k));
      Q_EMIT TextKeyUp(index, code, shift);
      mCurrentCell = index;
      return false;
    }
    case QEvent::FocusIn:
      // Focus events count only for the editor itself. Those of a combo's inner line edit are
      // passed by, or one entry would be handled twice.
      if (watched == editor) EditorGotFocus(editor);
      return false;
    case QEvent::FocusOut:
      // Opening a combo's drop-down list takes the focus away for a moment. Treating that as
      // leaving would empty the combo while the user is choosing.
      if (watched == editor && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
        LeaveEditor(editor);
      return false;
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
      // A click or drag puts the cursor anywhere in the text, so the current part is selected
      // again.
      if (kind == Editor::TextQS || kind == Editor::TextDate) EntryStep(editor);
      return false;
    default:
      return false;
  }
}

// ---------------------------------------------------------------------------
// Records

void DataFace::ResolveCellValues() {
  // Brings Text and Value of each definition up to date; writes, the repeat check and the reading
  // members all rest on it. Without a value table the value is the text. With the display texts 甲,
  // 乙 and the stored values 1, 2, a chosen index of 1 gives the value 2. An index of -1 assigns no
  // value here.
  if (!mActive) return;
  for (int i = 0; i < mTextCount; ++i) {
    dataface::FieldDefinition& def = mDefs[i];
    def.Text = CellText(i);
    if (NoList(def.ValueTable)) {
      def.Value = def.Text;
      continue;
    }
    if (i >= kCells) continue;
    dataface::CellList& list = mLists[size_t(i)];
    if (list.ReturnValues.isEmpty()) continue;
    // The list is read again and the chosen entry shown again, quietly.
    if (mDataOpen) {
      QStringList items, returns;
      if (ReadValueTable(def, true, &items, &returns)) {
        list.ReturnValues = returns;
        if (list.ChosenIndex >= 0 && list.ChosenIndex < items.size()) SetCellText(i, items[list.ChosenIndex]);
      }
    }
    if (list.ChosenIndex >= 0 && list.ChosenIndex < list.ReturnValues.size())
      def.Value = list.ReturnValues[list.ChosenIndex];
  }
}

// Marks every required cell that is empty or holds only blanks, not just the first, and returns
// whether there was one. The red stays until the cell is entered for editing. An inactive control
// reports false.
bool DataFace::HaveEmpty(bool Prompt) {
  if (!mActive) return false;
  bool empty = false;
  for (int i = 0; i < mTextCount; ++i) {
    if (mDefs[i].Required != QStringLiteral("是") || !Blank(CellText(i))) continue;
    empty = true;
    if (mShowType == 0) {
      mGrid->SetRow(mOrderType == 1 ? i + 1 : 1);
      mGrid->SetCol(mOrderType == 1 ? 1 : i + 1);
      mGrid->SetCellBackColor(0x0000FF);
    } else if (i < kCells) {
      QPalette p = mText1[size_t(i)]->palette();
      p.setColor(QPalette::Base, QColor(255, 0, 0));
      mText1[size_t(i)]->setPalette(p);
    }
  }
  if (empty && Prompt) Info(true, QStringLiteral("请填写完整必填字段！"));
  return empty;
}

void DataFace::ClearTexts() {
  if (!mActive) return;
  for (int i = 0; i < mTextCount; ++i) SetCellText(i, QString());
}

// Switching off and on loads the definitions and lays the cells out again, which empties them. It
// also turns on a control that was off, provided its definitions can be loaded.
void DataFace::Refresh() {
  SetActive(false);
  SetActive(true);
}

void DataFace::Info(bool prompt, const QString& text) const {
  if (prompt) vb::MsgBox(text, vb::vbInformation, QStringLiteral("提示"));
}

// Checks that the data table exists and returns its column names with their type words, matched by
// position. Every write starts here, so the names in a statement come from the table itself.
bool DataFace::Probe(bool prompt, QStringList* columns, QStringList* types) {
  columns->clear();
  types->clear();
  // The data table is the connection's own, never a text put together.
  const QStringList tables = mDataDb.GetTablesName(true, true, false);
  if (!tables.contains(mTableNameActual, Qt::CaseInsensitive)) {
    if (prompt) vb::MsgBox(QStringLiteral("数据表不存在：") + mTableNameActual, vb::vbCritical, QStringLiteral("错误信息"));
    return false;
  }
  ado::Recordset rs;
  // The condition is never true, so no rows are fetched, but the result still describes the
  // columns.
  if (!mDataDb.Query(QStringLiteral("select * from ") + Bracketed(mTableNameActual) + QStringLiteral(" where 1=0"),
                     QVariantList(), rs, prompt) ||
      rs.IsNothing())
    return false;
  for (int f = 0; f < rs.FieldCount(); ++f) {
    *columns << rs.Fields(f).Name();
    *types << mDataDb.ReturnDataType(rs.Fields(f).Type(), 2).toString();
  }
  return true;
}

// An empty condition counts as success and leaves the SQL empty. QueryUpdate and QueryDelete then
// act on every row of the table, so their callers must pass a condition to limit them. A condition
// that cannot be bound shows its error and stops the statement.
bool DataFace::BindCondition(const QString& condition, const QStringList& columns, QString* sql,
                             QVariantList* params) {
  sql->clear();
  params->clear();
  if (Blank(condition)) return true;
  QString error;
  if (controls::BoundCondition(condition, columns, sql, params, &error)) return true;
  vb::MsgBox(error, vb::vbCritical, QStringLiteral("错误信息"));
  return false;
}

bool DataFace::RunData(const QString& sql, const QVariantList& params, bool prompt) {
  // Noted before the statement runs, so after a failure it still tells what was tried.
  mLastSql = sql;
  mLastParams = params;
  return mDataDb.Query(sql, params, prompt);
}

namespace {

// The value of a cell for a column of the type word, as a write binds it:
// an empty number or date is NULL; a number or date that does not read as
// one fails the write.
bool WriteValue(const QString& typeWord, const QString& value, QVariant* out) {
  // Any other type word leaves the text untouched, blanks at the ends included, and an empty text
  // is bound as an empty string, not as NULL.
  if (typeWord == QStringLiteral("数字")) {
    if (Blank(value)) {
      *out = QVariant();
      return true;
    }
    bool ok = false;
    // The C locale reads 1.5 the same way whatever the regional settings of the machine are.
    const double d = QLocale::c().toDouble(value.trimmed(), &ok);
    if (!ok) return false;
    *out = d;
    return true;
  }
  if (typeWord == QStringLiteral("日期")) {
    if (Blank(value)) {
      *out = QVariant();
      return true;
    }
    QDate d;
    if (dataface::ReadDate(value, &d)) {
      *out = d;
      return true;
    }
    // A text that ReadDate does not accept may still be a date with a time, such as
    // 2020-05-06T10:30:00, and then the time is kept.
    const QDateTime dt = QDateTime::fromString(value.trimmed(), Qt::ISODate);
    if (!dt.isValid()) return false;
    *out = dt;
    return true;
  }
  *out = value;
  return true;
}

}  // namespace

// Collects column names and values in the same order for an insert or update. Cells without a
// field name are for display and are skipped. One unknown column or unreadable value fails the
// whole write before anything is sent. The column match is case-sensitive, unlike the check of the
// table name.
bool DataFace::CellWrites(const QStringList& columns, const QStringList& types, QStringList* names,
                          QVariantList* params) {
  ResolveCellValues();
  for (int i = 0; i < mTextCount; ++i) {
    const dataface::FieldDefinition& def = mDefs[i];
    if (def.Field.isEmpty()) continue;
    const int c = int(columns.indexOf(def.Field));
    QVariant v;
    if (c < 0 || !WriteValue(types[c], def.Value, &v)) return false;
    *names << Bracketed(columns[c]);
    *params << v;
  }
  return true;
}

// Builds one question mark for each column, so three fields give three names, three marks and
// three parameters. Prompt governs only the closing message; errors on the way are shown either
// way. Without a single field to write, it fails.
bool DataFace::QueryInsert(bool Prompt) {
  if (!mActive) return false;
  QStringList columns, types;
  bool ok = Probe(true, &columns, &types);
  QStringList names, marks;
  QVariantList params;
  if (ok) {
    ok = CellWrites(columns, types, &names, &params);
    for (int i = 0; i < names.size(); ++i) marks << QStringLiteral("?");
    ok = ok && !names.isEmpty() &&
         RunData(QStringLiteral("insert into ") + Bracketed(mTableNameActual) + QStringLiteral(" (") +
                     names.join(u',') + QStringLiteral(") values (") + marks.join(u',') + u')',
                 params, true);
  }
  Info(Prompt, ok ? QStringLiteral("添加成功！") : QStringLiteral("添加失败！"));
  return ok;
}

bool DataFace::QueryUpdate(const QString& DebarCondition, bool Prompt) {
  if (!mActive) return false;
  QStringList columns, types;
  bool ok = Probe(true, &columns, &types);
  QStringList sets;
  QVariantList params;
  QString where;
  QVariantList whereParams;
  if (ok) {
    ok = CellWrites(columns, types, &sets, &params);
    for (QString& set : sets) set += QStringLiteral("=?");
    // The marks are filled by position, so the new values must come before those of the condition,
    // just as set comes before where.
    ok = ok && !sets.isEmpty() && BindCondition(DebarCondition, columns, &where, &whereParams) &&
         RunData(QStringLiteral("update ") + Bracketed(mTableNameActual) + QStringLiteral(" set ") + sets.join(u',') +
                     QStringLiteral(" where ") + (where.isEmpty() ? QStringLiteral("1 = 1") : where),
                 params + whereParams, true);
  }
  Info(Prompt, ok ? QStringLiteral("编辑成功！") : QStringLiteral("编辑失败！"));
  return ok;
}

// Does not look at the cells; the condition alone decides which rows go.
bool DataFace::QueryDelete(const QString& MyCondition, bool Prompt) {
  if (!mActive) return false;
  QStringList columns, types;
  QString where;
  QVariantList params;
  const bool ok = Probe(true, &columns, &types) && BindCondition(MyCondition, columns, &where, &params) &&
                  RunData(QStringLiteral("delete from ") + Bracketed(mTableNameActual) + QStringLiteral(" where ") +
                              (where.isEmpty() ? QStringLiteral("1 = 1") : where),
                          params, true);
  Info(Prompt, ok ? QStringLiteral("删除成功！") : QStringLiteral("删除失败！"));
  return ok;
}

// Tells whether a record with the same values exists: 0 for no, 1 for yes, 2 if it could not be
// found out. Callers must keep 2 apart from 0, or a failed check would pass for a free value. An
// empty list of names gives 0 even when the control is inactive.
int DataFace::RepeatRecord(const QStringList& CantnEqualFeilds, const QString& DebarCondition) {
  if (CantnEqualFeilds.isEmpty()) return 0;
  if (!mActive) return 2;
  QStringList columns, types;
  if (!Probe(false, &columns, &types)) return 2;
  ResolveCellValues();
  QStringList conditions;
  QVariantList params;
  for (const QString& name : CantnEqualFeilds) {
    int cell = -1;
    for (int i = 0; i < mTextCount && cell < 0; ++i)
      if (mDefs[i].Field == name) cell = i;
    if (cell < 0) continue;
    const int c = int(columns.indexOf(name));
    if (c < 0) continue;
    const QString& type = types[c];
    const QString value = mDefs[cell].Value;
    QVariant v;
    if (type == QStringLiteral("数字")) {
      if (Blank(value)) v = 0;
      else if (!WriteValue(type, value, &v)) return 2;
    } else if (type == QStringLiteral("文本")) {
      v = value;
    } else if (type == QStringLiteral("日期")) {
      if (Blank(value)) v = QDate::currentDate();
      else if (!WriteValue(type, value, &v)) return 2;
    } else {
      continue;
    }
    conditions << Bracketed(columns[c]) + QStringLiteral("=?");
    params << v;
  }
  // Names without a cell or column, and types other than number, text and date, have been skipped.
  // If nothing is left to compare, the answer is unknown, as a query without conditions would
  // match any row.
  if (conditions.isEmpty()) return 2;
  QString where;
  QVariantList whereParams;
  if (!BindCondition(DebarCondition, columns, &where, &whereParams)) return 2;
  QString sql = QStringLiteral("select * from ") + Bracketed(mTableNameActual) + QStringLiteral(" where ") +
                conditions.join(QStringLiteral(" and ")) + (where.isEmpty() ? QString() : QStringLiteral(" and ") + where);
  mLastSql = sql;
  mLastParams = params + whereParams;
  ado::Recordset rs;
  if (!mDataDb.Query(sql, mLastParams, rs, true) || rs.IsNothing()) return 2;
  return rs.RecordCount() > 0 ? 1 : 0;
}

// The caption comes before the field, and the field before the index. A filled caption that
// matches no cell gives -1 and does not fall back on the others.
int DataFace::FindCell(const QString& caption, const QString& field, int index) const {
  if (!Blank(caption)) {
    for (int i = 0; i < mTextCount; ++i)
      if (mDefs[i].Caption == caption) return i;
    return -1;
  }
  if (!Blank(field)) {
    for (int i = 0; i < mTextCount; ++i)
      if (mDefs[i].Field == field) return i;
    return -1;
  }
  return index >= 0 && index < mTextCount ? index : -1;
}

// Locking acts the next time the cell is entered. An unknown name or index is ignored.
void DataFace::LockText(const QString& Caption, const QString& Field, int Index) {
  if (!mActive) return;
  const int i = FindCell(Caption, Field, Index);
  if (i >= 0) mDefs[i].Locked = true;
}

void DataFace::UnLockText(const QString& Caption, const QString& Field, int Index) {
  if (!mActive) return;
  const int i = FindCell(Caption, Field, Index);
  if (i >= 0) mDefs[i].Locked = false;
}

// In the grid this opens the editor. Among separate cells it only moves the focus: mQuietFocus
// keeps eventFilter from entering the cell, so neither an editor nor TextGotFocus follows.
void DataFace::SetTextFocus(int Index) {
  mCurrentCell = Index;
  if (mShowType == 0) return ShowFieldEditor(false);
  if (Index < 0 || Index >= mTextCount || Index >= kCells) return;
  mQuietFocus = true;
  mText1[size_t(Index)]->setFocus();
  mQuietFocus = false;
}

// Runs the given statement on the configuration database, not on the data, and reads the
// definitions again. Its own outcome is not looked at; the number of definitions found decides the
// result. Only captions are renewed, the cell texts stay, and definitions beyond the present count
// are cut off.
bool DataFace::RefreshData(const QString& SQL) {
  if (!mActive) return false;
  mConfigDb.Query(SQL, false);
  // Loading goes into a copy, so a short result can be dropped without having touched the
  // definitions in use.
  QVector<dataface::FieldDefinition> defs = mDefs;
  const int n = dataface::LoadDefinitions(mConfigDb, mObjectName, mTableName, defs, mTextCount);
  // Fewer rows than cells: the definitions stay as they were, so that every
  // cell keeps one (Refresh lays the cells out anew).
  if (n < mTextCount) return false;
  mDefs = defs;
  for (int i = 0; i < mTextCount; ++i) {
    const QString caption = mDefs[i].Caption + mCaptionExpand;
    if (mShowType == 0) {
      if (mOrderType == 1) mGrid->SetTextMatrix(i + 1, 0, caption);
      else mGrid->SetTextMatrix(0, i + 1, caption);
    } else if (i < kCells) {
      mLabel1[size_t(i)]->setText(caption);
      mLabel1[size_t(i)]->setToolTip(mDefs[i].Caption);
    }
  }
  return true;
}

// ---------------------------------------------------------------------------
// Value exchange

void DataFace::GiveText_Index(int Index, const QString& Str) {
  // FirstCell gives -1 for an unknown name, and this check lets such a call pass without effect.
  // That is why the caption and field forms need no test of their own.
  if (!mActive || Index < 0 || Index >= mTextCount) return;
  SetCellText(Index, Str);
}

// The member pointer lets one search serve both captions and fields. The match is exact, and with
// duplicates the first cell wins.
int DataFace::FirstCell(QString dataface::FieldDefinition::*member, const QString& value) const {
  for (int i = 0; i < mTextCount; ++i)
    if (mDefs[i].*member == value) return i;
  return -1;
}

void DataFace::GiveText_Caption(const QString& Caption, const QString& Str) {
  if (mActive) GiveText_Index(FirstCell(&dataface::FieldDefinition::Caption, Caption), Str);
}

void DataFace::GiveText_Field(const QString& Field, const QString& Str) {
  if (mActive) GiveText_Index(FirstCell(&dataface::FieldDefinition::Field, Field), Str);
}

// Pairs texts and cells until the shorter side ends. With five cells and three texts, the last two
// cells keep what they had.
void DataFace::GiveText_Array(const QStringList& Arr) {
  if (!mActive || Arr.isEmpty()) return;
  for (int i = 0; i < mTextCount && i < Arr.size(); ++i) GiveText_Index(i, Arr[i]);
}

void DataFace::GiveValue_Array(const QStringList& Arr) {
  if (!mActive || Arr.isEmpty()) return;
  for (int i = 0; i < mTextCount && i < Arr.size(); ++i) GiveValue_Index(i, Arr[i]);
}

namespace {

// The current record must be a real one. None of the members that use this check moves the
// recordset, so the caller chooses the record.
bool HasRecord(ado::Recordset& rs) { return !rs.IsNothing() && rs.RecordCount() > 0 && !rs.Eof() && !rs.Bof(); }

}  // namespace

// Each cell from the column of the current record named by its `member`: a
// text skips NULL and goes to the cell itself; a value gives NULL as empty
// and goes to the first cell of that name.
void DataFace::GiveFromRecordset(ado::Recordset& rs, QString dataface::FieldDefinition::*member, bool values) {
  if (!mActive || !HasRecord(rs)) return;
  for (int i = 0; i < mTextCount; ++i) {
    const QString name = mDefs[i].*member;
    const ado::Field f = rs.Fields(name);
    // A definition whose name is no column of the recordset is passed over and its cell keeps its
    // text.
    if (f.IsNothing() || (!values && f.Value().isNull())) continue;
    const QString v = f.Value().isNull() ? QString() : f.Value().toString();
    if (values) GiveValue_Index(FirstCell(member, name), v);
    else GiveText_Index(i, v);
  }
}

void DataFace::GiveText_Recordset_Field(ado::Recordset& rs) {
  GiveFromRecordset(rs, &dataface::FieldDefinition::Field, false);
}

void DataFace::GiveText_Recordset_Caption(ado::Recordset& rs) {
  GiveFromRecordset(rs, &dataface::FieldDefinition::Caption, false);
}

void DataFace::GiveValue_Recordset_Field(ado::Recordset& rs) {
  GiveFromRecordset(rs, &dataface::FieldDefinition::Field, true);
}

void DataFace::GiveValue_Recordset_Caption(ado::Recordset& rs) {
  GiveFromRecordset(rs, &dataface::FieldDefinition::Caption, true);
}

namespace {

// The cells of the _Recordset_Order members and the column of each.
template <typename Give>
void ByOrder(ado::Recordset& rs, int count, int start, int length, Give give) {
  // A negative length means the rest. With 5 cells and start 2, that is 3, so cells 2 to 4 take
  // columns 0 to 2. A negative start skips columns instead: start -2 with length 4 runs from -2 to
  // 1, so cells 0 and 1 take columns 2 and 3. NULL leaves its cell unchanged.
  if (length < 0) length = start > 0 ? count - start : count;
  const int last = start <= 0 ? length - 1 : start + length - 1;
  for (int index = start; index <= last; ++index) {
    if (index < 0 || index >= count) continue;
    const int column = index - start;
    if (column >= rs.FieldCount()) continue;
    const QVariant v = rs.Fields(column).Value();
    if (v.isNull()) continue;
    give(index, v.toString());
  }
}

}  // namespace

void DataFace::GiveText_Recordset_Order(ado::Recordset& rs, int StarIndex, int Lenth) {
  if (!mActive || !HasRecord(rs)) return;
  ByOrder(rs, mTextCount, StarIndex, Lenth, [this](int i, const QString& v) { GiveText_Index(i, v); });
}

void DataFace::GiveValue_Recordset_Order(ado::Recordset& rs, int StarIndex, int Lenth) {
  if (!mActive || !HasRecord(rs)) return;
  ByOrder(rs, mTextCount, StarIndex, Lenth, [this](int i, const QString& v) { GiveValue_Index(i, v); });
}

// The way back from a stored value to its display text, the reverse of ResolveCellValues. With the
// stored values 1, 2 and the texts 甲, 乙, giving 2 chooses index 1 and shows 乙. A value not in the
// list is shown as it stands, with nothing chosen. If a stored value occurs twice, its first row
// is used.
void DataFace::GiveValue_Index(int Index, const QString& TextStr) {
  if (!mActive || Index < 0 || Index >= mTextCount) return;
  const dataface::FieldDefinition& def = mDefs[Index];
  if (NoList(def.ValueTable) || Index >= kCells) return SetCellText(Index, TextStr);
  dataface::CellList& list = mLists[size_t(Index)];
  QStringList items;
  if (mDataOpen) {
    QStringList returns;
    ReadValueTable(def, true, &items, &returns);
    list.ReturnValues = returns;
  }
  // Cleared before the search, so an unknown value cannot leave the earlier choice behind.
  list.ChosenIndex = -1;
  if (list.ReturnValues.isEmpty()) return SetCellText(Index, TextStr);
  QString shown = TextStr;
  const int at = int(list.ReturnValues.indexOf(TextStr));
  if (at >= 0) {
    list.ChosenIndex = at;
    // The display text of the value: the shown column of its row.
    if (mDataOpen) shown = items.value(at);
  }
  SetCellText(Index, shown);
}

void DataFace::GiveValue_Caption(const QString& Caption, const QString& Str) {
  if (mActive) GiveValue_Index(FirstCell(&dataface::FieldDefinition::Caption, Caption), Str);
}

void DataFace::GiveValue_Field(const QString& Field, const QString& Str) {
  if (mActive) GiveValue_Index(FirstCell(&dataface::FieldDefinition::Field, Field), Str);
}

QStringList DataFace::Fields() const {
  QStringList out;
  if (!mActive) return out;
  for (const auto& d : mDefs) out << d.Field;
  return out;
}

QStringList DataFace::Captions() const {
  QStringList out;
  if (!mActive) return out;
  for (const auto& d : mDefs) out << d.Caption;
  return out;
}

// Not const like Fields and Captions, because resolving may read value tables again and rewrite
// cells.
QStringList DataFace::Texts() {
  QStringList out;
  if (!mActive) return out;
  ResolveCellValues();
  for (const auto& d : std::as_const(mDefs)) out << d.Text;
  return out;
}

QStringList DataFace::Values() {
  QStringList out;
  if (!mActive) return out;
  ResolveCellValues();
  for (const auto& d : std::as_const(mDefs)) out << d.Value;
  return out;
}

// A valid index wins here over the caption, the opposite of FindCell. Pass -1 to search by
// caption.
QString DataFace::GetField(int Index, const QString& Caption) const {
  if (!mActive) return {};
  const int i = Index >= 0 && Index < mTextCount ? Index : FindCell(Caption, QString(), -1);
  return i < 0 ? QString() : mDefs[i].Field;
}

QString DataFace::GetCaption(int Index, const QString& Field) const {
  if (!mActive) return {};
  const int i = Index >= 0 && Index < mTextCount ? Index : FindCell(QString(), Field, -1);
  return i < 0 ? QString() : mDefs[i].Caption;
}

QString DataFace::GetText(int Index, const QString& Field, const QString& Caption) {
  if (!mActive) return {};
  // Resolves all cells, not just the one asked for, and may query a value table for each. To read
  // many cells, one call of Texts or Values is cheaper than a call for each cell.
  ResolveCellValues();
  const int i = Index >= 0 && Index < mTextCount ? Index
                : !Blank(Field)                  ? FindCell(QString(), Field, -1)
                                                 : FindCell(Caption, QString(), -1);
  return i < 0 ? QString() : mDefs[i].Text;
}

QString DataFace::GetValus(int Index, const QString& Field, const QString& Caption) {
  if (!mActive) return {};
  ResolveCellValues();
  // Looks at the index first, then the field, then the caption. A filled field that matches
  // nothing gives an empty result, even if the caption would have matched.
  const int i = Index >= 0 && Index < mTextCount ? Index
                : !Blank(Field)                  ? FindCell(QString(), Field, -1)
                                                 : FindCell(Caption, QString(), -1);
  return i < 0 ? QString() : mDefs[i].Value;
}
