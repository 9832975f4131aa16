#pragma once
// The bar control of a window: builds the menu bar, toolbars, status bar, the
// navigation band (pages on the left of the client area) and popup bands from
// a layout description, and reports tool clicks and page changes. The host is
// a QMainWindow (the bar uses its menu bar, toolbar areas, status bar, a dock
// and the central widget) or any QWidget (the bar lays it out itself).
//
// Layout (JSON):
//   {"bands": [{"name": "...", "caption": "...", "kind":
//   "menubar|toolbar|statusbar|
//                navigation|popup", "visible": true,
//               "tools": [{"name": "...", "caption": "...", "kind":
//               "button|separator|label|
//                          edit|combo|subband|custom", "id": 7, "image":
//                          "icons/x.png", "checked": false, "checkable": false,
//                          "enabled": true, "visible": true, "text": "",
//                          "items": [], "band": "sub-band", "split": false}],
//               "pages": [{"name": "...", "caption": "...", "tools": [...]}]}]}
// "split" makes a sub-band button a click of its own with the band on its
// arrow. A tool name that comes again in another band is the same tool unless it has
// its own id. "band" makes a button a sub-band button. Images are relative to
// the layout file's folder (or resource paths).

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <vector>

#include "platform/bar/Band.h"
#include "platform/bar/Tool.h"

class QHBoxLayout;
class QMenu;
class QVBoxLayout;

namespace bar {

class ActiveBar : public QObject {
  Q_OBJECT

public:
  explicit ActiveBar(QWidget *host);
  ~ActiveBar() override;

  QWidget *Host() const { return mHost; }

  // Reads a layout; false (and the bar left empty) for a missing or bad file.
  bool LoadLayout(const QString &path);
  bool LoadLayoutData(const QByteArray &json,
                      const QString &imageFolder = QString());

  // Bands by name (pages of the navigation band are found through it), or null.
  Band *Bands(const QString &name) const;
  QList<Band *> AllBands() const;
  Band *AddBand(const QString &name, BandKind kind);

  // The first tool of that name in any band, or null; all tools of that name.
  Tool *Tools(const QString &name) const;
  QList<Tool *> ToolsNamed(const QString &name) const;
  Tool *ToolByID(int id) const;
  // A tool of the bar with that id, made when new.
  Tool *MakeTool(int id, const QString &name, ToolKind kind);

  // 2: the bar sizes itself to the window (the only mode in use).
  int AutoSize() const { return mAutoSize; }
  void SetAutoSize(int mode) { mAutoSize = mode; }

  // The widget that fills the area inside the bands.
  QWidget *ClientAreaControl() const { return mClient; }
  void SetClientAreaControl(QWidget *widget);

  // Shows a popup band as a context menu at the cursor and returns when it
  // closes; a tool picked in it raises ToolClick.
  void PopupMenu(Band *band);
  void PopupMenu(const QString &band) { PopupMenu(Bands(band)); }

  // Places the bands again after tools or bands changed; Refresh redraws.
  void RecalcLayout();
  void Refresh();

Q_SIGNALS:
  void ToolClick(bar::Tool *tool);
  void ChildBandChange(bar::Band *band);

private:
  friend class Band;
  friend class Tool;
  void Clear();
  void Place(Band *band);
  void Clicked(Tool *tool);
  void RebuildBandsOf(Tool *tool);
  void PageChanged(Band *page) { Q_EMIT ChildBandChange(page); }
  bool ReadTools(Band *band, const QJsonArray &tools,
                 const QString &imageFolder);

  QPointer<QWidget> mHost;
  int mAutoSize = 2;
  QPointer<QWidget> mClient;
  std::vector<std::unique_ptr<Band>> mBands;
  std::vector<std::unique_ptr<Tool>> mTools;
  QHash<int, Tool *> mToolById; // the tools of mTools by ID
  int mNextId = 1;
  // Plain-widget hosts: the bar's own layout.
  QVBoxLayout *mTop = nullptr;
  QVBoxLayout *mToolbars = nullptr;
  QHBoxLayout *mMiddle = nullptr;
  QPointer<QWidget> mDock;
};

} // namespace bar
