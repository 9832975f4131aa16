/*
 * Offers the demo project with a yes/no question, generates its database if there is none yet and
 * puts it on the main window's project list. Refusal and a failed generation both return false
 * before the list is touched.
 */
#include "app/DemoCounty.h"

#include <QFileInfo>

#include "app/CountyGenerator.h"
#include "app/frmMain.h"
#include "foundation/VBProgressBar.h"
#include "platform/vb/App.h"
#include "platform/vb/Interaction.h"

namespace DemoCounty {

QString Folder() { return vb::App::Path() + QStringLiteral("/示例工程"); }

bool Offer(frmMain& main, const QString& countyCode, int households) {
  const QString question = QStringLiteral("是否打开示例工程？\n示例工程是本旗县的一个虚构工程（%1户林户），"
                                          "只用于熟悉本系统，存放在：\n")
                               .arg(households) +
                           Folder();
  if (vb::MsgBox(question, vb::vbYesNo, QStringLiteral("选择")) != vb::vbYes) return false;
  const QString database = Folder() + QStringLiteral("/林权.fpd");
  // The file's presence alone decides: an existing database is listed as it stands, and countyCode
  // and households have no effect on it.
  if (!QFileInfo::exists(database)) {
    county::Options options;
    options.folder = Folder();
    options.households = households;
    options.county = countyCode;
    // One step a phase of the generator.
    VBProgressBar progress;
    progress.SetProgressBar(0, false, 7, QStringLiteral("正在生成示例工程..."), &main);
    // Holds progress by reference, so it may be called only while this block runs.
    options.finished = [&progress](const county::Phase&) { progress.AddProgressBar(true); };
    const QString error = county::Generate(options);
    progress.CloseProgressBar();
    if (!error.isEmpty()) {
      vb::MsgBox(QStringLiteral("生成示例工程失败：") + error, vb::vbInformation, QStringLiteral("提示"));
      return false;
    }
  }
  main.AddProjectToList(database);
  return true;
}

}  // namespace DemoCounty
