// The style dialog: its three modes, the caption with the layer standard,
// which marker controls show, the colour and font boxes, 确定 writing the
// display part of the symbol file and reloading the layer list, 返回 putting
// the layer's symbol back (also when the snapshot file is gone), the symbol
// alone, and the "当前" scale.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <cmath>
#include <functional>

#include "map/display/Legend.h"
#include "map/display/MoSymbol.h"
#include "map/display/frmSetMOSymbol.h"
#include "platform/mo/Map.h"
#include "platform/mo/ShapeTypes.h"
#include "platform/vb/Screen.h"
#include "tests/map/core/OpenerFixtures.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ScriptedResponder.h"

namespace {

using vb::Screen::PxX;
using vb::Screen::PxY;

using testing_support::ScriptedDialogs;
using testing_support::ScriptedResponder;

// Sends a press without a release, which is what the colour boxes answer to. sendEvent returns
// after the handler has finished, so a scripted dialog is already answered when the next line
// runs. A disabled widget ignores the press.
void Click(QWidget* w) {
  QMouseEvent e(QEvent::MouseButtonPress, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)),
                Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &e);
}

// The font boxes open their dialog on a double click; like Click, this returns once the handler is
// done.
void DoubleClick(QWidget* w) {
  QMouseEvent e(QEvent::MouseButtonDblClick, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)),
                Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &e);
}


// The dialog is one window shared by all tests through myfrmSetMOSymbol(), while the folder, map
// and legend are new for each test. Whatever a test leaves open or installed on the dialog would
// reach the next one, so TearDown closes the window and drops both hooks.
class StyleDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mDir.isValid());
    mFolder = mDir.path() + "/";
    mMap.resize(400, 300);
    mLegend.setMapSource(&mMap);
  }
  void TearDown() override {
    frmSetMOSymbol& w = myfrmSetMOSymbol();
    if (w.isVisible()) w.done(QDialog::Rejected);
    // Both hooks are static and the tests install lambdas that capture their locals, so they must
    // not outlive the test.
    frmSetMOSymbol::SetLayerStandardNamer(nullptr);
    frmSetMOSymbol::SetKmlStyleOpener(nullptr);
  }

  // A shapefile layer `name` of `type` in the folder, on the map.
  mo::MapLayer Layer(const QString& name, int type) {
    opener_test::MakeShapefile(mFolder, name, type);
    std::optional<mo::MapLayer> layer = frmSetMOSymbol::OpenShapeLayer(mFolder + name + ".shp");
    EXPECT_TRUE(layer);
    // EXPECT does not stop the function, so this return keeps the empty optional from being
    // dereferenced below.
    if (!layer) return mo::MapLayer();
    EXPECT_TRUE(mMap.Layers().Add(*layer));
    // The returned layer and the one on the map share one symbol: an edit made through the dialog
    // on this copy shows on the map's layer too.
    return *layer;
  }
  // The tag holds the layer's folder with its closing slash, so layer 林区 has its symbol file
  // 林区.xml beside the shapefile.
  QString SymbolFile(const mo::MapLayer& layer) const {
    return layer.Tag() + layer.Name() + ".xml";
  }

  // Opens the dialog; `during` runs while it is open, also when it is modal
  // (where it must close the window; a window left open is closed after it).
  mo::Symbol* Open(mo::MapLayer* layer, mo::Symbol* symbol, const std::function<void()>& during,
                   bool withLegend = true) {
    // A modal dialog blocks inside ShowSetMOSymbol, so the timer runs the callback from the
    // dialog's own event loop. A modeless one returns at once, and the callback runs after the
    // call. The flag keeps it from running twice. A modeless window stays open when Open returns,
    // unless the callback closed it.
    frmSetMOSymbol& w = myfrmSetMOSymbol();
    bool ran = false;
    auto run = [&] {
      ran = true;
      during();
    };
    QObject guard;  // ends the timer with this call
    QTimer::singleShot(0, &guard, [&] {
      if (!ran && w.IsModalSession()) {
        run();
        // Without this a callback that forgot to close the modal window would leave
        // ShowSetMOSymbol waiting for ever.
        if (w.isVisible()) w.done(QDialog::Rejected);
      }
    });
    mo::Symbol* out =
        MoSymbol().ShowSetMOSymbol(withLegend ? &mLegend : nullptr, &mMap, layer, symbol);
    // If nothing was shown, as with neither layer nor symbol, the window is not visible and the
    // callback is skipped.
    if (!ran && w.isVisible()) run();
    // The timer may still be pending after a modeless opening; when it fires here, it finds the
    // flag set or no modal session and does nothing.
    opener_test::Settle();
    return out;
  }

  QTemporaryDir mDir;
  QString mFolder;
  mo::Map mMap;
  Legend mLegend;
};

