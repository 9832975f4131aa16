/*
 * Shows a log table in a grid with buttons to refresh, export, clear and close. The constructor
 * only builds the controls; the first show event runs Form_Load, which opens two connections to
 * one database, hands the grid to the layout object and fills it. Fill is the common path for
 * loading, refreshing and clearing: rows first, then stored widths, then two fixed widths. Whether
 * both links succeeded is remembered, and it decides if refreshing and the saving of widths on
 * close do anything.
 */
#include "databound/frmLog.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "foundation/VBDialog.h"
#include "foundation/VBFile.h"
#include "platform/ctl/FlexGrid.h"
#include "platform/vb/Interaction.h"
#include "platform/vb/Screen.h"

namespace {

using vb::Screen::PxX;
using vb::Screen::PxY;

// Serves as table name, layout name and window title at once.
const QString kTable = QStringLiteral("系统日志");

// The reverse of PxX and PxY: the layout limits in resizeEvent are in twips, while Qt reports
// pixels.
double TwX(int px) { return px * vb::Screen::TwipsPerPixelX(); }
double TwY(int px) { return px * vb::Screen::TwipsPerPixelY(); }

}  // namespace

frmLog::frmLog(QWidget* parent, const QString& ConnectionString)
    : QWidget(parent, Qt::Window), mConnectionString(ConnectionString) {
  setWindowTitle(kTable);
  setWindowIcon(QIcon::fromTheme(QStringLiteral("text-x-generic")));
  MSHFlexGrid1 = new ctl::FlexGrid(this);
  MSHFlexGrid1->setObjectName(QStringLiteral("MSHFlexGrid1"));
  Picture1 = new QWidget(this);
  Picture1->setObjectName(QStringLiteral("Picture1"));
  Picture1->resize(PxX(5100), PxY(375));
  // The buttons start 1200 twips apart and are 1215 wide, so neighbours share a 15 twip edge. The
  // last ends at 3840 + 1215 = 5055, inside the 5100 of Picture1.
  auto button = [this](const char* name, const QString& caption, int left) {
    auto* b = new QPushButton(caption, Picture1);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(PxX(left), 0, PxX(1215), PxY(375));
    return b;
  };
  Command4 = button("Command4", QStringLiteral("刷新"), 240);
  Command1 = button("Command1", QStringLiteral("导出"), 1440);
  Command2 = button("Command2", QStringLiteral("清空"), 2640);
  vb::Declare(Command2, vb::Effect::Changes);
  Command3 = button("Command3", QStringLiteral("返回"), 3840);
  connect(Command4, &QPushButton::clicked, this, &frmLog::Refresh);
  connect(Command1, &QPushButton::clicked, this, &frmLog::Export);
  connect(Command2, &QPushButton::clicked, this, &frmLog::ClearLog);
  connect(Command3, &QPushButton::clicked, this, &QWidget::close);

  resize(PxX(9660), PxY(7215));
  // Centres within the area left free by task bars; without a screen the window keeps its default
  // position.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect r = rect();
    r.moveCenter(screen->availableGeometry().center());
    move(r.topLeft());
  }
}

frmLog::~frmLog() = default;

bool frmLog::Form_Load() {
  // Set before anything can fail, so a later show event does not load a second time.
  mLoaded = true;
  const QString link =
      mConnectionString.isEmpty() ? myDbSystem().myConnectionString : mConnectionString;
  // The log is read through the window's own connection, the widths through
  // the layout object's, both to the same database.
  mLinked = mLayout.DataBaseLink(link, true) && mDb.OpenDataBase(link, true);
  if (!mLinked) return false;
  // Must precede Fill, because SetLayout does nothing without a grid.
  mLayout.SetMSHFlexGrid1(MSHFlexGrid1);
  Fill();
  return true;
}

void frmLog::Fill() {
  mDb.MSHFlexGridShow(MSHFlexGrid1, kTable, false);
  mLayout.SetLayout(kTable);
  // These two come last because SetLayout sets every column, these included. Column 1 gets width 0
  // and so stays hidden, whatever was stored for it.
  MSHFlexGrid1->SetColWidth(0, 400);
  MSHFlexGrid1->SetColWidth(1, 0);
}

void frmLog::Refresh() {
  if (mLinked) Fill();
}

void frmLog::Export() {
  const QString path = myVBDialog().SaveDialog(QStringLiteral("日志文件"), QStringLiteral("log"),
                                               QString(), QStringLiteral("请选择保存文件的位置"),
                                               1, QString(), QString());
  // An empty path means no file was chosen, so nothing is written or reported.
  if (path.isEmpty()) return;
  QStringList lines;
  // Starts at 1 to leave out the header row. Columns 0 and 1, the ones with fixed widths, are left
  // out too; cells a, b, c and d become the line "a,b,c,d".
  for (int r = 1; r < MSHFlexGrid1->Rows(); ++r) {
    QStringList cells;
    for (int c = 2; c <= 5; ++c) cells << MSHFlexGrid1->TextMatrix(r, c);
    lines << cells.join(QLatin1Char(','));
  }
  const bool ok = myVBFile().OutputText(path, lines);
  vb::MsgBox(ok ? QStringLiteral("导出成功！") : QStringLiteral("导出失败！"), vb::vbInformation,
             QStringLiteral("提示"));
}

void frmLog::ClearLog() {
  if (vb::MsgBox(QStringLiteral("确定要清空系统日志吗？"), vb::vbYesNo | vb::vbChangesStored, QStringLiteral("选择")) !=
      vb::vbYes)
    return;
  mDb.Query(QStringLiteral("delete from ") + kTable, true);
  // Runs even when the delete failed, so the grid shows what the table really holds.
  Refresh();
}

// ---- window events ------------------------------------------------------------------

void frmLog::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (mLoaded) return;
  // The close waits for the event loop, so the window is not closed in the middle of its own show
  // event.
  if (!Form_Load()) QTimer::singleShot(0, this, &QWidget::close);
}

void frmLog::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const double w = TwX(width()), h = TwY(height());
  int gridHeight = MSHFlexGrid1->height();
  // The 500 twips below the grid hold a gap of 100 and the 375 high button strip. A height of 7215
  // gives a grid of 6715; at 500 or less the grid keeps its former height.
  if (h > 500) gridHeight = PxY(h - 500);
  MSHFlexGrid1->setGeometry(0, 0, width(), gridHeight);
  int left = Picture1->x();
  // Keeps the strip at the right edge: a width of 9660 puts it at 4560. A window no wider than the
  // strip leaves it where it was.
  if (w > 5100) left = PxX(w - 5100);
  // QRect::bottom() is the last row inside the grid, so 1 is added to get just below it.
  Picture1->move(left, MSHFlexGrid1->geometry().bottom() + 1 + PxY(100));
}

void frmLog::closeEvent(QCloseEvent* event) {
  // After a failed link the grid was never filled, so there are no widths worth keeping.
  if (mLinked) mLayout.SaveLayout(kTable);
  QWidget::closeEvent(event);
}
