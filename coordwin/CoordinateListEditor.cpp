/*
 * Connects a window's buttons and the entry control to edits of the coordinate list. An action
 * reads the selected row or the entered point, changes the rows through CoordinateListRows, and
 * emits Changed once the list is in its final state, so that listeners never see it half edited.
 */
#include "coordwin/CoordinateListEditor.h"

#include <QToolButton>

#include "coords/CoordinateFile.h"
#include "coordwin/CoordinateListRows.h"
#include "coordwin/SiteText.h"
#include "platform/ctl/ListView.h"
#include "platform/vb/Interaction.h"
#include "platform/vb/Screen.h"

namespace {

constexpr int kButtonTwips = 360;

}  // namespace

CoordinateListEditor::CoordinateListEditor(ctl::ListView& list, SiteText& entry, Style style,
                                           QObject* parent)
    : QObject(parent), mList(list), mEntry(entry), mStyle(style) {
  // The lambda calls the private-looking step directly on this editor, which is also the
  // connection's context, so the connection ends with the editor.
  connect(&mEntry, &SiteText::EndEnter, this, [this] { EndEnter(); });
}

QToolButton* CoordinateListEditor::ImageButton(QWidget* parent, const char* name,
                                               const QString& glyph, const QString& tip) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setText(glyph);
  b->setToolTip(tip);
  b->setFixedSize(vb::Screen::PxX(kButtonTwips), vb::Screen::PxY(kButtonTwips));
  return b;
}

void CoordinateListEditor::Connect(const Buttons& b) {
  const auto on = [this](QToolButton* button, auto action) {
    // A window may leave out buttons: a null one is skipped.
    if (button) connect(button, &QToolButton::clicked, this, action);
  };
  on(b.append, [this] { Append(); });
  on(b.insert, [this] { InsertAtSelected(); });
  on(b.edit, [this] { EditSelected(); });
  on(b.remove, [this] { DeleteSelected(); });
  on(b.clear, [this] { DeleteAll(); });
  on(b.part, [this] { PartSelected(); });
  on(b.down, [this] { MoveSelected(1); });
  on(b.up, [this] { MoveSelected(-1); });
}

bool CoordinateListEditor::AppendEntered() {
  const std::optional<mo::Point> p = mEntry.GetProjPoint();
  if (!p) return false;
  CoordinateListRows::AppendPoint(mList, *p);
  return true;
}

void CoordinateListEditor::Renumber() { CoordinateListRows::Renumber(mList, mStyle.blankNumbers); }

void CoordinateListEditor::Append() {
  // The result is ignored: Changed follows even when no point was entered.
  AppendEntered();
  Q_EMIT Changed();
}

void CoordinateListEditor::InsertAtSelected() {
  const ctl::ListItem selected = mList.SelectedItem();
  if (!selected) return;
  if (const std::optional<mo::Point> p = mEntry.GetProjPoint()) {
    // The index is taken before OpenRow shifts texts down; rows count from 1.
    const int at = selected.Index();
    const ctl::ListItem inserted = CoordinateListRows::OpenRow(mList, at);
    CoordinateListRows::SetCells(inserted, vb::CStr(p->X()), vb::CStr(p->Y()));
    // With row 3 selected the new point sits in row 3 and the old texts in row 4, so
    // keepSelectedRow selects at + 1.
    mList.SetSelectedItem(mStyle.keepSelectedRow ? mList.ListItems().Item(at + 1) : inserted);
    inserted.EnsureVisible();
    // OpenRow copies the number texts along with the rest: inserting at 2 in a list of three
    // leaves 1, 2, 2, 3 until this runs.
    Renumber();
  }
  Q_EMIT Changed();
}

void CoordinateListEditor::EditSelected() {
  const ctl::ListItem selected = mList.SelectedItem();
  if (!selected) return;
  if (const std::optional<mo::Point> p = mEntry.GetProjPoint())
    CoordinateListRows::SetCells(selected, vb::CStr(p->X()), vb::CStr(p->Y()));
  Q_EMIT Changed();
}

void CoordinateListEditor::DeleteSelected() {
  const ctl::ListItem selected = mList.SelectedItem();
  if (!selected) return;
  mList.ListItems().Remove(selected);
  Renumber();
  Q_EMIT Changed();
}

void CoordinateListEditor::DeleteAll() {
  mList.ListItems().Clear();
  Q_EMIT Changed();
}

void CoordinateListEditor::PartSelected() {
  const ctl::ListItem selected = mList.SelectedItem();
  if (!selected) return;
  // Only the X and Y cells are overwritten; the row keeps its number, so no renumbering is needed.
  CoordinateListRows::SetCells(selected, CoordinateFile::PartText, CoordinateFile::PartText);
  Q_EMIT Changed();
}

void CoordinateListEditor::MoveSelected(int step) {
  // False means no selected row or no neighbour in that direction, hence no redraw.
  if (CoordinateListRows::MoveSelectedCells(mList, step)) Q_EMIT Changed();
}

void CoordinateListEditor::EndEnter() {
  if (vb::MsgBox(QStringLiteral("确定要追加到最后吗？"), vb::vbYesNo, QStringLiteral("提示")) != vb::vbYes)
    return;
  Append();
  // Set last, since the message box and the append come before it; after a No the focus isn't set
  // here.
  mEntry.TextSetFocus();
}
