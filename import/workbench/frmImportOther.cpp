/*
 * Builds the workbench window in code and runs the pass behind each button. A click goes to
 * RunCommand, which reads the settings into a WorkbenchRun, asks for the work folder where needed,
 * adds a counting callback and calls the pass. The callback raises the counter shown as the
 * caption. One number from 1 to 17 ties together a button, its place in the grid and its pass.
 */
#include "import/workbench/frmImportOther.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include "import/workbench/Workbench.h"
#include "platform/ctl/CommonDialog.h"
#include "platform/vb/Interaction.h"
#include "platform/vb/Screen.h"

namespace {

constexpr int kCommands = 17;
// Buttons 15 to 17 work in the tidied copy of the work folder.
constexpr int kFirstTidied = 15;

// Adds a half before the cut, which rounds sizes of zero or more to the nearest pixel: at 15 twips
// per pixel, 1275 gives 85 and 435 gives 29.
int Px(int twips, double perPixel) { return int(twips / perPixel + 0.5); }

}  // namespace

frmImportOther::frmImportOther(std::vector<PassFunction> passes, QWidget* parent)
    : QDialog(parent), mPasses(std::move(passes)) {
  setObjectName(QStringLiteral("frmImportOther"));
  setWindowTitle(QStringLiteral("0"));
  const double tx = vb::Screen::TwipsPerPixelX(), ty = vb::Screen::TwipsPerPixelY();
  auto* grid = new QGridLayout;
  // Buttons side by side in rows 630 twips apart, packed to the top left.
  grid->setHorizontalSpacing(0);
  // The grid takes the gap, not the pitch: 630 less the button height leaves 195 twips.
  grid->setVerticalSpacing(Px(630 - 435, ty));
  grid->setColumnStretch(4, 1);
  for (int n = 1; n <= kCommands; ++n) {
    auto* b = new QPushButton(QStringLiteral("Command%1").arg(n), this);
    b->setObjectName(QStringLiteral("Command%1").arg(n));
    b->setFixedSize(Px(1275, tx), Px(435, ty));
    // Push buttons in a dialog are auto-default, so without this Enter could start a pass.
    b->setAutoDefault(false);
    // Four to a row: button 6 lands in row 1, column 1, and button 17 in row 4, column 0.
    grid->addWidget(b, (n - 1) / 4, (n - 1) % 4);
    connect(b, &QPushButton::clicked, this, [this, n] { RunCommand(n); });
    mButtons.push_back(b);
  }
  mFolder = new QPushButton(QStringLiteral("工作文件夹…"), this);
  mFolder->setObjectName(QStringLiteral("cmdWorkFolder"));
  mFolder->setAutoDefault(false);
  mFolder->setToolTip(workbench::WorkFolder());
  connect(mFolder, &QPushButton::clicked, this, [this] { ChooseWorkFolder(); });
  grid->addWidget(mFolder, (kCommands - 1) / 4 + 1, 0, 1, 2, Qt::AlignLeft);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(Px(105, tx), Px(105, ty), Px(105, tx), Px(105, ty));
  outer->addLayout(grid);
  outer->addStretch(1);
  resize(Px(12330, tx), Px(8175, ty));
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

QPushButton* frmImportOther::Command(int n) const {
  return n >= 1 && n <= int(mButtons.size()) ? mButtons[size_t(n - 1)] : nullptr;
}

void frmImportOther::AddToCounter(int n) {
  mCounter += n;
  setWindowTitle(QString::number(mCounter));
}

bool frmImportOther::ChooseWorkFolder() {
  ctl::CommonDialog dialog;
  dialog.SetInitDir(workbench::WorkFolder());
  if (!dialog.ShowFolder(QStringLiteral("选择工作文件夹（含Database1.mdb和关联文件夹）"), this)) return false;
  workbench::SetWorkFolder(dialog.FileName());
  mFolder->setToolTip(workbench::WorkFolder());
  return true;
}

bool frmImportOther::RunCommand(int n) {
  // A call that comes while a pass runs is turned away, not queued. The test for an empty function
  // matters because calling one throws.
  if (mRunning || n < 1 || n > int(mPasses.size()) || !mPasses[size_t(n - 1)]) return false;
  WorkbenchRun run = workbench::RunOfSettings();
  const QString& needed = n >= kFirstTidied ? run.tidiedFolder : run.workFolder;
  // The work folder is asked for when it is not there; a tidied copy that
  // is missing is the pass's to report.
  const bool ask = n < kFirstTidied ? !QFileInfo(needed).isDir() : needed.isEmpty();
  if (ask) {
    if (!ChooseWorkFolder()) return false;
    // The run was filled before the folder was chosen, so it is read again. The callback is set
    // after this, since the assignment would drop it.
    run = workbench::RunOfSettings();
  }
  run.count = [this](int k) { AddToCounter(k); };
  mRunning = true;
  const bool ok = mPasses[size_t(n - 1)](run);
  mRunning = false;
  if (!ok && !run.failure.isEmpty()) vb::MsgBox(run.failure, vb::vbInformation, QStringLiteral("提示"));
  return ok;
}
