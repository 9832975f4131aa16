#pragma once
// The demo county of a fresh installation (./run.sh starts the program with
// --offer-demo): after the first run's login, the program offers a synthetic
// project of the registered county, built once into the program folder by
// the county generator and then opened like any project.

#include <QString>

class frmMain;

namespace DemoCounty {

// <program folder>/示例工程
QString Folder();

// Asks whether to open the demo project of `countyCode` with `households`
// households; on Yes builds it unless it is there (under a progress window)
// and makes it the last project of the recent list, which the main window
// then opens. True when the demo project is ready.
bool Offer(frmMain& main, const QString& countyCode, int households = 10000);

}  // namespace DemoCounty