TEST_F(StyleDialog, TheModeDecidesHeightExtraControlsAndModality) {
  // Heights and button positions are in twips, as the dialog's own functions return them; PxY
  // turns them into the pixels that the widgets use.
  struct Case {
    const char* what;
    frmSetMOSymbol::Mode mode;
    int height, buttonsTop;
    bool extras, modal;
  };
  const Case cases[] = {
      {"file layer", frmSetMOSymbol::FileLayerMode, 3825, 3075, true, false},
      {"layer without file", frmSetMOSymbol::LayerWithoutFileMode, 2620, 1840, false, true},
      {"symbol alone", frmSetMOSymbol::SymbolAloneMode, 2620, 1840, false, true},
  };
  mo::MapLayer fileLayer = Layer("面", mo::moShapeTypePolygon);
  mo::MapLayer noFile = frmSetMOSymbol::OpenShapeLayer(mFolder + "面.shp").value();
  // The layer opens from a real shapefile, but its tag points to a folder that does not exist.
  // That alone moves it from the file mode to the mode without a file, which is modal and has no
  // extra controls.
  noFile.SetTag(mFolder + "gone/");
  mo::Symbol alone;
  alone.SetSymbolType(mo::moLineSymbol);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    mo::MapLayer* layer = c.mode == frmSetMOSymbol::FileLayerMode          ? &fileLayer
                          : c.mode == frmSetMOSymbol::LayerWithoutFileMode ? &noFile
                                                                           : nullptr;
    frmSetMOSymbol& w = myfrmSetMOSymbol();
    bool seen = false;
    Open(layer, layer ? nullptr : &alone, [&] {
      seen = true;
      EXPECT_TRUE(w.isVisible());
      EXPECT_EQ(w.CurrentMode(), c.mode);
      EXPECT_EQ(w.IsModalSession(), c.modal);
      EXPECT_EQ(w.isModal(), c.modal);
      EXPECT_EQ(frmSetMOSymbol::FormHeightTwips(c.mode), c.height);
      EXPECT_EQ(frmSetMOSymbol::ButtonsTopTwips(c.mode), c.buttonsTop);
      EXPECT_EQ(w.Command2->y(), PxY(c.buttonsTop));
      EXPECT_EQ(w.Command1->y(), PxY(c.buttonsTop));
      // The window may be taller than needed, but it must not cut off the buttons.
      EXPECT_GE(w.height(), w.Command2->geometry().bottom());
      EXPECT_EQ(w.FrameOther->isVisibleTo(&w), c.extras);
      EXPECT_EQ(w.Command3->isVisibleTo(&w), c.extras);
      // Only the frame of the symbol's kind shows.
      const bool line = c.mode == frmSetMOSymbol::SymbolAloneMode;
      EXPECT_EQ(w.FrameFill->isVisibleTo(&w), !line);
      EXPECT_EQ(w.FrameLine->isVisibleTo(&w), line);
      EXPECT_FALSE(w.FramePoint->isVisibleTo(&w));
      // 返回 has to be pressed inside the callback, since two of the three modes are modal and would
      // not return otherwise.
      w.Command1->click();
    });
    // The checks above sit in a callback, so a dialog that never opened would skip them without a
    // failure; this line catches that.
    EXPECT_TRUE(seen);
    EXPECT_FALSE(w.isVisible());
  }
}

