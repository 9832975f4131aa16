// The windows that no command of the main window opens (the thematic map
// tools, the layer-standard editor, the query panel …) and those that open
// from another window: none lets Enter press a button that deletes, as the
// walk over the main window's commands checks for the others.

#include <gtest/gtest.h>

#include <QDialog>
#include <functional>
#include <memory>

#include "controls/querypanel/SelectEdit.h"
#include "coordwin/frmProjectionList.h"
#include "databound/frmLog.h"
#include "editing/frmAddPointMore.h"
#include "editing/frmExactEdit.h"
#include "gps/frmGPXReader.h"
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
#include "tests/app/DecliningUser.h"

namespace {

using testing_support::Decliner;
using testing_support::DeletingDefaults;
using testing_support::DialogCanceller;

TEST(WindowsOutsideTheRegistry, NoneLetsEnterPressAButtonThatDeletes) {
  struct Case {
    const char* window;
    std::function<QWidget*()> make;  // a window of the program's own, or one made here (owned)
    bool owned;
  };
  mo::Map map;
  const Case cases[] = {
      {"frmLayerStandard", [] { return new frmLayerStandard; }, true},
      {"frmHB", [] { return new frmHB; }, true},
      {"frmOpenKML", [] { return static_cast<QWidget*>(frmOpenKML::ShowForm(nullptr)); }, false},
      {"frmSetKMLSymbol", [] { return &frmSetKMLSymbol::Instance(); }, false},
      {"frmKMLReader", [] { return new frmKMLReader; }, true},
      {"frmLQZID", [] { return new frmLQZID; }, true},
      {"frmMHDQGL", [] { return new frmMHDQGL; }, true},
      {"frmDic", [] { return new frmDic; }, true},
      {"frmGYQLR", [] { return new frmGYQLR; }, true},
      {"frmMHFJ", [] { return new frmMHFJ; }, true},
      {"frmMHMap", [] { return new frmMHMap; }, true},
      {"frmLog", [] { return new frmLog; }, true},
      {"frmGPXReader", [] { return &frmGPXReader::Instance(); }, false},
      {"frmProjectionList", [] { return new frmProjectionList; }, true},
      {"frmAddPointMore", [] { return &frmAddPointMore::Instance(); }, false},
      {"frmExactEdit", [] { return &frmExactEdit::Instance(); }, false},
      {"frmSelectMap", [] { return new frmSelectMap; }, true},
      {"MeasureWindow", [] { return new MeasureWindow(MeasureWindow::Kind::Area); }, true},
      {"frmLabel", [] { return &frmLabel::Instance(); }, false},
      {"frmLayerLabel", [&map] { return &frmLayerLabel::Instance(&map); }, false},
      {"frmMoChart", [] { return &frmMoChart::Instance(); }, false},
      {"frmClassSymbol", [] { return &frmClassSymbol::Instance(); }, false},
      {"frmSpecialSymbol", [] { return &frmSpecialSymbol::Instance(); }, false},
      {"SelectEdit (in a dialog)",
       [] {
         auto* d = new QDialog;
         new SelectEdit(d);
         return static_cast<QWidget*>(d);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window);
    Decliner boxes;
    DialogCanceller dialogs;
    QWidget* w = c.make();
    std::unique_ptr<QWidget> owned(c.owned ? w : nullptr);
    w->show();
    EXPECT_EQ(DeletingDefaults(*w).join(QStringLiteral(", ")).toStdString(), "");
    w->hide();
  }
}

}  // namespace
