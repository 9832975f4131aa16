/*
 * Loads one certificate with its patches into a reused window and paints the chosen patch on the
 * main map. ShowFor stores the id, the link and the map before Form_Load, because loading reads
 * SelectID and refreshes the map through mMap1. A chosen row fills the shape members, and the
 * map's draw event paints them, so a change of the shapes is followed by a refresh of the tracking
 * layer. Each bound control carries its column name as a tag, and that tag drives clearing,
 * filling and saving.
 */
#include "registry/frmLQZ.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QVariantList>
#include <memory>

#include "data/Roles.h"
#include "data/VBDbOper.h"
#include "databound/VBSQL.h"
#include "foundation/SingleWindow.h"
#include "foundation/VBNormal.h"
#include "foundation/mListView.h"
#include "map/core/MoHighlight.h"
#include "platform/ado/Recordset.h"
#include "platform/ctl/DTPicker.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/Rectangle.h"
#include "platform/vb/Screen.h"
#include "registry/BoundRecord.h"
#include "registry/FieldCheck.h"
#include "registry/frmLQZList.h"

namespace {


// The QPointer turns null when the owner destroys the window, so Instance gives nullptr instead of
// a dangling pointer. The reference lets ShowFor put a new window into it.
QPointer<frmLQZ>& TheWindow() {
  static QPointer<frmLQZ> window;
  return window;
}

// Rounds to the nearest pixel by adding 0.5 before the cast cuts the fraction: at 15 twips per
// pixel, 1800 gives 120.5 and so 120. This holds for sizes of zero or more.
int Pixels(double twips) { return int(twips / vb::Screen::TwipsPerPixelX() + 0.5); }

// The tag must be the exact column name of 林权证, since the box is matched to its field by it.
QLineEdit* ReadOnlyBox(QWidget* parent, const QString& field) {
  auto* box = new QLineEdit(parent);
  box->setReadOnly(true);
  box->setMinimumWidth(Pixels(1800));
  VBSQL::SetTag(box, field);
  return box;
}

ctl::DTPicker* DatePicker(QWidget* parent, const QString& field) {
  auto* picker = new ctl::DTPicker(parent);
  picker->SetCheckBox(true);  // a certificate not yet issued has no dates
  picker->SetValue(QVariant());
  VBSQL::SetTag(picker, field);
  return picker;
}

}  // namespace

frmLQZ::frmLQZ(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
  setWindowTitle(QStringLiteral("林权证信息"));
  // Closing hides the window and keeps the object, so the next ShowFor can fill it again.
  setAttribute(Qt::WA_DeleteOnClose, false);

  // The positions in Text1 and DTPicker1 are fixed here and used as indexes by the layout below. A
  // control inserted in the middle would shift the captions.
  Text1 << ReadOnlyBox(this, QStringLiteral("林权证字号")) << ReadOnlyBox(this, QStringLiteral("印刷编号"))
        << ReadOnlyBox(this, QStringLiteral("经办人")) << ReadOnlyBox(this, QStringLiteral("负责人"));
  DTPicker1 << DatePicker(this, QStringLiteral("发证日期")) << DatePicker(this, QStringLiteral("经办人日期"))
            << DatePicker(this, QStringLiteral("负责人日期"));

  auto* fields = new QGridLayout;
  // One logical column takes two grid columns, the caption and then the control: column 1 gives
  // grid columns 2 and 3.
  auto place = [&](int row, int column, const char* label, QWidget* control) {
    fields->addWidget(new QLabel(QString::fromUtf8(label), this), row, column * 2, Qt::AlignRight);
    fields->addWidget(control, row, column * 2 + 1);
  };
  place(0, 0, "林权证字号：", Text1[0]);
  place(1, 0, "印刷编号：", Text1[1]);
  place(2, 0, "发证日期：", DTPicker1[0]);
  place(0, 1, "经办人：", Text1[2]);
  place(1, 1, "经办日期：", DTPicker1[1]);
  place(2, 1, "审批人：", Text1[3]);
  place(3, 1, "审批日期：", DTPicker1[2]);

  ListView1 = new ctl::ListView(this);
  ListView1->SetCheckboxes(true);
  ListView1->SetFullRowSelect(true);
  ListView1->SetGridLines(true);
  for (const char* column : {"图斑号", "图斑类型", "小班号"})
    ListView1->ColumnHeaders().Add(QString::fromUtf8(column), 2000);
  ListView1->setMinimumSize(Pixels(6400), Pixels(2400));

  Label2 = new QLabel(QStringLiteral("提示:-"), this);
  Label2->setStyleSheet(QStringLiteral("color: red"));
  Command1 = new QPushButton(QStringLiteral("返回(&C)"), this);
  Command1->setAutoDefault(false);

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(Label2, 1);
  bottom->addWidget(Command1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fields);
  layout->addWidget(ListView1, 1);
  layout->addLayout(bottom);

  connect(ListView1, &ctl::ListView::ItemClick, this, &frmLQZ::ChoosePatch);
  connect(ListView1, &ctl::ListView::ItemCheck, this, &frmLQZ::ChoosePatch);
  connect(Command1, &QPushButton::clicked, this, &QWidget::close);
  // Taken after the layout is filled, because the size hint is computed from the controls in it.
  setFixedSize(sizeHint().expandedTo(minimumSizeHint()));
}

// The map can outlive the window, and a window destroyed without being closed is still connected
// to it.
frmLQZ::~frmLQZ() { SetMap1(nullptr); }