TEST_F(StyleDialog, EachShapeTypeShowsItsOwnFrame) {
  struct Case {
    const char* name;
    int type;
  };
  for (const Case& c : {Case{"点", mo::moShapeTypePoint}, Case{"线", mo::moShapeTypeLine},
                        Case{"面", mo::moShapeTypePolygon}}) {
    SCOPED_TRACE(c.name);
    mo::MapLayer layer = Layer(c.name, c.type);
    frmSetMOSymbol& w = myfrmSetMOSymbol();
    Open(&layer, nullptr, [&] {
      EXPECT_EQ(w.FramePoint->isVisibleTo(&w), c.type == mo::moShapeTypePoint);
      EXPECT_EQ(w.FrameLine->isVisibleTo(&w), c.type == mo::moShapeTypeLine);
      EXPECT_EQ(w.FrameFill->isVisibleTo(&w), c.type == mo::moShapeTypePolygon);
    });
    // A layer with its file opens modeless, so the window is still open here and must be closed
    // before the next shape type.
    w.Command1->click();
  }
}

TEST_F(StyleDialog, TheCaptionNamesTheLayerStandard) {
  mo::MapLayer layer = Layer("林区", mo::moShapeTypePolygon);
  frmSetMOSymbol& w = myfrmSetMOSymbol();
  Open(&layer, nullptr, [] {});
  EXPECT_EQ(w.windowTitle(), "样式设置(图层标准:未知图层)");
  w.Command1->click();

  int asked = 0;
  // The namer receives the layer's records. It answers with a name for exactly one record, so the
  // caption below also shows that the right number of records was passed on.
  frmSetMOSymbol::SetLayerStandardNamer([&](mo::Recordset& records) {
    ++asked;
    return records.Count() == 1 ? QStringLiteral("林区标准") : QString();
  });
  Open(&layer, nullptr, [] {});
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(w.windowTitle(), "样式设置(图层标准:林区标准)");
  // 确定 keeps the standard's name as the layer's name.
  w.Command2->click();
  EXPECT_EQ(MoSymbol().ReadSymbol(SymbolFile(layer))->LayerName, "林区标准");

  mo::Symbol alone;
  Open(nullptr, &alone, [&] {
    EXPECT_EQ(w.windowTitle(), "样式设置");
    w.Command1->click();
  });
}

TEST_F(StyleDialog, TheMarkerStyleDecidesWhichControlsShow) {
  struct Case {
    int style;
    bool fontControls, outlineControls;
  };
  // The combo index is the marker style itself. Styles 0 to 2 have an outline and no font, style 3
  // has neither, and style 4 has the font, character and rotation controls but no outline.
  const Case cases[] = {
      {0, false, true}, {1, false, true}, {2, false, true}, {3, false, false}, {4, true, false}};
  mo::MapLayer layer = Layer("点", mo::moShapeTypePoint);
  frmSetMOSymbol& w = myfrmSetMOSymbol();
  Open(&layer, nullptr, [] {});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    w.ComboPointStyle->setCurrentIndex(c.style);
    EXPECT_EQ(layer.Symbol().Style(), c.style);
    for (QWidget* f :
         {(QWidget*)w.BoxPointFont, (QWidget*)w.ComboPointChar, (QWidget*)w.ScrollPointRotation,
          (QWidget*)w.CheckCenterOnAscent, (QWidget*)w.LabelPointFont, (QWidget*)w.LabelPointChar,
          (QWidget*)w.LabelPointRotation})
      EXPECT_EQ(f->isVisibleTo(&w), c.fontControls) << f->metaObject()->className();
    for (QWidget* o : {(QWidget*)w.BoxPointOutlineColor, (QWidget*)w.LabelPointOutlineColor,
                       (QWidget*)w.CheckPointOutline})
      EXPECT_EQ(o->isVisibleTo(&w), c.outlineControls);
  }
  // Unticking the outline disables its colour box.
  w.ComboPointStyle->setCurrentIndex(0);
  // Ticked first so that the untick below is a real change; setChecked sends no signal when the
  // state stays the same.
  w.CheckPointOutline->setChecked(true);
  EXPECT_TRUE(w.BoxPointOutlineColor->isEnabled());
  w.CheckPointOutline->setChecked(false);
  EXPECT_FALSE(w.BoxPointOutlineColor->isEnabled());
  EXPECT_FALSE(layer.Symbol().Outline());
  w.Command1->click();
}

