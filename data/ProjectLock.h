#pragma once
// One installation writes a project at a time. The one that opens a project
// for writing holds the lock file ".工程锁" in the project's folder until it
// closes the project or its process ends (however it ends: the kernel lets
// go of the lock); the file names the holder for the others, which open the
// project read-only. The folder is the unit: every project database of one
// folder shares its two layers. A lock that cannot be taken or read counts
// as held: the project opens read-only and nothing in its folder is
// finished or undone.

#include <QString>

#include "platform/win/FileLock.h"

class ProjectLock {
 public:
  enum class State {
    Held,           // this object holds the project
    HeldElsewhere,  // another installation (or another object) holds it; Holder() says who
    Unavailable,    // no lock could be taken (the lock file or the folder is not ours
                    // to write, the file cannot be read, the file system keeps no
                    // locks); Holder() says why
  };

  ProjectLock() = default;
  ~ProjectLock();  // releases
  ProjectLock(const ProjectLock&) = delete;
  ProjectLock& operator=(const ProjectLock&) = delete;

  // Takes the lock of the folder of the project database `databasePath`,
  // naming the logged-in user, the account, the computer, the process and
  // the time in it.
  State Take(const QString& databasePath);
  void Release();
  bool Held() const { return mLock.Held(); }
  // After HeldElsewhere, the holder as a notice names it:
  // "用户 王一(账户 lin),计算机 pc-07,打开于 2026-12-17 18:00:00"; "未知" for a
  // holder whose file says nothing readable. After Unavailable, why:
  // "锁文件属于账户 lin,无法读取".
  QString Holder() const { return mHolder; }
  // After HeldElsewhere or Unavailable, the first words of a refusal:
  // "工程正由其他用户编辑(…)" or "工程锁无法取得(…)".
  QString Notice() const;

  // Whether a lock of this process holds the folder of `databasePath`.
  static bool HeldHere(const QString& databasePath);
  // The lock file of the project folder of `databasePath`.
  static QString FileOf(const QString& databasePath);

 private:
  State Decide(const QString& folder, const QString& text);

  win::FileLock mLock;
  QString mFolder;  // canonical, while held
  QString mHolder;
  State mState = State::Unavailable;
};
