// One installation approving, for the tests of the central certificate
// numbers: run several times at once, each process takes the numbers of its
// certificates from the central database of the program folder's settings.
//
//   central_worker <project database> <county code> <go file> [--password=<typed>] <certificate id>...
//
// Prints "ready" once both connections are open, waits until the go file
// exists, then (with --password) asks for the management password as the
// approval does, typing <typed>, and writes "password: yes" or "password: no"
// to standard error, then one line "<id> <number>" per certificate ("" for
// none). A message box is written to standard error and answered with OK.

#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <cstdio>

#include "data/ParameterStores.h"
#include "data/Settings.h"
#include "data/UserContext.h"
#include "data/VBDbOper.h"
#include "platform/vb/Interaction.h"
#include "registry/mFunctionCentral.h"

namespace {

class ErrorResponder final : public vb::Responder {
 public:
  QString typed;
  bool type = false;
  int MsgBox(const QString& prompt, int, const QString& title) override {
    std::fprintf(stderr, "box %s: %s\n", qUtf8Printable(title), qUtf8Printable(prompt));
    return vb::vbOK;
  }
  QString InputBox(const QString& prompt, const QString&, const QString&, bool* cancelled) override {
    if (type) {
      if (cancelled) *cancelled = false;
      return typed;
    }
    std::fprintf(stderr, "input: %s\n", qUtf8Printable(prompt));
    if (cancelled) *cancelled = true;
    return QString();
  }
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() < 4) {
    std::fprintf(stderr, "usage: central_worker <project> <county code> <go file> <id>...\n");
    return 2;
  }
  ErrorResponder responder;
  vb::SetResponder(&responder);
  myUnitCode() = args[2];
  SetWebDBLink();
  if (!myDbProject().OpenDataBaseAccess(args[1], mySettings().DatabasePassword(), true) ||
      !myDbWeb().OpenDataBase(QString(), true))
    return 3;
  std::printf("ready\n");
  std::fflush(stdout);
  while (!QFile::exists(args[3])) QThread::msleep(2);
  qsizetype first = 4;
  const QString option = QStringLiteral("--password=");
  if (args.size() > 4 && args[4].startsWith(option)) {
    responder.type = true;
    responder.typed = args[4].mid(option.size());
    const bool yes = mFunction::AskManagementPassword(QStringLiteral("网络连接失败,无法审批！"));
    std::fprintf(stderr, "password: %s\n", yes ? "yes" : "no");
    responder.type = false;
    first = 5;
  }
  for (qsizetype i = first; i < args.size(); ++i) {
    const QString number = mFunction::FetchCentralCertificateNumber(args[i]);
    std::printf("%s %s\n", qUtf8Printable(args[i]), qUtf8Printable(number));
  }
  std::fflush(stdout);
  vb::SetResponder(nullptr);
  return 0;
}
