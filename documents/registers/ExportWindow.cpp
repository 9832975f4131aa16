/*
 * Keeps a window alive while its export loop runs inside one of its own handlers. Run sets the
 * state for its scope, KeepGoing lets events in, and a close, Escape or deletion arriving then
 * only sets the stop flag that KeepGoing reports to the loop.
 */
#include "documents/registers/ExportWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

ExportWindow::ExportWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
  setModal(false);
  setAttribute(Qt::WA_DeleteOnClose, true);
  Label2 = new QLabel(QStringLiteral("提示:-"), this);
  Label2->setStyleSheet(QStringLiteral("color: red"));
}

ExportWindow::Run::Run(ExportWindow* window, QPushButton* button) : mWindow(window), mButton(button) {
  mWindow->mRunning = true;
  mWindow->mStopAsked = false;
  if (mButton) mButton->setEnabled(false);
}

ExportWindow::Run::~Run() {
  // Cleared before deleteLater below, since event() holds a deletion back as long as this is set.
  mWindow->mRunning = false;
  if (mButton) mButton->setEnabled(true);
  if (mWindow->mDeleteAfterRun) mWindow->deleteLater();
}

bool ExportWindow::KeepGoing() {
  // Events go first, so that a stop clicked just now already counts in this answer.
  QCoreApplication::processEvents();
  return !mStopAsked;
}

void ExportWindow::AskStop() {
  if (mStopAsked) return;
  mStopAsked = true;
  Label2->setText(QStringLiteral("提示:正在停止导出..."));
}

void ExportWindow::closeEvent(QCloseEvent* e) {
  if (mRunning) {
    AskStop();
    e->ignore();
    return;
  }
  QDialog::closeEvent(e);
}

void ExportWindow::reject() {
  if (mRunning) {
    AskStop();
    return;
  }
  QDialog::reject();
}

bool ExportWindow::event(QEvent* e) {
  // A deletion asked for while the loop runs waits until it has ended.
  if (e->type() == QEvent::DeferredDelete && mRunning) {
    mDeleteAfterRun = true;
    AskStop();
    return true;
  }
  return QDialog::event(e);
}
