#pragma once
// Another installation holding a project: a forked child takes the project's
// lock and waits until it is killed (the kernel then lets go of the lock).

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QString>

#include "data/ProjectLock.h"

namespace testing_support {

class LockHolder {
 public:
  // Held() false when the child could not take the lock.
  explicit LockHolder(const QString& databasePath) {
    int ready[2];
    if (pipe(ready) != 0) return;
    mPid = fork();
    if (mPid == 0) {
      ProjectLock lock;
      const char ok = lock.Take(databasePath) == ProjectLock::State::Held ? 'y' : 'n';
      if (write(ready[1], &ok, 1) != 1) _exit(2);
      for (;;) pause();
    }
    char ok = 0;
    if (mPid > 0 && read(ready[0], &ok, 1) == 1) mHeld = ok == 'y';
    close(ready[0]);
    close(ready[1]);
  }
  ~LockHolder() { Kill(); }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  bool Held() const { return mHeld; }
  void Kill() {
    if (mPid <= 0) return;
    kill(mPid, SIGKILL);
    waitpid(mPid, nullptr, 0);
    mPid = -1;
  }

 private:
  pid_t mPid = -1;
  bool mHeld = false;
};

}  // namespace testing_support