TEST_F(StyleDialog, ANewMarkerFontStartsAtCharacterZero) {
  mo::MapLayer layer = Layer("点", mo::moShapeTypePoint);
  mo::Symbol& s = layer.Symbol();
  s.SetStyle(mo::moTrueTypeMarker);
  QFont old("Noto Serif CJK SC");
  // A fractional size shows the rounding: the font dialog is asked to start at 15 points for 14.6.
  old.setPointSizeF(14.6);
  s.SetFont(old);
  // Any character other than 0 will do here; it must survive the cancelled dialog and be reset by
  // the accepted one.
  s.SetCharacterIndex(65);
  frmSetMOSymbol& w = myfrmSetMOSymbol();
  Open(&layer, nullptr, [] {});
  EXPECT_EQ(w.ComboPointChar->currentIndex(), 65);

  // A cancelled dialog changes nothing.
  {
    // The block ends this script before the next one is set up, so the request count belongs to
    // the cancelled dialog alone.
    ScriptedDialogs dialogs;
    dialogs.Cancel(ctl::DialogKind::Font);
    DoubleClick(w.BoxPointFont);
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    const ctl::DialogRequest& r = dialogs.Requests()[0];
    EXPECT_EQ(r.flags, 259);
    EXPECT_EQ(r.fontName, "Noto Serif CJK SC");
    EXPECT_EQ(r.fontSize, 15);  // whole points
    EXPECT_EQ(s.CharacterIndex(), 65);
  }
  ScriptedDialogs dialogs;
  // After the name and size come bold, italic and underline; the last number is the colour.
  dialogs.Font("Noto Sans CJK SC", 12, true, false, true, false, 255);
  DoubleClick(w.BoxPointFont);
  EXPECT_EQ(dialogs.Pending(), 0u);
  EXPECT_EQ(s.CharacterIndex(), 0);
  EXPECT_EQ(w.ComboPointChar->currentIndex(), 0);
  EXPECT_EQ(s.Font().family(), "Noto Sans CJK SC");
  EXPECT_DOUBLE_EQ(s.Font().pointSizeF(), 12);
  EXPECT_TRUE(s.Font().bold());
  EXPECT_TRUE(s.Font().underline());
  EXPECT_EQ(w.BoxPointFont->text(), "Noto Sans CJK SC");
  EXPECT_EQ(w.ComboPointChar->font().family(), "Noto Sans CJK SC");
  w.Command1->click();
}

TEST_F(StyleDialog, AnOutlineColourBoxAnswersOnlyWhileTheOutlineIsShown) {
  mo::MapLayer layer = Layer("面", mo::moShapeTypePolygon);
  // Set before opening, because the dialog takes the state of its boxes from the symbol when it
  // opens.
  layer.Symbol().SetOutline(false);
  layer.Symbol().SetOutlineColor(0);
  frmSetMOSymbol& w = myfrmSetMOSymbol();
  Open(&layer, nullptr, [] {});
  EXPECT_FALSE(w.BoxFillOutlineColor->isEnabled());
  EXPECT_FALSE(w.ComboFillSize->isEnabled());
  {
    ScriptedDialogs dialogs;  // any dialog would fail the test
    Click(w.BoxFillOutlineColor);
    EXPECT_TRUE(dialogs.Requests().empty());
  }
  w.CheckFillOutline->setChecked(true);
  EXPECT_TRUE(layer.Symbol().Outline());
  ScriptedDialogs dialogs;
  // Answers are used in the order they are queued: the first click gets yellow's value 65535, the
  // second a cancel. The second request must start from 65535, which shows that the box remembers
  // the chosen colour.
  dialogs.Color(65535).Cancel(ctl::DialogKind::Color);
  Click(w.BoxFillOutlineColor);
  EXPECT_EQ(layer.Symbol().OutlineColor(), 65535);
  EXPECT_EQ(w.BoxColor(w.BoxFillOutlineColor), 65535);
  // A cancel keeps the box's colour.
  Click(w.BoxFillOutlineColor);
  ASSERT_EQ(dialogs.Requests().size(), 2u);
  EXPECT_EQ(dialogs.Requests()[1].color, 65535);
  EXPECT_EQ(layer.Symbol().OutlineColor(), 65535);
  w.Command1->click();
}

