#pragma once
// One run of the register's maintenance windows: its statements in one
// transaction on the project database. A statement that fails is counted
// (the first one's reason kept) and the run goes on; Finish keeps the run
// only when none failed and tells the user how it ended: the window's own
// done message, or how many failed and that nothing was changed. When the
// database has ended the transaction itself (a full disk), the run stops
// there: nothing more is run, and nothing of it is kept.

#include <QString>
#include <QVariantList>

class VBDbOper;

class RegisterRun {
 public:
  RegisterRun();
  ~RegisterRun();  // not finished: rolled back
  RegisterRun(const RegisterRun&) = delete;
  RegisterRun& operator=(const RegisterRun&) = delete;

  // False when the transaction could not begin (the user was told why).
  bool Open() const { return mOpen; }
  // Runs one statement of the run; false when it failed.
  bool Exec(const QString& sql, const QVariantList& values = {});
  // Counts a step of the run that failed outside Exec (a read), with its reason.
  void Fail(const QString& why);
  int Failed() const { return mFailed; }
  // True once the database has rolled the run back itself: every further
  // Exec does nothing and fails, and the caller's loops may end.
  bool Stopped() const { return mStopped; }

  // Commits and shows `done` (nothing when it is empty) when nothing failed;
  // otherwise rolls back and says "设置失败：…", naming `what` as unchanged.
  bool Finish(const QString& what, const QString& done = QStringLiteral("设置完毕！"));

 private:
  VBDbOper& mDb;
  bool mOpen = false;
  int mFailed = 0;
  bool mStopped = false;
  QString mFirstError;
};
