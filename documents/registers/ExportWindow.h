#pragma once
// The base of the windows whose export runs in the click handler of their
// export button and lets window events run after each record. While a run
// goes on, 返回, the close box and Escape do not close the window (which
// would delete it under the running loop): they ask the run to stop, and the
// run stops at its next record and says so on the status line. The export
// button is disabled while a run goes on, so that no second run starts
// inside the first. A window so closed stays open; the next 返回 closes it.

#include <QDialog>

class QLabel;
class QPushButton;

class ExportWindow : public QDialog {
  Q_OBJECT
 public:
  explicit ExportWindow(QWidget* parent);

  QLabel* Label2 = nullptr;  // the red status line, "提示:-" at first

  // True while a run goes on.
  bool Running() const { return mRunning; }
  // True when a close asked the current (or last) run to stop.
  bool StopAsked() const { return mStopAsked; }

 protected:
  // Marks a run for its lifetime: `button` (the export button) is disabled
  // and a close asks to stop instead of closing.
  class Run {
   public:
    Run(ExportWindow* window, QPushButton* button);
    ~Run();
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

   private:
    ExportWindow* mWindow;
    QPushButton* mButton;
  };

  // Lets pending window events run; false when the run is to stop.
  bool KeepGoing();

  void closeEvent(QCloseEvent* e) override;
  void reject() override;
  bool event(QEvent* e) override;

 private:
  void AskStop();

  bool mRunning = false;
  bool mStopAsked = false;
  bool mDeleteAfterRun = false;
};
