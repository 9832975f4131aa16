/*
 * Carries points gathered in the GPX window over to the exact-edit window: all list rows, the
 * selected row's coordinates, or the drawn line saved as a new patch. OpenFrom puts this window in
 * the editor's place and hides the editor; Command3_Click swaps them back, and both transfer
 * commands end through it. The editor is looked up again for each command, so nothing is
 * transferred once it no longer exists.
 */
#include "gps/frmGPXSelect.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <cmath>

#include "coords/CoordinateGlobals.h"
#include "coordwin/SiteText.h"
#include "editing/ExactEditSave.h"
#include "editing/frmExactEdit.h"
#include "platform/vb/Interaction.h"

namespace {

frmExactEdit* Editor() { return frmExactEdit::Existing(); }

void Tell(const QString& text) {
  vb::MsgBox(text, vb::vbOKOnly | vb::vbInformation, QStringLiteral("提示"));
}

}  // namespace

// Becomes null by itself when the window is deleted, so the next Instance() builds a new window
// instead of returning a dangling one.
static QPointer<frmGPXSelect> gSelect;

frmGPXSelect& frmGPXSelect::Instance() {
  if (!gSelect) gSelect = new frmGPXSelect(nullptr);
  return *gSelect;
}

frmGPXSelect* frmGPXSelect::Existing() { return gSelect; }

void frmGPXSelect::Unload() { delete gSelect.data(); }

frmGPXSelect::frmGPXSelect(QWidget* parent) : frmGPXReader(QStringLiteral("导入GPX文件:"), parent) {
  setWindowTitle(QStringLiteral("导入GPX文件"));
  Command18 = Button(QStringLiteral("Command18"), QStringLiteral("全"), QStringLiteral("传输所有选择的坐标"));
  // Before 传输当前选择的坐标, the last of the list page's buttons.
  ListButtons()->insertWidget(ListButtons()->indexOf(Command4), Command18);
  Command20 = Button(QStringLiteral("Command20"), QStringLiteral("加"), QStringLiteral("添加小班"));
  WindowButtons()->insertWidget(WindowButtons()->indexOf(Command3), Command20);
  connect(Command18, &QToolButton::clicked, this, [this] { Command18_Click(); });
  connect(Command20, &QToolButton::clicked, this, [this] { Command20_Click(); });
}

void frmGPXSelect::OpenFrom(frmExactEdit& editor) {
  frmGPXSelect& w = Instance();
  w.move(editor.pos());
  w.ShowOn(editor.Map1, editor.m_OwnerForm);
  editor.hide();
  editor.KeyAll = false;
}

// The transfer commands write into the editor before calling this, so CreateShap runs with the new
// values already in place.
void frmGPXSelect::Command3_Click() {
  FormActive = false;
  hide();
  if (frmExactEdit* e = Editor()) {
    e->KeyAll = true;
    e->show();
    e->CreateShap();
  }
  HideTrackingLayer();
}

void frmGPXSelect::Command18_Click() {
  if (frmExactEdit* e = Editor()) {
    ctl::ListView* list = e->ListView1;
    for (int i = 1; i <= ListView1->ListItems().Count(); ++i) {
      const ctl::ListItem r = ListView1->ListItems().Item(i);
      // Numbering continues after the rows already there: with 4 rows in the editor, the first one
      // added is "5".
      const ctl::ListItem row = list->ListItems().Add(QString::number(list->ListItems().Count() + 1));
      row.SetSubItems(1, r.SubItems(1));
      row.SetSubItems(2, r.SubItems(2));
      row.EnsureVisible();
    }
  }
  Command3_Click();
}

void frmGPXSelect::Command4_Click() {
  const ctl::ListItem r = ListView1->SelectedItem();
  // Without a selected row the window stays open and the editor is untouched.
  if (!r) return;
  if (frmExactEdit* e = Editor())
    if (e->SiteText1) e->SiteText1->SetProjPoint1(r.SubItems(1).toDouble(), r.SubItems(2).toDouble());
  Command3_Click();
}

// The edited layer's shape type decides what is saved; for types other than line and polygon
// nothing happens.
void frmGPXSelect::Command20_Click() {
  frmExactEdit* e = Editor();
  if (!e || !e->MoEdit1) return;
  const int type = e->MoEdit1->EditMapLayer().ShapeType();
  if (type == mo::moShapeTypeLine)
    SavePatch(false);
  else if (type == mo::moShapeTypePolygon)
    SavePatch(true);
}

void frmGPXSelect::SavePatch(bool polygon) {
  frmExactEdit* e = Editor();
  const std::shared_ptr<mo::Recordset> rs = e->MoEdit1->EditLayerRs();
  if (!rs || !rs->Updatable()) return;
  const int needed = polygon ? 3 : 2;
  const mo::GeoEvent event = Event(QStringLiteral("SelectPoints"));
  // Kept in a named local because l points into it. With no drawn line the shape is empty and the
  // check below refuses it.
  const mo::Shape line = event.IsNothing() ? mo::Shape() : event.GetShape();
  const mo::Line* l = line.AsLine();
  if (!l || l->Parts().Count() == 0 || l->Parts().Item(0).Count() < needed) {
    Tell(polygon ? QStringLiteral("请选择2个以上的小班拐点后保存！") : QStringLiteral("请选择1个以上的小班拐点后保存！"));
    return;
  }
  mo::Shape shape;
  if (polygon) {
    mo::Polygon p;
    p.Parts().Add(l->Parts().Item(0));
    // The ring in the order whose signed area is not negative.
    if (p.Area() < 0) p.Parts().Item(0).Reverse();
    shape = mo::Shape(p);
  } else {
    shape = mo::Shape(mo::Line(l->Parts().Item(0)));
  }
  const QString boundary = MoNormal().SiZhi(shape, mySysCoordinateSystem());
  // A failed save keeps the point list for another try; a successful one empties it, ready for the
  // next patch.
  if (!SaveImportedPatch(*e->MoEdit1, shape, boundary)) return;
  if (Map1) Map1->Refresh();
  Command16_Click();
  Tell(QStringLiteral("保存成功！"));
}