frmLQZ* frmLQZ::Instance() { return TheWindow(); }

frmLQZ* frmLQZ::ShowFor(QWidget* owner, const QString& certificateId, bool isOne, mo::Map* map,
                        const MainLink& main) {
  // The members are set before Form_Load reads them, and this also runs for a window that is
  // already open, which is how it switches to another certificate.
  QPointer<frmLQZ>& w = TheWindow();
  SingleWindowOf(w, owner, [owner] { return new frmLQZ(owner); });
  w->SelectID = certificateId;
  w->isOne = isOne;
  w->mMain = main;
  w->SetMap1(map);
  w->Form_Load();
  ShowCentred(w);
  return w;
}

void frmLQZ::SetMap1(mo::Map* map) {
  // Dropping the old connection first keeps one handler per window: a second ShowFor on the same
  // map would otherwise draw the highlight twice per repaint. Disconnecting an empty connection
  // does nothing.
  disconnect(mDrawConnection);
  mMap1 = map;
  if (map)
    mDrawConnection =
        connect(map, &mo::Map::AfterTrackingLayerDraw, this, &frmLQZ::Map1_AfterTrackingLayerDraw);
}

// Loading and saving share this list, so a control added to it takes part in both.
QList<QWidget*> frmLQZ::BoundControls() const {
  QList<QWidget*> controls;
  for (QLineEdit* box : Text1) controls << box;
  for (ctl::DTPicker* picker : DTPicker1) controls << picker;
  return controls;
}

void frmLQZ::RefreshTracking() {
  // mMap1 is null after closing, and also when the map itself has been destroyed.
  if (mMap1) mMap1->TrackingLayer().Refresh(true);
}

void frmLQZ::Form_Load() {
  // Nothing of a certificate shown before stays: fields, patches, highlight.
  SelectPolygonShape = mo::Shape();
  SelectLineShape = mo::Shape();
  Label2->setText(QStringLiteral("提示:-"));
  const VBSQL::Controls controls{BoundControls()};
  // Cleared before the query, so an id without a row, or a failed read, leaves empty fields and
  // not those of the certificate shown before.
  myVBSQL().ClearControlsValue(controls);
  VBDbOper& db = myDbProject();
  ado::Recordset rs;
  if (db.Query(QStringLiteral("select * from 林权证 where 编号=?"), QVariantList{SelectID}, rs, true) &&
      !rs.Eof())
    myVBSQL().SetControlsValue(rs, controls);

  ListView1->ListItems().Clear();
  ado::Recordset patches;
  // A patch without 小班号 comes first.
  if (db.Query(QStringLiteral("select 小班号,图斑编号,图斑号,图斑类型 from 林户图斑,图斑 "
                              "where 林户图斑.图斑编号=图斑.编号 and 林权证编号=? "
                              "order by cast(小班号 as integer)"),
               QVariantList{SelectID}, patches, true))
    myVBNormal().SetListViewValue3(*ListView1, patches, QStringLiteral("图斑编号"));
  // Set once the old shapes are gone. The refresh then wipes the previous certificate's highlight
  // from the map.
  IsDrawing = true;
  RefreshTracking();
}

// The shapes are handed over by address and filled from the row's patch. The refresh comes last so
// that the draw handler finds the new ones.
void frmLQZ::ChoosePatch(const ctl::ListItem& item) {
  if (item.IsNothing()) return;
  mListView::CheckOnly(item);
  ShowPatchOfRow(mMain, mMap1, *ListView1, item, &SelectPolygonShape, &SelectLineShape);
  RefreshTracking();
}

bool frmLQZ::SaveCertificate() {
  if (!Roles::IsClerk()) {
    Label2->setText(QStringLiteral("提示:") + Roles::RefusalText());
    return false;
  }
  VBSQL& record = myVBSQL();
  record.NewRecords(&myDbProject(), QStringLiteral("林权证"));
  record.AddRecord_Controls(VBSQL::Controls{BoundControls()});
  // The values are checked after they have been collected from the controls and before anything is
  // written, so a refusal leaves the row as it was.
  const FieldCheck::Refusal refused = FieldCheck::RecordRefusal(record);
  if (!refused.IsEmpty()) {
    Label2->setText(refused.text);
    // The refusal names a column; comparing it with the tags finds the control that gets the
    // focus.
    for (QWidget* box : BoundControls())
      if (VBSQL::Tag(box) == refused.field) box->setFocus();
    return false;
  }
  const bool ok = BoundRecord::Update(record, QStringLiteral("编号=?"), {SelectID});
  Label2->setText(ok ? QStringLiteral("提示:保存成功！") : QStringLiteral("提示:保存失败！"));
  return ok;
}

void frmLQZ::Map1_AfterTrackingLayerDraw(QPainter*) {
  // Both shapes are passed on whether or not they are set.
  if (IsDrawing && mMap1) MoHighlight::Draw(*mMap1, SelectLineShape, SelectPolygonShape);
}

void frmLQZ::closeEvent(QCloseEvent* event) {
  // The order matters: IsDrawing goes off first so that the repaint adds no highlight, and the
  // refresh needs mMap1, which SetMap1(nullptr) clears.
  IsDrawing = false;
  // The highlight goes with the window, and so does the map's event.
  RefreshTracking();
  SetMap1(nullptr);
  QWidget::closeEvent(event);
  if (!isOne)
    if (frmLQZList* list = frmLQZList::Instance()) list->ShowAgain();
}
