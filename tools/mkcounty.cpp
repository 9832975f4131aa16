// mkcounty: builds a synthetic county project for benchmarks and demonstrations.
//
//   mkcounty <project folder> --households N [--seed S] [--county 990101] [--model <Model folder>]
//
// The templates come from the program's Model folder (in the build tree
// bin/Model beside tools/) unless --model names one. The folder is replaced. Prints the
// time of each step and the total; any message the program would have shown
// fails the tool.

#include <cstdio>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include "data/VBDbOper.h"
#include "platform/vb/App.h"
#include "platform/vb/Interaction.h"
#include "app/CountyGenerator.h"
#include "app/Startup.h"
#include "map/core/MoNormal.h"

namespace {

int Fail(const QString& message) {
  std::fprintf(stderr, "mkcounty: %s\n", message.toLocal8Bit().constData());
  return 1;
}

// Keeps every message the program would have shown; any one fails the tool.
class Collector final : public vb::Responder {
 public:
  int MsgBox(const QString& prompt, int, const QString& title) override {
    shown << title + QStringLiteral(": ") + prompt;
    return vb::vbOK;
  }
  QString InputBox(const QString& prompt, const QString&, const QString&, bool* cancelled) override {
    shown << prompt;
    if (cancelled) *cancelled = true;
    return QString();
  }
  QStringList shown;
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QString usage = QStringLiteral(
      "usage: mkcounty <project folder> --households N [--seed S] [--county 990101] "
      "[--model <Model folder>]");
  QStringList args = app.arguments().mid(1);
  if (args.isEmpty()) return Fail(usage);
  county::Options o;
  o.folder = QFileInfo(args.takeFirst()).absoluteFilePath();
  o.households = 0;
  while (args.size() >= 2) {
    const QString key = args.takeFirst(), value = args.takeFirst();
    bool ok = true;
    if (key == QLatin1String("--households"))
      o.households = value.toInt(&ok);
    else if (key == QLatin1String("--seed"))
      o.seed = value.toULongLong(&ok);
    else if (key == QLatin1String("--county"))
      o.county = value;
    else if (key == QLatin1String("--model"))
      o.model = value;
    else
      ok = false;
    if (!ok) return Fail(usage);
  }
  if (!args.isEmpty() || o.households < 1) return Fail(usage);
  // In the build tree the program folder is bin/ beside tools/.
  const QString built = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin"))
                            .absolutePath();
  if (qEnvironmentVariableIsEmpty("TARVOKIN_HOME") &&
      QFileInfo::exists(built + QStringLiteral("/Model/林权.fpd"))) {
    qputenv("TARVOKIN_HOME", built.toLocal8Bit());
    vb::App::ResetPath();
  }

  Collector messages;
  vb::SetResponder(&messages);
  // What 设置小班四至 and 同步属性 need, read as the program reads it at its start.
  if (!Startup::OpenSystemDatabase() || !Startup::CreateTempFolder() || !Startup::LinkLayerStandards())
    return Fail(QStringLiteral("cannot open the program's system database"));
  myMoNormal().LoadSysProjection();
  myMoNormal().LoadExportSiteCoordinateSystem();
  QElapsedTimer total;
  total.start();
  o.finished = [](const county::Phase& p) {
    std::printf("%8.2f s  %s\n", p.seconds, p.name.toUtf8().constData());
    std::fflush(stdout);
  };
  const QString error = county::Generate(o);
  std::printf("%8.2f s  total (%d households)\n", total.nsecsElapsed() / 1e9, o.households);
  myDbProject().CloseDataBase();
  vb::SetResponder(nullptr);
  for (const QString& m : messages.shown) Fail(m);
  if (!error.isEmpty()) return Fail(error);
  return messages.shown.isEmpty() ? 0 : 1;
}
