// mktemplates: makes the template layers of new projects from the shipped
// layer standard, so that templates and standard never disagree.
//
//   mktemplates <program folder>
//
// In the program folder's Model (the built one: Database.mdb, Settings.ini,
// SysProjection.prj) it writes 林区.shp (standard 林相图层, 面) and 林带.shp
// (林相图层, 线), each empty, with the system coordinate system as its .prj
// and a default symbol file (林区.xml, 林带.xml). Files of an earlier run are
// replaced. Every layer is checked against its standard afterwards; any
// failure (and any message the program would have shown) fails the tool.

#include <cstdio>

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include "coords/CoordinateGlobals.h"
#include "data/ParameterStores.h"
#include "data/VBDbOper.h"
#include "map/core/MoNormal.h"
#include "map/core/MoOpenShp.h"
#include "map/core/MoShapFile.h"
#include "platform/vb/App.h"
#include "platform/vb/Interaction.h"
#include "standards/MoLayerStandard.h"

namespace {

int Fail(const QString& message) {
  std::fprintf(stderr, "mktemplates: %s\n", message.toLocal8Bit().constData());
  return 1;
}

// Prints every message box instead of showing it; any box is a failure.
class Printer final : public vb::Responder {
 public:
  int MsgBox(const QString& prompt, int, const QString& title) override {
    Fail(title + QStringLiteral(": ") + prompt);
    failed = true;
    return vb::vbOK;
  }
  QString InputBox(const QString& prompt, const QString&, const QString&, bool* cancelled) override {
    Fail(prompt);
    failed = true;
    if (cancelled) *cancelled = true;
    return QString();
  }
  bool failed = false;
};

// The two templates in <home>/Model; 0 when both were made and match.
int MakeTemplates(const QString& home, const Printer& printer) {
  if (!OpenSystemDataBase(false))
    return Fail(QStringLiteral("cannot open ") + home + QStringLiteral("/Model/Database.mdb"));
  myMoNormal().LoadSysProjection();
  if (!mySysCoordinateSystem().IsDefined())
    return Fail(QStringLiteral("Model/SysProjection.prj holds no coordinate system"));
  MoLayerStandard& standards = myMoLayerStandard();
  if (!standards.DataBaseLink(myDbSystem().myConnectionString, false))
    return Fail(QStringLiteral("the system database holds no table 图层标准"));

  const QString model = home + QStringLiteral("/Model/");
  const QString name = QStringLiteral("林相图层");
  const struct {
    const char* file;
    const char* type;
  } templates[] = {{"林区", "面"}, {"林带", "线"}};
  MoShapFile files;
  for (const auto& t : templates) {
    const QString path = model + QString::fromUtf8(t.file) + QStringLiteral(".shp");
    const QString type = QString::fromUtf8(t.type);
    if (!files.DeleteShap(path)) return Fail(QStringLiteral("cannot remove ") + path);
    if (standards.GetIndeedFields(name, type).isEmpty())
      return Fail(QStringLiteral("no rows of standard %1 %2").arg(name, type));
    if (!standards.CreateNewLayer(name, type, path, mo::CoordSys(), false) || printer.failed)
      return Fail(QStringLiteral("cannot create ") + path);
    // Opening the layer writes its default symbol file.
    MoOpenShp opener;
    if (!opener.GetRecordset(path) ||
        !QFileInfo::exists(model + QString::fromUtf8(t.file) + QStringLiteral(".xml")))
      return Fail(QStringLiteral("cannot write the symbol file of ") + path);
    RecordsetPtr check;
    if (!standards.AscertainLayer_b(name, type, check, path) || printer.failed)
      return Fail(path + QStringLiteral(" does not match its standard"));
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc != 2) return Fail(QStringLiteral("usage: mktemplates <program folder>"));
  const QString home = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
  qputenv("TARVOKIN_HOME", home.toLocal8Bit());
  vb::App::ResetPath();
  Printer printer;
  vb::SetResponder(&printer);
  const int rc = MakeTemplates(home, printer);
  // Closed here: the shared connections must not outlive the table of open
  // files of the data-access layer at exit.
  myMoLayerStandard().BreakDataBaseLink();
  myDbSystem().CloseDataBase();
  vb::SetResponder(nullptr);
  return rc;
}