TEST_F(StyleDialog, OkWritesTheDisplayPartKeepsTheKmlPartAndReloadsTheList) {
  mo::MapLayer layer = Layer("林区", mo::moShapeTypePolygon);
  ORVEXSymbol before;
  before.MoSymbol = layer.Symbol();
  // The KML name and line width are not edited in this dialog. Values set here have to come back
  // unchanged after 确定, which shows that the file's record is updated and not replaced by a new
  // one.
  before.KMLLayerName = "林区KML";
  before.StyleLineWidth = 2.5;
  before.LableFieldName = "编号";
  before.MapShowScale = 20000;
  ASSERT_TRUE(MoSymbol().WriteSymbol(SymbolFile(layer), before));

  frmSetMOSymbol& w = myfrmSetMOSymbol();
  Open(&layer, nullptr, [] {});
  EXPECT_EQ(w.ComboLabelField->currentText(), "编号");
  EXPECT_EQ(w.TextMapScale->text(), "20000");
  ScriptedDialogs dialogs;
  // The colour answer serves the click and the font answer the double click, so the two calls
  // below must keep this order.
  dialogs.Color(255).Font("Noto Sans CJK SC", 11, false, true, false, false, 65280);
  Click(w.BoxFillColor);
  DoubleClick(w.BoxLabelFont);
  EXPECT_EQ(layer.Symbol().Color(), 255);  // at once, on the layer
  w.ComboFillStyle->setCurrentIndex(mo::moCrossFill);
  w.TextLabelScale->setText("5000.5");  // halves to even
  w.TextMapScale->setText("一万");      // not a number: the rule stays
  // The legend has not been loaded yet, so the rows counted at the end can come only from the
  // reload that 确定 triggers.
  EXPECT_EQ(mLegend.RowCount(), 0);
  w.Command2->click();
  EXPECT_FALSE(w.isVisible());

  const auto after = MoSymbol().ReadSymbol(SymbolFile(layer));
  ASSERT_TRUE(after);
  EXPECT_EQ(after->MoSymbol.Color(), 255);
  EXPECT_EQ(after->MoSymbol.Style(), mo::moCrossFill);
  // 5000.5 lies midway between 5000 and 5001 and goes to the even one; rounding halves up would
  // store 5001.
  EXPECT_EQ(after->LableShowScale, 5000);
  EXPECT_EQ(after->MapShowScale, 20000);
  EXPECT_EQ(after->LableFieldName, "编号");
  EXPECT_EQ(after->LableFieldFont.family(), "Noto Sans CJK SC");
  EXPECT_TRUE(after->LableFieldFont.italic());
  EXPECT_EQ(after->LableFieldFontForeColor, 65280);
  EXPECT_EQ(after->LayerName, "未知图层");
  EXPECT_EQ(after->KMLLayerName, "林区KML");
  EXPECT_DOUBLE_EQ(after->StyleLineWidth, 2.5);
  EXPECT_EQ(layer.Symbol().Style(), mo::moCrossFill);
  EXPECT_EQ(mLegend.RowCount(), mMap.Layers().Count());
}

// The layer name in the file is the layer standard's to give: without a
// standard to ask, 确定 keeps the stored name, though the caption says
// "未知图层"; a standard that knows no name for the layer stores "未知图层".
TEST_F(StyleDialog, OnlyTheLayerStandardRenamesTheStoredLayer) {
  mo::MapLayer layer = Layer("林区", mo::moShapeTypePolygon);
  ORVEXSymbol record;
  record.MoSymbol = layer.Symbol();
  record.LayerName = "林区图层";
  ASSERT_TRUE(MoSymbol().WriteSymbol(SymbolFile(layer), record));
  frmSetMOSymbol& w = myfrmSetMOSymbol();
  Open(&layer, nullptr, [] {});
  EXPECT_EQ(w.windowTitle(), "样式设置(图层标准:未知图层)");
  w.Command2->click();
  EXPECT_EQ(MoSymbol().ReadSymbol(SymbolFile(layer))->LayerName, "林区图层");

  // An installed namer that returns an empty string differs from having no namer: the first
  // replaces the stored 林区图层, the second kept it above.
  frmSetMOSymbol::SetLayerStandardNamer([](mo::Recordset&) { return QString(); });
  Open(&layer, nullptr, [] {});
  w.Command2->click();
  EXPECT_EQ(MoSymbol().ReadSymbol(SymbolFile(layer))->LayerName, "未知图层");
}

