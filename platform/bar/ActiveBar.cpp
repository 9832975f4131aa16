/*
 * Turns a JSON description of menus, toolbars, status bars, navigation and popups into Qt widgets
 * inside a host widget. Loading clears the old content, reads bands, pages and tools into objects
 * owned here, then RecalcLayout puts the widgets into the host and fills them. Bands hold plain
 * pointers to tools, so one tool can appear in several bands and is looked up by name or id. A
 * QMainWindow host receives bars through its own slots; any other widget gets a box layout built
 * in the constructor.
 */
#include "platform/bar/ActiveBar.h"

#include <QCursor>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace bar {

namespace {

// An empty text means a toolbar. "page" is not accepted, because pages come only from a band's
// "pages" array. On failure *kind is left unset.
bool BandKindOf(const QString &text, BandKind *kind) {
  static const QHash<QString, BandKind> kinds = {
      {QStringLiteral("menubar"), BandKind::MenuBar},
      {QStringLiteral("toolbar"), BandKind::Toolbar},
      {QStringLiteral("statusbar"), BandKind::StatusBar},
      {QStringLiteral("navigation"), BandKind::Navigation},
      {QStringLiteral("popup"), BandKind::Popup}};
  const auto it =
      kinds.constFind(text.isEmpty() ? QStringLiteral("toolbar") : text);
  if (it == kinds.constEnd())
    return false;
  *kind = it.value();
  return true;
}

bool ToolKindOf(const QString &text, ToolKind *kind) {
  static const QHash<QString, ToolKind> kinds = {
      {QStringLiteral("button"), ToolKind::Button},
      {QStringLiteral("separator"), ToolKind::Separator},
      {QStringLiteral("label"), ToolKind::Label},
      {QStringLiteral("edit"), ToolKind::Edit},
      {QStringLiteral("combo"), ToolKind::Combo},
      {QStringLiteral("subband"), ToolKind::SubBand},
      {QStringLiteral("custom"), ToolKind::Custom}};
  const auto it = kinds.constFind(text);
  if (it == kinds.constEnd())
    return false;
  *kind = it.value();
  return true;
}

} // namespace

ActiveBar::ActiveBar(QWidget *host) : QObject(host), mHost(host) {
  // A QMainWindow has its own places for bars, so mTop, mToolbars and mMiddle are built only for
  // other hosts. From top to bottom they give the toolbars, then the middle row, whose stretch of
  // 1 takes the spare height.
  if (host && !qobject_cast<QMainWindow *>(host)) {
    mTop = new QVBoxLayout;
    mTop->setContentsMargins(0, 0, 0, 0);
    mTop->setSpacing(0);
    mToolbars = new QVBoxLayout;
    mToolbars->setSpacing(0);
    mMiddle = new QHBoxLayout;
    mTop->addLayout(mToolbars);
    mTop->addLayout(mMiddle, 1);
    // QWidget::setLayout does not replace an existing layout, so the old one has to go first.
    delete host->layout();
    host->setLayout(mTop);
  }
}

ActiveBar::~ActiveBar() { Clear(); }

void ActiveBar::Clear() {
  // Bands go before the tools they point to.
  mBands.clear();
  mTools.clear();
  mToolById.clear();
  delete mDock.data();
  // Automatic ids start again at 1, so loading the same layout again numbers its tools alike.
  mNextId = 1;
}

bool ActiveBar::LoadLayout(const QString &path) {
  QFile file(path);
  // A file that cannot be opened leaves the present bars alone; once it has been read,
  // LoadLayoutData clears them even if the content turns out to be bad.
  if (!file.open(QIODevice::ReadOnly))
    return false;
  return LoadLayoutData(file.readAll(), QFileInfo(path).absolutePath());
}

