#include "platform/win/SingleInstance.h"

#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QStandardPaths>
#include <mutex>

#include "platform/vb/App.h"

namespace win {
namespace {

const QByteArray kQuit = QByteArrayLiteral("quit\n");

std::mutex g_mutex;
QString g_channel;

// A folder only this user writes: the runtime folder when there is one.
QString Folder() {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && QDir(runtime).exists()) return runtime;
  return QDir::tempPath();
}

}  // namespace

QString InstanceSocketPath(const QString& channel) {
  return Folder() + QLatin1Char('/') + channel + QStringLiteral(".socket");
}

QString InstanceChannel() {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_channel.isEmpty()) return g_channel;
  }
  // Each program folder runs its own copy: two folders of one user hold
  // different databases and settings. The folder is named by a short digest
  // so that the socket path stays within the system's limit.
  QString folder = QFileInfo(vb::App::Path()).canonicalFilePath();
  if (folder.isEmpty()) folder = QDir::cleanPath(QFileInfo(vb::App::Path()).absoluteFilePath());
  const QByteArray digest = QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
  return vb::App::EXEName().toLower() + QStringLiteral("-") + QString::number(::getuid()) + QLatin1Char('-') +
         QString::fromLatin1(digest);
}

void SetInstanceChannel(const QString& channel) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_channel = channel;
}

SingleInstance::SingleInstance(const QString& channel, QObject* parent)
    : QObject(parent), mChannel(channel) {}

SingleInstance::~SingleInstance() {
  if (mServer) mServer->close();
}

bool SingleInstance::Claim() {
  if (mLock) return true;
  auto lock =
      std::make_unique<QLockFile>(Folder() + QLatin1Char('/') + mChannel + QStringLiteral(".lock"));
  // Never stale by age: a copy that runs for days keeps its lock. A lock left
  // by a copy that died is taken over (QLockFile checks the process).
  lock->setStaleLockTime(0);
  if (!lock->tryLock(0)) return false;
  mLock = std::move(lock);
  auto* server = new QLocalServer(this);
  server->setSocketOptions(QLocalServer::UserAccessOption);
  // A socket file left by a copy that died; the lock says none listens on it.
  QLocalServer::removeServer(InstanceSocketPath(mChannel));
  if (!server->listen(InstanceSocketPath(mChannel))) {
    // Still the running copy, only one that later starts cannot reach.
    qWarning("cannot listen on %s: %s", qPrintable(InstanceSocketPath(mChannel)),
             qPrintable(server->errorString()));
    delete server;
    return true;
  }
  connect(server, &QLocalServer::newConnection, this, &SingleInstance::OnConnection);
  mServer = server;
  return true;
}

void SingleInstance::OnConnection() {
  while (QLocalSocket* socket = mServer->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    QPointer<QLocalSocket> guard(socket);
    auto read = [this, guard] {
      if (!guard) return;
      if (guard->bytesAvailable() < kQuit.size()) return;
      const QByteArray message = guard->read(kQuit.size());
      guard->disconnectFromServer();
      if (message == kQuit) Q_EMIT QuitRequested();
    };
    connect(socket, &QLocalSocket::readyRead, this, read);
    if (socket->bytesAvailable()) read();
  }
}

bool AskRunningCopyToQuit(const QString& channel, int timeoutMs) {
  QLocalSocket socket;
  socket.connectToServer(InstanceSocketPath(channel));
  if (!socket.waitForConnected(timeoutMs)) return false;
  socket.write(kQuit);
  const bool sent = socket.waitForBytesWritten(timeoutMs) || socket.bytesToWrite() == 0;
  // Not waiting for the other side: the listening copy may be this process.
  socket.disconnectFromServer();
  return sent;
}

}  // namespace win