TEST_F(StyleDialog, ALabelFieldThatIsNoFieldOfTheLayerIsStoredEmpty) {
  mo::MapLayer layer = Layer("林区", mo::moShapeTypePolygon);
  ORVEXSymbol record;
  record.MoSymbol = layer.Symbol();
  record.LableFieldName = "不存在";
  ASSERT_TRUE(MoSymbol().WriteSymbol(SymbolFile(layer), record));
  frmSetMOSymbol& w = myfrmSetMOSymbol();
  Open(&layer, nullptr, [] {});
  EXPECT_EQ(w.ComboLabelField->count(), 1);
  // The combo lists the layer's one field and not the stored name, so nothing is selected.
  // Pressing 确定 then writes an empty field name over 不存在.
  EXPECT_EQ(w.ComboLabelField->currentIndex(), -1);
  w.Command2->click();
  EXPECT_EQ(MoSymbol().ReadSymbol(SymbolFile(layer))->LableFieldName, "");
}

TEST_F(StyleDialog, ASymbolFileThatCannotBeWrittenIsReported) {
  mo::MapLayer layer = Layer("林区", mo::moShapeTypePolygon);
  // A directory cannot be opened as a file for writing, so the write fails whatever rights the
  // test runs with.
  ASSERT_TRUE(QDir().mkpath(SymbolFile(layer)));  // a folder in the file's place
  frmSetMOSymbol& w = myfrmSetMOSymbol();
  Open(&layer, nullptr, [] {});
  w.ComboFillStyle->setCurrentIndex(mo::moTransparentFill);
  ScriptedResponder boxes;
  boxes.Msg(vb::vbOK, "样式文件写入失败！");
  w.Command2->click();
  EXPECT_EQ(boxes.Pending(), 0u);
  // The failed write does not undo the edit: the layer keeps its new style and the window closes
  // as after a normal 确定.
  EXPECT_EQ(layer.Symbol().Style(), mo::moTransparentFill);
  EXPECT_FALSE(w.isVisible());
}

// The same layer goes through three rounds: snapshot file intact, deleted and cut short. Each
// round must bring back colour 16711680 and the solid fill, from memory if the file is of no use,
// and the next round starts from that state.
TEST_F(StyleDialog, BackRestoresTheLayersLookAndLeavesTheFileAlone) {
  enum Snapshot { Intact, Deleted, Garbled };
  mo::MapLayer layer = Layer("林区", mo::moShapeTypePolygon);
  layer.Symbol().SetColor(16711680);
  ORVEXSymbol record;
  record.MoSymbol = layer.Symbol();
  ASSERT_TRUE(MoSymbol().WriteSymbol(SymbolFile(layer), record));
  // The raw bytes are kept, so even a rewrite with equal values but another layout would be
  // noticed.
  const QByteArray file = opener_test::ReadBytes(SymbolFile(layer));
  frmSetMOSymbol& w = myfrmSetMOSymbol();
  for (Snapshot snapshot : {Intact, Deleted, Garbled}) {
    SCOPED_TRACE(int(snapshot));
    Open(&layer, nullptr, [] {});
    ScriptedDialogs dialogs;
    dialogs.Color(255);
    Click(w.BoxFillColor);
    w.ComboFillStyle->setCurrentIndex(mo::moGrayFill);
    EXPECT_EQ(layer.Symbol().Color(), 255);
    // The snapshot is written when the dialog opens, so it can be damaged only after Open has
    // returned.
    if (snapshot == Deleted) QFile::remove(frmSetMOSymbol::SnapshotPath());
    if (snapshot == Garbled) {
      // The file object lives in this block so that it is closed, and its text written out, before
      // 返回 reads the snapshot.
      QFile f(frmSetMOSymbol::SnapshotPath());
      ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      f.write("<ORVEX><MOSymbol>");
    }
    w.Command1->click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(layer.Symbol().Color(), 16711680);
    EXPECT_EQ(layer.Symbol().Style(), mo::moSolidFill);
    EXPECT_EQ(opener_test::ReadBytes(SymbolFile(layer)), file);
  }
}