bool ActiveBar::ReadTools(Band *band, const QJsonArray &tools,
                          const QString &imageFolder) {
  for (const QJsonValue &v : tools) {
    if (!v.isObject())
      return false;
    const QJsonObject o = v.toObject();
    const QString name = o.value(QStringLiteral("name")).toString();
    const QString sub = o.value(QStringLiteral("band")).toString();
    // An entry that names a band is a SubBand unless "kind" says otherwise. A "kind" that is
    // present but empty or unknown fails the load.
    ToolKind kind = sub.isEmpty() ? ToolKind::Button : ToolKind::SubBand;
    if (o.contains(QStringLiteral("kind")) &&
        !ToolKindOf(o.value(QStringLiteral("kind")).toString(), &kind))
      return false;
    // Separators alone may be nameless; they are also never matched by name below, so each one
    // without an id becomes a tool of its own.
    if (kind != ToolKind::Separator && name.isEmpty())
      return false;

    // The same name elsewhere in the layout is the same tool, unless an id says
    // otherwise.
    Tool *tool = nullptr;
    const int id = o.value(QStringLiteral("id")).toInt(0);
    if (id > 0) {
      tool = ToolByID(id);
    } else if (kind != ToolKind::Separator) {
      // The loop runs on after a match, so the latest tool wins: with "open" buttons under ids 5
      // and 6, an entry "open" without an id gets 6.
      for (const auto &t : mTools)
        if (t->Name() == name && t->Kind() == kind)
          tool = t.get();
    }
    // Properties are read only when the tool is first made. A later entry for the same tool just
    // adds it to this band, and its caption, state or image is ignored.
    if (!tool) {
      tool = MakeTool(id, name, kind);
      if (o.contains(QStringLiteral("caption")))
        tool->mCaption = o.value(QStringLiteral("caption")).toString();
      tool->mSubBand = sub;
      tool->mSplit = o.value(QStringLiteral("split")).toBool(false);
      tool->mCheckable = o.value(QStringLiteral("checkable")).toBool(false);
      tool->mChecked = o.value(QStringLiteral("checked")).toBool(false);
      // A checked tool has to be checkable, so "checked" overrides a missing or false "checkable".
      if (tool->mChecked)
        tool->mCheckable = true;
      tool->mEnabled = o.value(QStringLiteral("enabled")).toBool(true);
      tool->mVisible = o.value(QStringLiteral("visible")).toBool(true);
      tool->mText = o.value(QStringLiteral("text")).toString();
      for (const QJsonValue &item : o.value(QStringLiteral("items")).toArray())
        tool->mItems << item.toString();
      const QString image = o.value(QStringLiteral("image")).toString();
      // Paths starting with ":" are Qt resources and stay as they are; others are resolved against
      // the image folder when there is one.
      if (!image.isEmpty())
        tool->mImage =
            QIcon(image.startsWith(QLatin1Char(':')) || imageFolder.isEmpty()
                      ? image
                      : QDir(imageFolder).filePath(image));
    }
    band->mTools << tool;
  }
  return true;
}

bool ActiveBar::LoadLayoutData(const QByteArray &json,
                               const QString &imageFolder) {
  // The old layout goes before the new one is parsed, so any failure from here on leaves the bar
  // empty.
  Clear();
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject())
    return false;
  const QJsonValue bands = doc.object().value(QStringLiteral("bands"));
  if (!bands.isArray())
    return false;

  bool ok = true;
  for (const QJsonValue &v : bands.toArray()) {
    const QJsonObject o = v.toObject();
    const QString name = o.value(QStringLiteral("name")).toString();
    BandKind kind;
    if (!v.isObject() || name.isEmpty() ||
        !BandKindOf(o.value(QStringLiteral("kind")).toString(), &kind)) {
      ok = false;
      break;
    }
    mBands.push_back(std::make_unique<Band>(this, name, kind));
    Band *band = mBands.back().get();
    if (o.contains(QStringLiteral("caption")))
      band->SetCaption(o.value(QStringLiteral("caption")).toString());
    // The flag is only stored here; Place applies it to the widget during RecalcLayout.
    band->mVisible = o.value(QStringLiteral("visible")).toBool(true);
    if (!ReadTools(band, o.value(QStringLiteral("tools")).toArray(),
                   imageFolder)) {
      ok = false;
      break;
    }
    for (const QJsonValue &p : o.value(QStringLiteral("pages")).toArray()) {
      const QJsonObject po = p.toObject();
      Band *page =
          band->AddChildBand(po.value(QStringLiteral("name")).toString());
      if (!page || page->Name().isEmpty() ||
          !ReadTools(page, po.value(QStringLiteral("tools")).toArray(),
                     imageFolder)) {
        ok = false;
        break;
      }
      if (po.contains(QStringLiteral("caption")))
        page->SetCaption(po.value(QStringLiteral("caption")).toString());
      page->mVisible = po.value(QStringLiteral("visible")).toBool(true);
    }
    // The break in the pages loop leaves only that loop, so the failure is checked again here.
    if (!ok)
      break;
  }
  if (!ok) {
    // Drops the bands read before the bad entry: a layout loads whole or not at all.
    Clear();
    return false;
  }
  RecalcLayout();
  return true;
}

Band *ActiveBar::Bands(const QString &name) const {
  // Each band is followed by its own pages, so a page of the first band hides a later band of the
  // same name.
  for (const auto &b : mBands) {
    if (b->Name() == name)
      return b.get();
    if (Band *page = b->ChildBands(name))
      return page;
  }
  return nullptr;
}

QList<Band *> ActiveBar::AllBands() const {
  QList<Band *> out;
  for (const auto &b : mBands)
    out << b.get();
  return out;
}

Band *ActiveBar::AddBand(const QString &name, BandKind kind) {
  // A page belongs to a parent band and cannot stand in the host by itself.
  if (kind == BandKind::Page)
    return nullptr;
  mBands.push_back(std::make_unique<Band>(this, name, kind));
  Place(mBands.back().get());
  return mBands.back().get();
}

