/*
 * Gathers the statements of one run into a single transaction that is kept whole or dropped whole.
 * The constructor begins it, Exec and Fail count what goes wrong, and Finish commits or rolls
 * back; the destructor rolls back a run that never reached Finish.
 */
#include "registry/RegisterRun.h"

#include "data/RecordBuilders.h"
#include "data/VBDbOper.h"
#include "platform/ado/Connection.h"
#include "platform/vb/Interaction.h"

RegisterRun::RegisterRun() : mDb(myDbProject()) {
  if (!mDb.OpenDataBase(QString(), true)) return;  // it says why
  mOpen = mDb.Connection.BeginTrans();
  if (!mOpen) records::ShowError(true, mDb.Connection.LastError().Description);
}

RegisterRun::~RegisterRun() {
  if (mOpen) mDb.Connection.RollbackTrans();
}

bool RegisterRun::Exec(const QString& sql, const QVariantList& values) {
  if (!mOpen || mStopped) return false;
  if (mDb.Query(sql, values, false)) return true;
  Fail(mDb.Connection.LastError().Description);
  return false;
}

void RegisterRun::Fail(const QString& why) {
  if (mStopped) return;
  if (++mFailed == 1) mFirstError = why;
  if (mOpen && mDb.Connection.TransactionLost()) {
    mStopped = true;
    // The reason given when the transaction was lost replaces the first failure's, and Finish
    // reports it for a stopped run.
    mFirstError = why;
  }
}

bool RegisterRun::Finish(const QString& what, const QString& done) {
  if (!mOpen) return false;
  // Cleared first, so the destructor does not roll back again and later Exec calls fail.
  mOpen = false;
  if (mFailed == 0 && mDb.Connection.CommitTrans()) {
    if (!done.isEmpty()) vb::MsgBox(done, vb::vbOKOnly | vb::vbInformation, QStringLiteral("提示"));
    return true;
  }
  // No step failed, so the commit did; it counts as one failure for the message.
  if (mFailed == 0) {
    mFailed = 1;
    mFirstError = mDb.Connection.LastError().Description;
    mStopped = mDb.Connection.TransactionLost();
  }
  mDb.Connection.RollbackTrans();
  // Stopped, the run does not know how many it would have written.
  const QString text = mStopped ? QStringLiteral("设置失败：写入中止（%1），%2没有改变。").arg(mFirstError, what)
                                : QStringLiteral("设置失败：%1条记录没有写入（%2），%3没有改变。")
                                      .arg(mFailed)
                                      .arg(mFirstError, what);
  vb::MsgBox(text, vb::vbOKOnly | vb::vbExclamation, QStringLiteral("提示"));
  return false;
}