TEST_F(StyleDialog, TheSnapshotFolderIsMadeWhenMissing) {
  mo::MapLayer layer = Layer("林区", mo::moShapeTypePolygon);
  // Removes the whole folder, not just the file, so opening has to create the path before it can
  // save the snapshot.
  QDir(QFileInfo(frmSetMOSymbol::SnapshotPath()).path()).removeRecursively();
  Open(&layer, nullptr, [] {});
  EXPECT_TRUE(MoSymbol().ReadSymbol(frmSetMOSymbol::SnapshotPath()));
  myfrmSetMOSymbol().Command1->click();
}

TEST_F(StyleDialog, ASymbolAloneIsEditedModallyAndReturned) {
  mo::Symbol highlight;
  highlight.SetSymbolType(mo::moFillSymbol);
  frmSetMOSymbol& w = myfrmSetMOSymbol();
  // The mode is modal, so the edit and 确定 both happen in the callback. Open returns the very
  // symbol passed in, edited in place.
  mo::Symbol* out = Open(nullptr, &highlight, [&] {
    w.ComboFillStyle->setCurrentIndex(mo::moDiagonalCrossFill);
    w.Command2->click();
  });
  EXPECT_EQ(out, &highlight);
  EXPECT_EQ(highlight.Style(), mo::moDiagonalCrossFill);
  EXPECT_EQ(mLegend.RowCount(), 0);  // no layer: nothing written, the list reloads empty

  // 返回 puts the symbol back as it was.
  out = Open(nullptr, &highlight, [&] {
    w.ComboFillStyle->setCurrentIndex(mo::moSolidFill);
    EXPECT_EQ(highlight.Style(), mo::moSolidFill);
    w.Command1->click();
  });
  // The edit to a solid fill reached the symbol at once, and 返回 took it back to the style
  // confirmed in the first session, not to the original one.
  EXPECT_EQ(highlight.Style(), mo::moDiagonalCrossFill);
}

TEST_F(StyleDialog, NeitherLayerNorSymbolShowsNothing) {
  frmSetMOSymbol& w = myfrmSetMOSymbol();
  bool ran = false;
  EXPECT_EQ(Open(nullptr, nullptr, [&] { ran = true; }), nullptr);
  EXPECT_FALSE(ran);
  EXPECT_FALSE(w.isVisible());
}

TEST_F(StyleDialog, ALayerWithoutSymbolHandsBackTheLayersOwn) {
  mo::MapLayer layer = Layer("线", mo::moShapeTypeLine);
  mo::Symbol* out = Open(&layer, nullptr, [] {});
  EXPECT_EQ(out, &layer.Symbol());
  // The dialog is modeless and still open here, so the edit arrives after the pointer was handed
  // back. Reading the size through the map's own layer shows that both share the symbol.
  myfrmSetMOSymbol().ComboLineSize->setCurrentIndex(7);
  EXPECT_EQ(mMap.Layers().Item(0).AsMapLayer()->Symbol().Size(), 7);
  myfrmSetMOSymbol().Command2->click();
}

TEST_F(StyleDialog, CurrentPutsTheMapsScaleDenominator) {
  mo::MapLayer layer = Layer("林区", mo::moShapeTypePolygon);
  frmSetMOSymbol& w = myfrmSetMOSymbol();
  Open(&layer, nullptr, [] {});
  // Scale is ground width over screen width, both in inches: map units count as metres at 39.37
  // inches each, and 1440 twips make an inch. A view 100 units wide on a 6000 twip map gives 3937
  // / 4.1667, about 944.9, cut to 944.
  const double expected = std::floor(mMap.Extent().Width() * 39.37 / (mMap.WidthTwips() / 1440.0));
  w.CommandLabelScale->click();
  EXPECT_EQ(w.TextLabelScale->text(), QString::number(qint64(expected)));
  // The two 当前 buttons are independent: the label button must leave the map scale as it was.
  EXPECT_EQ(w.TextMapScale->text(), "-1");
  w.CommandMapScale->click();
  EXPECT_EQ(w.TextMapScale->text(), QString::number(qint64(expected)));
  w.TextMapScale->setText("-1");
  w.Command2->click();
  const auto after = MoSymbol().ReadSymbol(SymbolFile(layer));
  EXPECT_EQ(after->LableShowScale, qint64(expected));
  EXPECT_EQ(after->MapShowScale, -1);

  // Without a map nothing happens.
  mo::Symbol* none = nullptr;
  // The same window is shown again without legend and map. The text abc is put in so that a click
  // that wrote anything at all would be seen.
  w.ShowForm(nullptr, nullptr, &layer, none);
  w.TextLabelScale->setText("abc");
  w.CommandLabelScale->click();
  EXPECT_EQ(w.TextLabelScale->text(), "abc");
  w.Command1->click();
}

