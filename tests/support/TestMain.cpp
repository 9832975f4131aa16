// The main of every test executable: Qt on its offscreen platform, a fresh
// temporary program folder (TARVOKIN_HOME) holding a copy of the built Model
// folder, and a responder that fails the test on any message box nobody
// scripted, and the same for common dialogs.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include "platform/vb/App.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ScriptedResponder.h"

namespace {

void CopyTree(const QString& from, const QString& to) {
  QDir src(from);
  QDir().mkpath(to);
  QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    QString f = it.next();
    QString target = to + QLatin1Char('/') + src.relativeFilePath(f);
    if (it.fileInfo().isDir())
      QDir().mkpath(target);
    else
      QFile::copy(f, target);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Tests on a real X display (labelled xvfb) take the one ./test.sh started.
  if (qgetenv("QT_QPA_PLATFORM") == "xcb" && qEnvironmentVariableIsEmpty("DISPLAY") &&
      !qEnvironmentVariableIsEmpty("TARVOKIN_TEST_DISPLAY"))
    qputenv("DISPLAY", qgetenv("TARVOKIN_TEST_DISPLAY"));
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);

  QTemporaryDir home;
  if (!home.isValid()) {
    fprintf(stderr, "cannot create a temporary program folder\n");
    return 2;
  }
  CopyTree(QStringLiteral(TARVOKIN_TEST_MODEL_DIR), home.path() + QStringLiteral("/Model"));
  QDir().mkpath(home.path() + QStringLiteral("/TEMP"));
  qputenv("TARVOKIN_HOME", home.path().toLocal8Bit());
  vb::App::ResetPath();

  // No scripted answers: any box or dialog that a test did not script fails it.
  testing_support::ScriptedResponder strict;
  testing_support::ScriptedDialogs strictDialogs;
  return RUN_ALL_TESTS();
}