Tool *ActiveBar::Tools(const QString &name) const {
  const QList<Tool *> all = ToolsNamed(name);
  return all.isEmpty() ? nullptr : all.first();
}

QList<Tool *> ActiveBar::ToolsNamed(const QString &name) const {
  QList<Tool *> out;
  auto collect = [&](const Band *b) {
    // A tool shared by several bands is listed once, at its first place. Tools that are in no band
    // are not found.
    for (Tool *t : b->Tools())
      if (t->Name() == name && !out.contains(t))
        out << t;
  };
  for (const auto &b : mBands) {
    collect(b.get());
    for (const Band *p : b->ChildBands())
      collect(p);
  }
  return out;
}

Tool *ActiveBar::ToolByID(int id) const { return mToolById.value(id, nullptr); }

Tool *ActiveBar::MakeTool(int id, const QString &name, ToolKind kind) {
  if (id > 0) {
    if (Tool *known = ToolByID(id)) {
      // A known id keeps its tool: only the name changes, and the given kind is ignored.
      known->mName = name;
      return known;
    }
  } else {
    // Skips ids taken explicitly: with 1 and 2 in use, the next automatic id is 3.
    while (ToolByID(mNextId))
      ++mNextId;
    id = mNextId++;
  }
  mTools.push_back(std::make_unique<Tool>(this, id, name, kind));
  mToolById.insert(id, mTools.back().get());
  return mTools.back().get();
}

void ActiveBar::SetClientAreaControl(QWidget *widget) {
  mClient = widget;
  if (!widget || !mHost)
    return;
  if (auto *main = qobject_cast<QMainWindow *>(mHost.data())) {
    main->setCentralWidget(widget);
  } else if (mMiddle) {
    mMiddle->addWidget(widget, 1);
  }
  widget->show();
}

// Puts a band where its kind belongs in the host.
void ActiveBar::Place(Band *band) {
  QWidget *w = band->Widget();
  // Returning before mInHost is set lets RecalcLayout try again later.
  if (!w || !mHost)
    return;
  auto *main = qobject_cast<QMainWindow *>(mHost.data());
  switch (band->Kind()) {
  case BandKind::MenuBar:
    if (main)
      main->setMenuBar(static_cast<QMenuBar *>(w));
    else
      mTop->setMenuBar(w);
    break;
  case BandKind::Toolbar:
    if (main)
      main->addToolBar(static_cast<QToolBar *>(w));
    else
      mToolbars->addWidget(w);
    break;
  case BandKind::StatusBar:
    if (main)
      main->setStatusBar(static_cast<QStatusBar *>(w));
    else
      mTop->addWidget(w);
    break;
  case BandKind::Navigation:
    if (main) {
      // The dock is made once and reused until Clear deletes it. Without dock features the user
      // cannot close, move or float it.
      if (!mDock) {
        auto *dock = new QDockWidget(band->Caption(), main);
        dock->setObjectName(band->Name());
        dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
        main->addDockWidget(Qt::LeftDockWidgetArea, dock);
        mDock = dock;
      }
      static_cast<QDockWidget *>(mDock.data())->setWidget(w);
    } else {
      // Index 0 keeps navigation left of the client widget, whichever was added first.
      mMiddle->insertWidget(0, w);
    }
    break;
  case BandKind::Page:
  case BandKind::Popup:
    break;
  }
  // Keeps later RecalcLayout calls from adding the widget to the host again.
  band->mInHost = true;
  // Popups stay hidden until PopupMenu shows them.
  if (band->Kind() != BandKind::Popup)
    w->setVisible(band->Visible());
}

void ActiveBar::RecalcLayout() {
  for (const auto &b : mBands) {
    if (!b->Widget())
      continue;
    // A band is placed once but rebuilt on every call; ArrangeNavigation comes last, after the
    // band's pages have their contents and visibility.
    if (!b->mInHost)
      Place(b.get());
    b->Rebuild();
    for (Band *p : b->ChildBands()) {
      p->Rebuild();
      p->SetVisible(p->Visible());
    }
    b->ArrangeNavigation();
  }
  if (mHost)
    mHost->updateGeometry();
}

void ActiveBar::RebuildBandsOf(Tool *tool) {
  for (const auto &b : mBands) {
    if (b->Tools().contains(tool))
      b->Rebuild();
    for (Band *p : b->ChildBands())
      if (p->Tools().contains(tool))
        p->Rebuild();
  }
}

void ActiveBar::Refresh() {
  // Only schedules a repaint; changes to tools need RebuildBandsOf or RecalcLayout.
  for (const auto &b : mBands)
    if (b->Widget())
      b->Widget()->update();
}

void ActiveBar::PopupMenu(Band *band) {
  if (!band || !band->Menu())
    return;
  // Blocks in a nested event loop until the menu closes, so other events can run meanwhile.
  band->Menu()->exec(QCursor::pos());
}

void ActiveBar::Clicked(Tool *tool) { Q_EMIT ToolClick(tool); }

} // namespace bar