TEST_F(StyleDialog, TheKmlButtonWaitsForItsWindowAndNeedsTheSymbolFile) {
  mo::MapLayer layer = Layer("林区", mo::moShapeTypePolygon);
  frmSetMOSymbol& w = myfrmSetMOSymbol();
  Open(&layer, nullptr, [] {});
  EXPECT_FALSE(w.Command3->isEnabled());
  w.Command1->click();

  QStringList opened;
  // The button's state is set when the dialog opens, so the test closes the window, installs the
  // opener and opens it again.
  frmSetMOSymbol::SetKmlStyleOpener([&](const QString& path) { opened << path; });
  Open(&layer, nullptr, [] {});
  EXPECT_TRUE(w.Command3->isEnabled());
  // The file is checked at the click, not at opening: the button stays enabled, but without the
  // symbol file the opener is not called. Once a record is written, the same button works in the
  // same session.
  QFile::remove(SymbolFile(layer));
  w.Command3->click();
  EXPECT_TRUE(opened.isEmpty());
  ASSERT_TRUE(MoSymbol().WriteSymbol(SymbolFile(layer), ORVEXSymbol()));
  w.Command3->click();
  EXPECT_EQ(opened, QStringList{SymbolFile(layer)});
  w.Command1->click();
}

TEST_F(StyleDialog, OpeningAgainRetargetsAndKeepsTheFirstLayersEdits) {
  mo::MapLayer first = Layer("甲", mo::moShapeTypePolygon);
  mo::MapLayer second = Layer("乙", mo::moShapeTypeLine);
  frmSetMOSymbol& w = myfrmSetMOSymbol();
  Open(&first, nullptr, [] {});
  w.ComboFillStyle->setCurrentIndex(mo::moHorizontalFill);
  // The window is still open for the first layer. Opening it for the second moves it over without
  // 确定 or 返回, so the first layer keeps its unconfirmed fill and a later 返回 no longer reaches it.
  Open(&second, nullptr, [] {});
  EXPECT_TRUE(w.FrameLine->isVisibleTo(&w));
  EXPECT_EQ(first.Symbol().Style(), mo::moHorizontalFill);
  // 返回 now concerns the second layer only.
  w.ComboLineStyle->setCurrentIndex(mo::moDotLine);
  w.Command1->click();
  EXPECT_EQ(second.Symbol().Style(), mo::moSolidLine);
  EXPECT_EQ(first.Symbol().Style(), mo::moHorizontalFill);

  // A modal request while it is open modeless takes the window over.
  Open(&first, nullptr, [] {});
  mo::Symbol alone;
  Open(nullptr, &alone, [&] {
    EXPECT_TRUE(w.IsModalSession());
    EXPECT_EQ(w.CurrentMode(), frmSetMOSymbol::SymbolAloneMode);
    // Another request meanwhile is refused; the edits still go to the first.
    mo::Symbol other;
    mo::Symbol* asked = &other;
    // Called from inside the modal session. The window must stay bound to the first symbol: size 9
    // goes to it, while the other symbol keeps its size of 4.
    w.ShowForm(nullptr, nullptr, nullptr, asked);
    w.ComboPointSize->setCurrentIndex(9);
    EXPECT_EQ(alone.Size(), 9);
    EXPECT_EQ(other.Size(), 4);
    w.Command2->click();
  });
  EXPECT_FALSE(w.isVisible());
}

}  // namespace
