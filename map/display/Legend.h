#pragma once
// The layer-list control: one row per layer of a bound map (row i is layer
// i, the top layer first), each with a visibility check box, the layer's
// caption and its legend entries (a swatch and a label per class of its
// renderer). The user switches layers on and off, marks an active row,
// drags a row onto another to reorder the map's layers, scrolls with four
// small buttons and double-clicks a row (the host opens the style dialog).
//
// The control is passive: hosts bind a map with setMapSource and rebuild the
// list with RemoveAll, LoadLegend(true), ShowAllLegend after every change of
// the map's layers or styles. Lengths are in twips unless said otherwise.
// Event arguments are passed by reference; the control reads none back.

#include <QFont>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QWidget>
#include <memory>
#include <vector>

#include "map/core/MoShowControl.h"
#include "platform/mo/Map.h"

namespace ctl {
class PictureBox;
}
class QCheckBox;

// Whether a layer's legend entries are shown: found by layer name (any
// letter case) together with its index.
class cTheme {
public:
  QString Name() const { return mName; }
  void SetName(const QString &name) { mName = name; }
  // The layer index as decimal text ("3").
  QString Index() const { return mIndex; }
  void SetIndex(const QString &index) { mIndex = index; }
  bool LegendVisible() const { return mLegendVisible; }
  void SetLegendVisible(bool on) { mLegendVisible = on; }

private:
  QString mName;
  QString mIndex;
  bool mLegendVisible = true;
};

// A collection of themes: 1-based positions, optional keys.
class ColThemes {
public:
  // Appends; `sKey` becomes the item's key only when it is not empty.
  void Add(const cTheme &objNewMember, const QString &sKey = QString());
  // The item at a 1-based position (int) or under a key (text); null when
  // there is none.
  cTheme *Item(const QVariant &vntIndexKey);
  int Count() const { return int(mItems.size()); }
  // Removes by position or key; false when there is no such item.
  bool Remove(const QVariant &vntIndexKey);
  // For range-for over the items.
  std::vector<std::pair<QString, cTheme>>::iterator begin() { return mItems.begin(); }
  std::vector<std::pair<QString, cTheme>>::iterator end() { return mItems.end(); }

private:
  int PositionOf(const QVariant &vntIndexKey) const; // 0-based, -1
  std::vector<std::pair<QString, cTheme>> mItems;     // key, item
};

class Legend : public QWidget, public MoShowControlLegend {
  Q_OBJECT
public:
  explicit Legend(QWidget *parent = nullptr);
  ~Legend() override;

  // The row caption (the caption of the row's check box); "" when the row
  // does not exist.
  QString GetEntryName(int index) const;

  // Colours are VB colour numbers (0x00BBGGRR). The back colour reaches the
  // panel, the scroll area, the rows and the scroll buttons; the fore colour
  // the check boxes. Captions and labels are always drawn in black.
  qint64 BackColor() const { return mBackColor; }
  void SetBackColor(qint64 color);
  qint64 ForeColor() const { return mForeColor; }
  void SetForeColor(qint64 color);
  // Set stores the enabled flag (rows inert while false); get is always true.
  bool Enabled() const { return true; }
  void SetEnabled(bool on);
  bool EnableDragDrop() const { return mEnableDragDrop; }
  void SetEnableDragDrop(bool on) { mEnableDragDrop = on; }
  QFont Font() const { return mFont; }
  void SetFont(const QFont &font);
  int BackStyle() const { return mBackStyle; }
  void SetBackStyle(int style) { mBackStyle = style; }
  int BorderStyle() const { return mBorderStyle; }
  void SetBorderStyle(int style);

  // Rebuilds the rows from the bound map; check boxes shown when showCheck.
  void LoadLegend(bool showCheck);
  // Empties the list (row 0 kept hidden as the template; themes, map and
  // label records kept).
  void RemoveAll();

  // The labels of a row's entries in drawing order. Set replaces the stored
  // labels one by one (the drawing is not changed); false when the list is
  // shorter than the row's records (those before the gap already changed).
  QStringList LayerLabels(int lyrIndex) const;
  bool SetLayerLabels(int lyrIndex, const QStringList &labels);

  bool Active(int index) const;
  void SetActive(int index, bool value);
  // The active row, -1 when none or no map is bound.
  int getActiveLayer() const;

  // Binds the map; nothing else happens until the next load.
  void setMapSource(mo::Map *map);
  mo::Map *MapSource() const { return mMap; }

  // The row's check state. Set checks or unchecks its box, which sets the
  // layer's visibility (and raises AfterSetLayerVisible while enabled); a row
  // that does not exist is left alone (RowCount tells the caller). The map
  // tool controller keeps the check boxes in step through this.
  bool LayerVisible(int index) const;
  void SetLayerVisible(int index, bool visible) override;

  // Whether a row shows its legend entries at the next load.
  bool ShowLegend(int lyrIndex) const;
  void SetShowLegend(int lyrIndex, bool on);
  void ShowAllLegend();
  void HideAllLegend();

  // Saves the whole list (-1) or one row as a BMP file; false when no
  // bitmap can be made, the row does not exist or the file is not written.
  bool ExportToBmp(const QString &FileName, int LayerIndex);

  // The host's property store: keys as written ("BackColor", "ForeColor",
  // "Enabled", "Font", "BackStyle", "BorderStyle", "Caption", "MapSource"
  // as a QObject pointer); reading finds keys without regard to case.
  void WriteProperties(QVariantMap &bag) const;
  void ReadProperties(const QVariantMap &bag);

  // The parts, for tests and hosts.
  int RowCount() const;                 // rows built (row 0 counted when shown)
  ctl::PictureBox *Row(int index) const; // the row picture, or null
  QCheckBox *RowCheck(int index) const;  // the row's check box, or null
  QWidget *ScrollWindow() const;
  QWidget *ScrollButton(int which) const; // 0 page up, 1 up, 2 down, 3 page down
  double ScrollPosition() const;          // twips, 0 or negative

Q_SIGNALS:
  void LayerDblClick(int &Index);
  void RenderClick(int &LayerIndex, int &BreakIndex, QVariant &val1, QVariant &val2);
  void MouseDown(int &Index, int &Button, int &Shift, float &X, float &Y);
  void MouseMove(int &Index, int &Button, int &Shift, float &X, float &Y);
  void MouseUp(int &Index, int &Button, int &Shift, float &X, float &Y);
  void AfterSetLayerVisible(int &Index, bool &isVisible);
  void BeforeSetLayerVisible(int &Index, bool &Cancel); // declared, never raised
  void AfterReorder();

protected:
  void resizeEvent(QResizeEvent *e) override;
  bool eventFilter(QObject *watched, QEvent *e) override;

private:
  struct Impl;
  std::unique_ptr<Impl> d;
  QPointer<mo::Map> mMap;
  qint64 mBackColor = 0xFFFFFF;
  qint64 mForeColor = 0;
  bool mEnableDragDrop = true;
  QFont mFont;
  int mBackStyle = 1;
  int mBorderStyle = 0;
};
