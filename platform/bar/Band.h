#pragma once
// A band of the bar control: the menu bar, a toolbar, the status bar, the
// navigation band (its child bands are pages, one shown at a time) or a popup
// band (a menu shown as a sub-band or at the cursor). A band's tools are found
// by name; several tools of one band may share a name.

#include <QList>
#include <QPointer>
#include <QString>
#include <QToolButton>
#include <QWidget>

#include "platform/bar/Tool.h"

class QMenu;
class QVBoxLayout;

namespace bar {

class ActiveBar;

enum class BandKind { MenuBar, Toolbar, StatusBar, Navigation, Page, Popup };

class Band {
public:
  Band(ActiveBar *bar, const QString &name, BandKind kind,
       Band *parent = nullptr);
  ~Band();

  QString Name() const { return mName; }
  BandKind Kind() const { return mKind; }
  // The caption; the name until set. A page's caption is its header text.
  QString Caption() const { return mCaption; }
  void SetCaption(const QString &caption);
  bool Visible() const { return mVisible; }
  void SetVisible(bool visible);

  // The tools in order; the first tool of that name, or null.
  QList<Tool *> Tools() const { return mTools; }
  Tool *Tools(const QString &name) const;
  QList<Tool *> ToolsNamed(const QString &name) const;

  // Adds a tool at the end. With an id the bar already knows, that tool is
  // added (one tool in several bands); otherwise a new one with the name.
  Tool *AddTool(int id, const QString &name, ToolKind kind = ToolKind::Button);
  void AddTool(Tool *tool);
  void RemoveTool(Tool *tool);
  void RemoveAllTools();

  // The pages of the navigation band.
  QList<Band *> ChildBands() const { return mPages; }
  Band *ChildBands(const QString &name) const;
  Band *AddChildBand(const QString &name);
  // The page shown, or null. Setting it from code raises no ChildBandChange.
  Band *CurrentPage() const { return mCurrent; }
  void SetCurrentPage(Band *page);
  Band *Parent() const { return mParent; }

  // The Qt widget of the band (QMenuBar, QToolBar, QStatusBar, the navigation
  // widget, a page's container, or the popup's QMenu).
  QWidget *Widget() const { return mWidget; }
  QMenu *Menu() const;

  // Builds the band's widgets from its tools again.
  void Rebuild();

private:
  friend class ActiveBar;
  void Clear();
  void Place(Tool *tool);
  void ArrangeNavigation();
  void UserSelectsPage(Band *page);

  ActiveBar *mBar;
  QString mName;
  BandKind mKind;
  Band *mParent;
  QString mCaption;
  bool mVisible = true;
  QList<Tool *> mTools;
  QList<Band *> mPages;
  Band *mCurrent = nullptr;
  QPointer<QWidget> mWidget;
  QList<QPointer<QWidget>>
      mPlaced; // status panes and page widgets of the last build
  QPointer<QToolButton>
      mHeader; // a page's header button in the navigation band
  QVBoxLayout *mNavLayout = nullptr;
  QPointer<QWidget> mNavStack;
  bool mInHost = false; // placed in the host by the bar
};

} // namespace bar
