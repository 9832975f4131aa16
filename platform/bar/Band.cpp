#include "platform/bar/Band.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QPointer>
#include <QVBoxLayout>
#include <QVariant>
#include <QWidgetAction>

#include "platform/bar/ActiveBar.h"

namespace bar {

namespace {

// An action whose click handler runs is kept until the handler returns: the
// handler may change the action's band, which rebuilds it, and may let
// events run (vb::DoEvents), in which other code may change the band too.
const char *const kRunning = "barRunning"; // handlers of the action running
const char *const kLeft = "barLeft";       // what to free once they end

bool Running(const QAction *action) {
  return action && action->property(kRunning).toInt() > 0;
}

// The action of a page's button, which holds it.
QAction *ActionOf(QWidget *placed) {
  auto *button = qobject_cast<QToolButton *>(placed);
  QAction *a = button ? button->defaultAction() : nullptr;
  return a && a->parent() == button ? a : nullptr;
}

// A running action out of its band: hidden where it stands (a widget in the
// middle of its click keeps its place), or taken out of the closing band
// with `detach`; `owner` (the action, or the button holding it) is freed
// after the handler.
void Leave(QAction *action, QObject *owner, QWidget *band, bool detach) {
  if (auto *w = qobject_cast<QWidget *>(owner)) {
    w->hide();
    if (detach)
      w->setParent(nullptr);
  } else {
    action->setVisible(false);
    if (detach) {
      band->removeAction(action);
      action->setParent(nullptr);
    }
  }
  action->setProperty(kLeft, QVariant::fromValue(owner));
}

// Marks the action's handler as running while it lives.
class RunningHandler {
public:
  explicit RunningHandler(QAction *action) : mAction(action) {
    mAction->setProperty(kRunning, mAction->property(kRunning).toInt() + 1);
  }
  ~RunningHandler() {
    if (!mAction)
      return;
    const int running = mAction->property(kRunning).toInt() - 1;
    mAction->setProperty(kRunning, running);
    // Left meanwhile: freed once control is back in the event loop, after
    // the action's own signal has returned.
    if (running == 0)
      if (QObject *left = mAction->property(kLeft).value<QObject *>())
        left->deleteLater();
  }
  RunningHandler(const RunningHandler &) = delete;
  RunningHandler &operator=(const RunningHandler &) = delete;

private:
  QPointer<QAction> mAction;
};

} // namespace

Band::Band(ActiveBar *bar, const QString &name, BandKind kind, Band *parent)
    : mBar(bar), mName(name), mKind(kind), mParent(parent), mCaption(name) {
  QWidget *host = bar->Host();
  switch (kind) {
  case BandKind::MenuBar:
    mWidget = new QMenuBar(host);
    break;
  case BandKind::Toolbar: {
    auto *tb = new QToolBar(name, host);
    tb->setObjectName(name);
    mWidget = tb;
    break;
  }
  case BandKind::StatusBar:
    mWidget = new QStatusBar(host);
    break;
  case BandKind::Navigation: {
    auto *nav = new QWidget(host);
    mNavLayout = new QVBoxLayout(nav);
    mNavLayout->setContentsMargins(0, 0, 0, 0);
    mNavLayout->setSpacing(1);
    mNavStack = new QStackedWidget(nav);
    mNavLayout->addWidget(mNavStack, 1);
    mWidget = nav;
    break;
  }
  case BandKind::Page: {
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    mWidget = page;
    if (parent && parent->mNavStack) {
      static_cast<QStackedWidget *>(parent->mNavStack.data())->addWidget(page);
      auto *header = new QToolButton(parent->mWidget);
      header->setText(name);
      header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
      header->setToolButtonStyle(Qt::ToolButtonTextOnly);
      QObject::connect(header, &QToolButton::clicked, header,
                       [parent, this] { parent->UserSelectsPage(this); });
      mHeader = header;
    }
    break;
  }
  case BandKind::Popup: {
    auto *menu = new QMenu(name, host);
    mWidget = menu;
    break;
  }
  }
}

// Hosted widgets go with the band's widgets here: the bar is closing.
Band::~Band() {
  for (const auto &w : mPlaced) {
    if (QAction *a = ActionOf(w.data()); Running(a))
      Leave(a, w.data(), mWidget, true);
    else
      delete w.data();
  }
  if (mWidget)
    for (QAction *a : mWidget->actions())
      if (Running(a))
        Leave(a, a, mWidget, true);
  qDeleteAll(mPages);
  delete mHeader.data();
  delete mWidget.data();
}

void Band::SetCaption(const QString &caption) {
  mCaption = caption;
  if (mHeader)
    mHeader->setText(caption);
  if (auto *tb = qobject_cast<QToolBar *>(mWidget.data()))
    tb->setWindowTitle(caption);
  if (auto *menu = Menu())
    menu->setTitle(caption);
}

void Band::SetVisible(bool visible) {
  mVisible = visible;
  if (mKind == BandKind::Page) {
    if (mHeader)
      mHeader->setVisible(visible);
  } else if (mKind != BandKind::Popup && mWidget) {
    mWidget->setVisible(visible);
  }
}

Tool *Band::Tools(const QString &name) const {
  for (Tool *t : mTools)
    if (t->Name() == name)
      return t;
  return nullptr;
}

QList<Tool *> Band::ToolsNamed(const QString &name) const {
  QList<Tool *> out;
  for (Tool *t : mTools)
    if (t->Name() == name)
      out << t;
  return out;
}

Tool *Band::AddTool(int id, const QString &name, ToolKind kind) {
  Tool *tool = mBar->MakeTool(id, name, kind);
  AddTool(tool);
  return tool;
}

void Band::AddTool(Tool *tool) {
  if (!tool)
    return;
  mTools << tool;
  // Appending places only the new tool: rebuilding the whole band per tool
  // made long lists (the recent projects) quadratic.
  if (mKind == BandKind::Navigation)
    return;
  if (mWidget)
    Place(tool);
  tool->Sync();
}

void Band::RemoveTool(Tool *tool) {
  if (mTools.removeAll(tool) > 0)
    Rebuild();
}

void Band::RemoveAllTools() {
  mTools.clear();
  Rebuild();
}

Band *Band::ChildBands(const QString &name) const {
  for (Band *b : mPages)
    if (b->Name() == name)
      return b;
  return nullptr;
}

Band *Band::AddChildBand(const QString &name) {
  if (mKind != BandKind::Navigation)
    return nullptr;
  auto *page = new Band(mBar, name, BandKind::Page, this);
  mPages << page;
  if (!mCurrent)
    mCurrent = page;
  ArrangeNavigation();
  return page;
}

void Band::SetCurrentPage(Band *page) {
  if (!page || !mPages.contains(page))
    return;
  mCurrent = page;
  ArrangeNavigation();
}

void Band::UserSelectsPage(Band *page) {
  if (page == mCurrent)
    return;
  SetCurrentPage(page);
  mBar->PageChanged(page);
}

QMenu *Band::Menu() const { return qobject_cast<QMenu *>(mWidget.data()); }

// Headers of the pages in order, the current page's content under its header.
void Band::ArrangeNavigation() {
  if (!mNavLayout || !mNavStack)
    return;
  while (mNavLayout->count() > 0)
    delete mNavLayout->takeAt(0);
  bool stackPlaced = false;
  for (Band *page : mPages) {
    if (page->mHeader)
      mNavLayout->addWidget(page->mHeader);
    if (page == mCurrent) {
      mNavLayout->addWidget(mNavStack, 1);
      stackPlaced = true;
    }
  }
  if (!stackPlaced)
    mNavLayout->addWidget(mNavStack, 1);
  if (mCurrent)
    static_cast<QStackedWidget *>(mNavStack.data())
        ->setCurrentWidget(mCurrent->mWidget);
}

void Band::Clear() {
  if (!mWidget)
    return;
  // Hosted widgets belong to their tools, not to the band's last build.
  for (Tool *t : mTools) {
    QWidget *w = t->Custom();
    if (w && mWidget->isAncestorOf(w)) {
      w->hide();
      w->setParent(nullptr);
    }
  }
  const auto leave = [this](QAction *a, QObject *owner) {
    Leave(a, owner, mWidget, false);
    for (Tool *t : mTools)
      t->mActions.removeIf([a](const QPointer<QAction> &p) { return p == a; });
  };
  for (QAction *a : mWidget->actions()) {
    if (Running(a)) {
      leave(a, a);
      continue;
    }
    mWidget->removeAction(a);
    if (a->parent() == mWidget)
      delete a;
  }
  for (const auto &w : mPlaced) {
    if (QAction *a = ActionOf(w.data()); Running(a))
      leave(a, w.data());
    else
      delete w.data();
  }
  mPlaced.clear();
}

void Band::Rebuild() {
  if (mKind == BandKind::Navigation)
    return; // its pages hold the tools
  Clear();
  for (Tool *t : mTools)
    Place(t);
  for (Tool *t : mTools)
    t->Sync();
}

namespace {

// A caption label beside an edit or combo.
QLabel *CaptionLabel(const QString &text, QWidget *parent) {
  auto *label = new QLabel(text, parent);
  label->setProperty("barCaption", true);
  return label;
}

} // namespace

// One copy of a tool in this band.
void Band::Place(Tool *tool) {
  QWidget *w = mWidget;
  auto *page = mKind == BandKind::Page ? static_cast<QVBoxLayout *>(w->layout())
                                       : nullptr;
  auto *status = qobject_cast<QStatusBar *>(w);
  const bool holdsActions = !page && !status;

  // A widget standing for the tool: hosted by an action in menus and toolbars,
  // put straight into pages and the status bar.
  auto host = [&](QWidget *content) {
    if (holdsActions) {
      auto *action = new QWidgetAction(w);
      action->setDefaultWidget(content);
      w->addAction(action);
      tool->Track(action);
    } else if (page) {
      content->setParent(w);
      page->addWidget(content, tool->Kind() == ToolKind::Custom ? 1 : 0);
      mPlaced << content;
    } else {
      status->addWidget(content);
      mPlaced << content;
    }
  };

  switch (tool->Kind()) {
  case ToolKind::Separator:
    if (auto *menu = qobject_cast<QMenu *>(w))
      menu->addSeparator();
    else if (auto *tb = qobject_cast<QToolBar *>(w))
      tb->addSeparator();
    return;
  case ToolKind::Button:
  case ToolKind::SubBand: {
    auto *action = new QAction(tool->Caption(), w);
    Band *sub = tool->Kind() == ToolKind::SubBand ? mBar->Bands(tool->SubBand())
                                                  : nullptr;
    if (sub && sub->Menu())
      action->setMenu(sub->Menu());
    if (!(sub && sub->Menu()) || tool->Split()) {
      QObject::connect(action, &QAction::triggered, action, [bar = mBar, tool, action] {
        const RunningHandler running(action);
        tool->Sync(); // the tool's Checked holds; the click handler sets it
        bar->Clicked(tool);
      });
    }
    tool->Track(action);
    if (holdsActions) {
      w->addAction(action);
      if (auto *tb = qobject_cast<QToolBar *>(w); tb && sub)
        if (auto *b = qobject_cast<QToolButton *>(tb->widgetForAction(action)))
          b->setPopupMode(tool->Split() ? QToolButton::MenuButtonPopup
                                        : QToolButton::InstantPopup);
    } else {
      auto *button = new QToolButton;
      action->setParent(button);
      button->setDefaultAction(action);
      host(button);
    }
    return;
  }
  case ToolKind::Label: {
    auto *label = new QLabel(tool->Caption());
    if (status)
      label->setProperty("barPane", true);
    tool->Track(static_cast<QWidget *>(label));
    host(label);
    return;
  }
  case ToolKind::Edit:
  case ToolKind::Combo: {
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(2, 0, 2, 0);
    tool->Track(static_cast<QWidget *>(CaptionLabel(tool->Caption(), box)));
    row->addWidget(tool->Widgets().last());
    if (tool->Kind() == ToolKind::Edit) {
      auto *edit = new QLineEdit(tool->Text(), box);
      QObject::connect(edit, &QLineEdit::textEdited, edit,
                       [tool](const QString &text) {
                         tool->mText = text;
                         tool->Sync();
                       });
      row->addWidget(edit);
      tool->Track(static_cast<QWidget *>(edit));
    } else {
      auto *combo = new QComboBox(box);
      combo->setEditable(true);
      QObject::connect(combo, &QComboBox::currentTextChanged, combo,
                       [tool](const QString &text) {
                         tool->mText = text;
                         tool->Sync();
                       });
      row->addWidget(combo, 1);
      tool->Track(static_cast<QWidget *>(combo));
    }
    host(box);
    return;
  }
  case ToolKind::Custom: {
    QWidget *content = tool->Custom();
    if (!content)
      return;
    if (holdsActions) {
      auto *holder = new QWidget;
      auto *row = new QHBoxLayout(holder);
      row->setContentsMargins(0, 0, 0, 0);
      row->addWidget(content);
      content->show();
      host(holder);
    } else if (page) {
      content->setParent(w);
      page->addWidget(content, 1);
      content->show();
    } else {
      status->addWidget(content);
      content->show();
    }
    return;
  }
  }
}

} // namespace bar
