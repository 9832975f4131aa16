#pragma once
// One running copy per user and program folder (vb::App::Path): the copy that
// holds the lock of its folder listens on a local socket; a later start from
// that folder can ask it to quit through that socket, and the running copy
// decides how (QuitRequested). Nothing is ever killed.

#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;
class QLockFile;

namespace win {

// The channel of this program for this user and program folder: the
// executable's name, the user id and a digest of the folder, unless
// SetInstanceChannel chose another.
QString InstanceChannel();
// Chooses the channel ("" returns to the default). For tests.
void SetInstanceChannel(const QString& channel);
// The local socket the running copy of `channel` listens on.
QString InstanceSocketPath(const QString& channel);

class SingleInstance final : public QObject {
  Q_OBJECT

 public:
  explicit SingleInstance(const QString& channel = InstanceChannel(), QObject* parent = nullptr);
  ~SingleInstance() override;

  // Takes the lock and starts listening; false when another copy holds it.
  bool Claim();
  bool IsRunningCopy() const { return mLock != nullptr; }

 Q_SIGNALS:
  // Another start asked this copy to quit.
  void QuitRequested();

 private:
  void OnConnection();

  QString mChannel;
  std::unique_ptr<QLockFile> mLock;
  QLocalServer* mServer = nullptr;
};

// Asks the copy holding `channel` to quit; true when the request was handed to
// a listening copy (which may be this process itself).
bool AskRunningCopyToQuit(const QString& channel = InstanceChannel(), int timeoutMs = 2000);

}  // namespace win
