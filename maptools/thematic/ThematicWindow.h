#pragma once
// What the graduated window (frmClassSymbol) and the unique-value window
// (frmSpecialSymbol) have in common: the map they work on and its
// after-layer-draw event, the layer and field choice, the swatch list, the
// legend switch "显示图例" and the settings group "图例设置", the buttons
// "应用", "清空" and "返回", the colour dialog, and the drawing of their
// legend. Each window supplies its renderer, its legend entries and its
// column count.
//
// ThematicOpener is the opener a host creates (MoClassSymbol,
// MoSpecialSymbol): creating one loads the program's one window of its
// kind, destroying one unloads it.
//
// No message is ever shown; a step that cannot be done is passed over.

#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

#include "map/core/MoNormal.h"
#include "maptools/thematic/ThematicLegend.h"
#include "platform/mo/Map.h"

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
namespace ctl {
class CommonDialog;
}

class ThematicWindow : public QDialog {
  Q_OBJECT
 public:
  ~ThematicWindow() override;

  // The map the window works on; setting it moves the window's
  // after-layer-draw handler to that map.
  mo::Map* MyMap() const { return mMap; }
  void SetMyMap(mo::Map* map);
  // The legend is to be drawn: set by "应用", cleared by "清空" and by the
  // opener's Hide; false when the window is loaded.
  bool isDraw = false;
  // The legend switch: set on by Ini, then follows "显示图例".
  bool IsShowLegend() const { return isShowLegend; }

  // Fills the layer list from the map (no layer selected afterwards) and
  // sets the legend switch on; the field list and the classes stay.
  void Ini();
  // The colour chosen in the window's colour dialog, started at `start`;
  // `start` when the user cancels.
  int ColorDialog(int start);

  // The opener's Show: the window bound to `map`, filled and shown without
  // blocking, in front of `owner`.
  void ShowFor(mo::Map* map, QWidget* owner);
  // The opener's Hide: every feature layer of `map` draws with its own
  // symbol again, the legend is off, the window's map is redrawn and the
  // window hidden.
  void HideFor(mo::Map* map);
  // Every feature layer of the map without renderer, whoever set it.
  static void ClearRenderers(mo::Map* map);

  // Empties the list when `clear` is set; an empty array ends there;
  // otherwise a non-empty `first` is added first, then every name except one
  // equal to `first`, and a non-empty `first` becomes the list's text.
  static void FillComboFromArray(QComboBox* combo, const QStringList& names, bool clear, const QString& first);

  // Handlers of the controls, as the user's clicks run them.
  void comLayName_Click();
  void Command3_Click();  // 清空
  void Command2_Click();  // 返回
  void LegendSwitch_Click();  // 显示图例
  void PicColor_DblClick(int k);

  // The legend of the window onto `map` (when a field is chosen, the switch
  // is on and there is a renderer); what one drawing onto the window's map
  // would place, for the same conditions (as its size fits it).
  void DrawThemeLegendOn(mo::Map* map);
  std::optional<ThemeLegendLayout> LegendLayoutNow() const;

  QGroupBox* Frame1 = nullptr;
  QLabel *Label6 = nullptr, *Label1 = nullptr;
  QComboBox *comLayName = nullptr, *comFieldName = nullptr;
  SwatchList* Picture2 = nullptr;
  QCheckBox* LegendBox = nullptr;  // "显示图例"
  QPushButton *Command1 = nullptr, *Command3 = nullptr, *Command2 = nullptr;
  ThemeLegendGroup* Frame2 = nullptr;
  ctl::CommonDialog* CommonDialog1 = nullptr;

 protected:
  struct Look {
    const char* caption;
    int clientWidth, clientHeight;  // twips
    int listWidth, viewWidth;       // the swatch list
    int rows, spacing;              // the legend's row count and spacing to start with
    const char* legendBoxName;      // "显示图例"
    const char* boardBoxName;       // "显示底板"
  };
  explicit ThematicWindow(const Look& look);

  // Each window's own part.
  virtual bool HasRenderer() const = 0;
  virtual std::vector<ThemeLegendEntry> LegendEntries() const = 0;
  virtual std::optional<int> LegendColumns(int rows) const = 0;
  // Symbol k of the renderer; null without one or out of range.
  virtual mo::Symbol* RendererSymbol(int k) = 0;
  virtual void IniMore() {}
  // A new layer was chosen and the field list filled.
  virtual void LayerChosen() {}

  // A layer and a field are chosen.
  bool Chosen() const;
  // The layer named in comLayName; Nothing when the map has none of the name.
  mo::Layer ChosenLayer() const;
  // "应用": the chosen layer takes `renderer`; the legend is on and the map
  // redrawn.
  void ApplyRenderer(const mo::RendererPtr& renderer);
  // A bold 宋体 9 pt caption of a choice.
  QLabel* Caption(const char* name, const QString& text);

  // Frame1's columns: the choices on the left (the labelled layer and field
  // lists are in already), the swatch list in the middle, the right edge.
  QBoxLayout* Choices = nullptr;
  QBoxLayout* RightEdge = nullptr;

  std::shared_ptr<mo::Recordset> myRecords;
  bool isShowLegend = false;
  MoNormal mNormal;

 private:
  void myMap_AfterLayerDraw();
  void FitHeight();

  QPointer<mo::Map> mMap;
  QMetaObject::Connection mDrawConnection;
  int mShownHeight = 0, mCutHeight = 0;  // twips, with and without the settings group
};

// The one window of a kind in the program, loaded on first use.
template <class Form>
class SingleWindow {
 public:
  static Form& Instance() {
    if (!Slot()) Slot() = new Form();
    return *Slot();
  }
  static Form* Existing() { return Slot().data(); }
  static void Unload() { delete Slot().data(); }

 private:
  static QPointer<Form>& Slot() {
    static QPointer<Form> form;
    return form;
  }
};

// The opener of a thematic window, for a host window: Show binds the window
// to the host's map and shows it, Hide takes every thematic map of that map
// off again.
template <class Form>
class ThematicOpener {
 public:
  ThematicOpener() { Form::Instance(); }
  ~ThematicOpener() { Form::Unload(); }
  ThematicOpener(const ThematicOpener&) = delete;
  ThematicOpener& operator=(const ThematicOpener&) = delete;

  void Show(mo::Map* myMap, QWidget* OwnerForm) {
    mMap = myMap;
    Form::Instance().ShowFor(myMap, OwnerForm);
  }
  // Nothing before the first Show.
  void Hide() {
    if (mMap) Form::Instance().HideFor(mMap);
  }
  mo::Map* Map() const { return mMap; }

 private:
  QPointer<mo::Map> mMap;
};
