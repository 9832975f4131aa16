/*
 * Builds a table that pairs a window's name with a factory and an ownership flag, so that a test
 * can loop over windows of unrelated classes in one way. The caller takes the shared list, calls
 * an entry's factory with its map, works on the QWidget it gets back, and deletes that widget only
 * when the flag says so. Reading the list creates no window; that happens when a factory is
 * called. Of the factories, only the one for frmLayerLabel uses the map, and the others ignore the
 * argument.
 */
#pragma once
// The windows that no command of the main window opens (the thematic map
// tools, the layer-standard editor, the query panel …) and those that open
// from another window, made as their openers make them. Shared by the tests
// that walk every window of the program.

#include <QDialog>
#include <QList>
#include <QWidget>
#include <functional>

#include "controls/querypanel/SelectEdit.h"
#include "coordwin/frmProjectionList.h"
#include "databound/frmLog.h"
#include "editing/frmAddPointMore.h"
#include "editing/frmExactEdit.h"
#include "gps/frmGPXReader.h"
#include "gps/frmGPXSelect.h"
#include "kml/frmKMLReader.h"
#include "kml/frmOpenKML.h"
#include "kml/frmSetKMLSymbol.h"
#include "maptools/thematic/frmClassSymbol.h"
#include "maptools/thematic/frmLabel.h"
#include "maptools/thematic/frmLayerLabel.h"
#include "maptools/thematic/frmMoChart.h"
#include "maptools/thematic/frmSpecialSymbol.h"
#include "platform/mo/Map.h"
#include "query/MeasureWindow.h"
#include "query/frmSelectMap.h"
#include "registry/frmDic.h"
#include "registry/frmGYQLR.h"
#include "registry/frmLQZID.h"
#include "registry/frmMHDQGL.h"
#include "registry/frmMHFJ.h"
#include "registry/frmMHMap.h"
#include "standards/frmHB.h"
#include "standards/frmLayerStandard.h"

namespace testing_support {

// The table fills this aggregate by position, so a change in the order of the fields must be made
// in every entry too.
struct OutsideWindow {
  const char* window;
  std::function<QWidget*(mo::Map* map)> make;  // a window of the program's own, or one made here
  // Must agree with `make`: true beside a `new`, as for frmHB, and false beside an `Instance()` or
  // `ShowForm`, as for frmLabel. A wrong true would delete an object that the window's class hands
  // out, and a wrong false would leak one widget per call.
  bool owned;                                  // made here: the caller deletes it
};

// The list is built at the first call and, as the function is inline, shared by all the sources
// that include it.
inline const QList<OutsideWindow>& WindowsOutsideTheRegistry() {
  static const QList<OutsideWindow> windows = {
      {"frmLayerStandard", [](mo::Map*) { return new frmLayerStandard; }, true},
      {"frmHB", [](mo::Map*) { return new frmHB; }, true},
      {"frmOpenKML", [](mo::Map*) { return static_cast<QWidget*>(frmOpenKML::ShowForm(nullptr)); }, false},
      {"frmSetKMLSymbol", [](mo::Map*) { return &frmSetKMLSymbol::Instance(); }, false},
      {"frmKMLReader", [](mo::Map*) { return new frmKMLReader; }, true},
      {"frmLQZID", [](mo::Map*) { return new frmLQZID; }, true},
      {"frmMHDQGL", [](mo::Map*) { return new frmMHDQGL; }, true},
      {"frmDic", [](mo::Map*) { return new frmDic; }, true},
      {"frmGYQLR", [](mo::Map*) { return new frmGYQLR; }, true},
      {"frmMHFJ", [](mo::Map*) { return new frmMHFJ; }, true},
      {"frmMHMap", [](mo::Map*) { return new frmMHMap; }, true},
      {"frmLog", [](mo::Map*) { return new frmLog; }, true},
      {"frmGPXReader", [](mo::Map*) { return &frmGPXReader::Instance(); }, false},
      {"frmGPXSelect", [](mo::Map*) { return &frmGPXSelect::Instance(); }, false},
      {"frmProjectionList", [](mo::Map*) { return new frmProjectionList; }, true},
      {"frmAddPointMore", [](mo::Map*) { return &frmAddPointMore::Instance(); }, false},
      {"frmExactEdit", [](mo::Map*) { return &frmExactEdit::Instance(); }, false},
      {"frmSelectMap", [](mo::Map*) { return new frmSelectMap; }, true},
      {"MeasureWindow", [](mo::Map*) { return new MeasureWindow(MeasureWindow::Kind::Area); }, true},
      {"frmLabel", [](mo::Map*) { return &frmLabel::Instance(); }, false},
      {"frmLayerLabel", [](mo::Map* map) { return &frmLayerLabel::Instance(map); }, false},
      {"frmMoChart", [](mo::Map*) { return &frmMoChart::Instance(); }, false},
      {"frmClassSymbol", [](mo::Map*) { return &frmClassSymbol::Instance(); }, false},
      {"frmSpecialSymbol", [](mo::Map*) { return &frmSpecialSymbol::Instance(); }, false},
      {"SelectEdit",  // in a dialog
       [](mo::Map*) {
         auto* d = new QDialog;
         // The pointer is not kept because the dialog is the parent: deleting the dialog deletes
         // this control too. The caller therefore gets the dialog, not the control the entry is
         // named after.
         new SelectEdit(d);
         return static_cast<QWidget*>(d);
       },
       true},
  };
  return windows;
}

}  // namespace testing_support
