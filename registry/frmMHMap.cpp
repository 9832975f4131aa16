/*
 * Ties patches to one household through its list and the main map. PickedPatchID is the shared
 * state: a chosen row or an accepted hit on the map fills it, saving and deleting act on it, and
 * reloading the list clears it. The two highlight shapes change beside it and are painted in the
 * map's draw event, so a change to them is followed by a refresh of the tracking layer. ShowFor
 * must set the household, the link and the map before loading, because the load reads them.
 * Closing releases the map but keeps the window object for the next ShowFor.
 */
#include "registry/frmMHMap.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QVBoxLayout>
#include <QVariantList>
#include <memory>

#include "data/Roles.h"
#include "data/VBDbOper.h"
#include "foundation/SingleWindow.h"
#include "foundation/VBNormal.h"
#include "foundation/mListView.h"
#include "map/core/MoHighlight.h"
#include "platform/ado/Recordset.h"
#include "platform/mo/Map.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/Rectangle.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Interaction.h"
#include "platform/vb/Screen.h"
#include "registry/Deletion.h"
#include "registry/FieldCheck.h"
#include "registry/PatchData.h"
#include "registry/mFunction.h"

namespace {


// The QPointer turns null by itself when an owner destroys the window with its other children, so
// no dangling pointer is left for Instance or ShowFor.
QPointer<frmMHMap>& TheWindow() {
  static QPointer<frmMHMap> window;
  return window;
}

// Adding 0.5 before the cut to int rounds to the nearest pixel for positive sizes: at 15 twips to
// a pixel, 5655 twips become 377.
int Pixels(double twips) { return int(twips / vb::Screen::TwipsPerPixelX() + 0.5); }

// The shape of the current record; Nothing when there is none.
mo::Shape ShapeOf(const mo::Recordset& rs) {
  const QVariant v = rs.Fields(QStringLiteral("shape")).Value();
  return v.canConvert<mo::Shape>() ? v.value<mo::Shape>() : mo::Shape();
}

// A search may hand back a null pointer or a recordset without rows; both count as no hit.
bool HasRecord(const std::shared_ptr<mo::Recordset>& rs) { return rs && !rs->Eof(); }

// The first column of the first row as a number; false when the query failed.
bool Count(const QString& sql, const QVariantList& params, qint64* count) {
  ado::Recordset rs;
  // On failure `count` is left as it was, so a caller must test the result before it uses the
  // number.
  if (!myDbProject().Query(sql, params, rs, true)) return false;
  *count = rs.Eof() ? 0 : rs.Fields(0).Value().toLongLong();
  return true;
}

// The lowest whole number from 1 up that none of `used` equals.
int LowestFree(const QSet<qint64>& used) {
  // With 1, 2 and 4 in use this returns 3; an empty set gives 1. Zero and negative numbers in the
  // set have no influence.
  int n = 1;
  while (used.contains(n)) ++n;
  return n;
}

}  // namespace

frmMHMap::frmMHMap(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
  setWindowTitle(QStringLiteral("小班管理"));
  // Closing only hides the window. The same object is filled again by the next ShowFor, which is
  // why Form_Load has to reset what an earlier household left.
  setAttribute(Qt::WA_DeleteOnClose, false);
  resize(Pixels(5655), Pixels(3345));

  ListView1 = new ctl::ListView(this);
  ListView1->SetCheckboxes(true);
  ListView1->SetFullRowSelect(true);
  ListView1->SetGridLines(true);
  ListView1->ColumnHeaders().Add(QStringLiteral("图斑号"), 1200);
  ListView1->ColumnHeaders().Add(QStringLiteral("图斑类型"), 1200);
  ListView1->ColumnHeaders().Add(QStringLiteral("小班号"), 1200);

  Command1 = new QPushButton(QStringLiteral("添加小班"), this);
  Command3 = new QPushButton(QStringLiteral("取消"), this);
  Command3->setVisible(false);
  Label6 = new QLabel(QStringLiteral("图斑号："), this);
  Label6->setStyleSheet(QStringLiteral("color: red"));
  Text1 = new QLineEdit(this);
  Text1->setMaximumWidth(Pixels(700));
  Command6 = new QPushButton(QStringLiteral("自动"), this);
  Command2 = new QPushButton(QStringLiteral("保存"), this);
  vb::Declare(Command2, vb::Effect::Saves);
  Command4 = new QPushButton(QStringLiteral("删除"), this);
  vb::Declare(Command4, vb::Effect::Changes);
  Command5 = new QPushButton(QStringLiteral("返回"), this);
  Label1 = new QLabel(QStringLiteral("提示:"), this);
  Label1->setStyleSheet(QStringLiteral("color: red"));

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Command1);
  buttons->addWidget(Command3);
  buttons->addWidget(Label6);
  buttons->addWidget(Text1);
  for (QPushButton* b : {Command6, Command2, Command4, Command5}) buttons->addWidget(b);
  for (QPushButton* b : {Command1, Command3, Command6, Command2, Command4, Command5})
    b->setAutoDefault(false);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(ListView1, 1);
  layout->addLayout(buttons);
  layout->addWidget(Label1);

  // Clicking a row and ticking its box lead to the same handler, so the ticked row and the patch
  // in hand stay the same one.
  connect(ListView1, &ctl::ListView::ItemClick, this, &frmMHMap::ChooseRow);
  connect(ListView1, &ctl::ListView::ItemCheck, this, &frmMHMap::ChooseRow);
  connect(Text1, &QLineEdit::textChanged, this, &frmMHMap::Text1_Change);
  connect(Command1, &QPushButton::clicked, this, &frmMHMap::Command1_Click);
  connect(Command3, &QPushButton::clicked, this, &frmMHMap::Command3_Click);
  connect(Command6, &QPushButton::clicked, this, &frmMHMap::Command6_Click);
  connect(Command2, &QPushButton::clicked, this, &frmMHMap::Command2_Click);
  connect(Command4, &QPushButton::clicked, this, &frmMHMap::Command4_Click);
  connect(Command5, &QPushButton::clicked, this, &QWidget::close);
  // A fixed dialog: its starting size, or what its controls need.
  setFixedSize(size().expandedTo(minimumSizeHint()));
}

// Releases the map while this object is still whole; Qt itself would cut the connections only
// later, in the QObject destructor.
frmMHMap::~frmMHMap() { SetMap1(nullptr); }

frmMHMap* frmMHMap::Instance() { return TheWindow(); }

frmMHMap* frmMHMap::ShowFor(QWidget* owner, const QString& householdId, mo::Map* map,
                            const MainLink& main) {
  QPointer<frmMHMap>& w = TheWindow();
  SingleWindowOf(w, owner, [owner] { return new frmMHMap(owner); });
  // These three come before Form_Load: the list is queried by SelectID, and the refreshes during
  // loading need the map.
  w->SelectID = householdId;
  w->mMain = main;
  w->SetMap1(map);
  w->Form_Load();
  ShowCentred(w);
  return w;
}

void frmMHMap::SetMap1(mo::Map* map) {
  // The old connections go first. ShowFor calls this on each opening, also with the map already
  // held, and a second connection would run the mouse and draw handlers twice for one event.
  for (const QMetaObject::Connection& c : mMapConnections) disconnect(c);
  mMapConnections.clear();
  mMap1 = map;
  if (!map) return;
  mMapConnections << connect(map, &mo::Map::MouseDown, this, &frmMHMap::Map1_MouseDown)
                  << connect(map, &mo::Map::AfterTrackingLayerDraw, this,
                             &frmMHMap::Map1_AfterTrackingLayerDraw);
}

mo::MapLayer* frmMHMap::PolygonLayer() const { return mMain.Polygons(); }

mo::MapLayer* frmMHMap::LineLayer() const { return mMain.Lines(); }

void frmMHMap::Form_Load() {
  LoadPatchList();
  // Map1_AfterTrackingLayerDraw paints nothing until this is set, so the refresh has to follow it.
  IsLoaded = true;
  RefreshTracking();
  // Only the clerk changes the list; the head and an unknown role look.
  const bool edit = Roles::IsClerk();
  for (QPushButton* b : {Command1, Command2, Command4}) b->setEnabled(edit);
}

void frmMHMap::Form_Unload() {
  // The order matters: with IsLoaded false the redraw leaves the highlight out, and the redraw can
  // only be asked for while mMap1 is still held.
  IsLoaded = false;
  // The highlight goes with the window, and so do the map's events.
  RefreshTracking();
  SetMap1(nullptr);
}

void frmMHMap::closeEvent(QCloseEvent* event) {
  Form_Unload();
  QWidget::closeEvent(event);
}

void frmMHMap::SetStatus(const QString& text) { Label1->setText(text); }

// The click handlers that change data ask this themselves, although Form_Load disables their
// buttons for other roles, because they are public and can be called without a button.
bool frmMHMap::MayEdit() {
  if (Roles::IsClerk()) return true;
  SetStatus(QStringLiteral("提示:") + Roles::RefusalText());
  return false;
}

void frmMHMap::ClearHighlight() {
  PickedPolygonShape = mo::Shape();
  PickedLineShape = mo::Shape();
}

void frmMHMap::RefreshTracking() {
  // The refresh makes the map raise AfterTrackingLayerDraw, where the highlight is painted from
  // the current shapes. mMap1 is null after closing or once the map is destroyed.
  if (mMap1) mMap1->TrackingLayer().Refresh(true);
}

void frmMHMap::LoadPatchList() {
  ListView1->ListItems().Clear();
  ado::Recordset rs;
  // The list was emptied before the query, so a failed read leaves it empty and does not show the
  // former household's rows.
  if (myDbProject().Query(QStringLiteral("select 图斑编号,图斑号,图斑类型,小班号 from 林户图斑,图斑 "
                                         "where 林户图斑.图斑编号=图斑.编号 and 林户编号=? order by 图斑号"),
                          QVariantList{SelectID}, rs, true))
    myVBNormal().SetListViewValue3(*ListView1, rs, QStringLiteral("图斑编号"));
  // Ends any picking and drops the highlight. It also blanks the status line, so a caller with a
  // message must set it after LoadPatchList returns.
  Command3_Click();
  PickedPatchID.clear();
  SetStatus(QString());
  Text1->clear();
}

void frmMHMap::Command1_Click() {
  if (!MayEdit()) return;
  // For a clerk, the disabled button is itself the mark that picking is on: Map1_MouseDown ignores
  // clicks while it is enabled.
  Command1->setEnabled(false);
  Command3->setVisible(true);
  SetStatus(QStringLiteral("提示:地图上点击选择,添加的图斑"));
  PickedPatchID.clear();
  ClearHighlight();
  RefreshTracking();
}

// Serves as the cancel button and as the common reset for LoadPatchList and ChooseRow. Whatever
// they put in hand must be set after this call.
void frmMHMap::Command3_Click() {
  Command1->setText(QStringLiteral("添加小班"));
  // The head stays in browsing, with nothing to pick.
  Command1->setEnabled(Roles::IsClerk());
  Command3->setVisible(false);
  SetStatus(QString());
  PickedPatchID.clear();
  ClearHighlight();
  RefreshTracking();
}

void frmMHMap::Command6_Click() {
  ado::Recordset rs;
  if (!myDbProject().Query(QStringLiteral("select 图斑编号,图斑号 from 林户图斑 where 林户编号=?"),
                           QVariantList{SelectID}, rs, true))
    return;
  // A listed patch keeps its own number; otherwise the lowest free one.
  QSet<qint64> used;
  for (; !rs.Eof(); rs.MoveNext()) {
    const QVariant number = rs.Fields(1).Value();
    // A row without a number takes none away from the others. If it is the patch in hand, the
    // search goes on and the patch gets the lowest free number.
    if (number.isNull()) continue;
    if (!PickedPatchID.isEmpty() && rs.Fields(0).Value().toString() == PickedPatchID) {
      Text1->setText(QString::number(number.toLongLong()));
      return;
    }
    used.insert(number.toLongLong());
  }
  Text1->setText(QString::number(LowestFree(used)));
}

void frmMHMap::Text1_Change() {
  const QString text = Text1->text();
  // Clearing raises textChanged again; the test for empty text ends that second call. One
  // character that makes the text non-numeric empties the whole field.
  if (!text.isEmpty() && !vb::IsNumeric(text)) Text1->clear();
}

void frmMHMap::ChooseRow(const ctl::ListItem& item) {
  if (item.IsNothing()) return;
  mListView::CheckOnly(item);
  // Must precede the next lines, since it empties PickedPatchID and both shapes. It also ends a
  // picking in progress, so a chosen row replaces a patch picked on the map.
  Command3_Click();
  // The row's tag has to hold the 图斑编号, because saving and deleting use it as the key; the visible
  // text is the 图斑号.
  PickedPatchID = item.Tag().toString();
  Text1->setText(item.Text());
  ShowPatchOfRow(mMain, mMap1, *ListView1, item, &PickedPolygonShape, &PickedLineShape);
  RefreshTracking();
}

QString frmMHMap::RefusalOfPick(const QString& patchId, bool* failed) const {
  *failed = true;
  // Ids of ten characters or fewer are taken as no id: ten are refused here, eleven go on to the
  // database checks. `failed` starts out true, so an early return after a failed read needs no
  // extra step, while each real answer sets it to false.
  if (patchId.size() <= 10) {
    *failed = false;
    return QStringLiteral("提示:该图斑没有编号！");
  }
  qint64 n = 0;
  if (!Count(QStringLiteral("select count(*) from 林户图斑 where 林户编号=? and 图斑编号=?"),
             {SelectID, patchId}, &n))
    return QString();
  if (n > 0) {
    *failed = false;
    return QStringLiteral("提示:该图斑已被该林户承包,不能重复添加！");
  }
  // This counts the links of all households. Since the patch is already known not to be in this
  // one, a count above zero must come from another household.
  if (!Count(QStringLiteral("select count(*) from 林户图斑 where 图斑编号=?"), {patchId}, &n))
    return QString();
  if (n > 0) {
    *failed = false;
    return QStringLiteral("提示:该图斑已被其它林户承包,一个图斑不能添加给多个林户！");
  }
  ado::Recordset rs;
  if (!myDbProject().Query(QStringLiteral("select 林地权属,林木权属,嘎查村编号 from 图斑 where 编号=?"),
                           QVariantList{patchId}, rs, true))
    return QString();
  *failed = false;
  if (rs.Eof()) return QStringLiteral("提示:该图斑未登记！");
  const VBNormal& normal = myVBNormal();
  const QString land = normal.FieldValue(rs.Fields(0));
  const QString trees = normal.FieldValue(rs.Fields(1));
  if (land != QStringLiteral("集体") && land != QStringLiteral("国有"))
    return QStringLiteral("提示:该图斑林地权属设置有误,无法添加！");
  if (trees != QStringLiteral("个体") && trees != QStringLiteral("集体") && trees != QStringLiteral("国有"))
    return QStringLiteral("提示:该图斑合同形式设置有误,无法添加！");
  *failed = true;
  if (!Count(QStringLiteral("select count(*) from 视图_地区管理 where 嘎查村编号=?"),
             {normal.FieldValue(rs.Fields(2))}, &n))
    return QString();
  *failed = false;
  if (n == 0) return QStringLiteral("提示:该图斑嘎查村设置有误,无法添加！");
  return QString();
}

// The hit is looked for first among lines, then among polygons, and checked by RefusalOfPick. Only
// an accepted patch enables Command1 again, which ends the picking; after a refusal or a failed
// read the clerk can click on the next patch at once.
void frmMHMap::Map1_MouseDown(int, int, double x, double y) {
  // Only while a clerk picks with the map's select tool.
  if (!mMap1 || !Roles::IsClerk() || Command1->isEnabled() || !mMain.SelectToolChecked ||
      !mMain.SelectToolChecked())
    return;
  ClearHighlight();
  if (mMain.ClearSelection) mMain.ClearSelection();

  // A line patch within 3 pixels wins over the polygon under the cursor.
  const mo::Point point = mMap1->ToMapPoint(x, y);
  const double tolerance = mMap1->ToMapDistance(3 * vb::Screen::TwipsPerPixelX());
  std::shared_ptr<mo::Recordset> hit;
  if (mo::MapLayer* lines = LineLayer()) {
    hit = lines->SearchByDistance(point, tolerance, QString());
    // The shape is kept before the check, so a refused patch is highlighted too and the clerk sees
    // which one the message means.
    if (HasRecord(hit)) PickedLineShape = ShapeOf(*hit);
  }
  if (!HasRecord(hit)) {
    hit.reset();
    if (mo::MapLayer* polygons = PolygonLayer()) {
      hit = polygons->SearchByDistance(point, tolerance, QString());
      if (HasRecord(hit)) PickedPolygonShape = ShapeOf(*hit);
    }
  }

  if (HasRecord(hit)) {
    const QString id = myVBNormal().FieldValueMO(hit->Fields(QStringLiteral("图斑编号")));
    bool failed = false;
    const QString refusal = RefusalOfPick(id, &failed);
    if (!refusal.isEmpty()) {
      SetStatus(refusal);
    } else if (!failed) {
      Command1->setText(QStringLiteral("重新选择"));
      Command1->setEnabled(true);
      PickedPatchID = id;
      SetStatus(QStringLiteral("提示:填写图斑号后点击[保存]按钮！"));
      // Called after PickedPatchID is set, because the proposed number depends on which patch is
      // in hand.
      Command6_Click();
    }
  }
  RefreshTracking();
}

void frmMHMap::Command2_Click() {
  if (!MayEdit()) return;
  if (PickedPatchID.isEmpty()) {
    SetStatus(QStringLiteral("提示:请选择记录或图斑！"));
    return;
  }
  bool whole = false;
  // For text that is not numeric CLng is not called, so `whole` stays false and the save stops
  // below; the 0 is never stored.
  const qint32 number = vb::IsNumeric(Text1->text()) ? vb::CLng(Text1->text(), &whole) : 0;
  if (!whole) {
    SetStatus(QStringLiteral("提示:图斑号必须填写正确！"));
    Text1->setFocus();
    return;
  }

  VBDbOper& db = myDbProject();
  qint64 listed = 0, duplicates = 0;
  // `listed` later decides between update and insert. `duplicates` leaves out the patch itself:
  // saving patch A again with its own number 3 passes, while giving 3 to patch B of the same
  // household is refused.
  if (!Count(QStringLiteral("select count(*) from 林户图斑 where 林户编号=? and 图斑编号=?"),
             {SelectID, PickedPatchID}, &listed) ||
      !Count(QStringLiteral("select count(*) from 林户图斑 where 林户编号=? and 图斑号=? and 图斑编号<>?"),
             {SelectID, number, PickedPatchID}, &duplicates)) {
    SetStatus(QStringLiteral("提示:保存失败！"));
    return;
  }
  if (duplicates > 0) {
    SetStatus(QStringLiteral("提示:图斑号重复,保存失败！"));
    return;
  }
  // The household's values go into the patch's feature: one that its field
  // would cut (a household saved before the layers were checked) stops the
  // save, so that the layer never holds a part of it.
  {
    const QStringList columns{QStringLiteral("单位或个人"), QStringLiteral("法定代表人"),
                              QStringLiteral("身份证编号"), QStringLiteral("一卡通号"),
                              QStringLiteral("通讯地址")};
    ado::Recordset rs;
    if (!db.Query(QStringLiteral("select ") + columns.join(QLatin1Char(',')) +
                      QStringLiteral(" from 林户 where 编号=?"),
                  {SelectID}, rs, true)) {
      SetStatus(QStringLiteral("提示:保存失败！"));
      return;
    }
    QStringList values;
    // A household that is not found gives five empty values, so `values` always matches `columns`
    // in length and order.
    for (const QString& c : columns) values << (rs.Eof() ? QString() : myVBNormal().FieldValue(rs.Fields(c)));
    const FieldCheck::Refusal bad =
        FieldCheck::HouseholdLayerRefusal({PolygonLayer(), LineLayer()}, columns, values);
    if (!bad.IsEmpty()) {
      // The refusal's own leading 提示: is cut off, because the combined message already starts with
      // one.
      SetStatus(QStringLiteral("提示:林户的") + bad.text.mid(QStringLiteral("提示:").size()) +
                QStringLiteral("请先修改林户,保存失败！"));
      return;
    }
  }

  // The link row, the regroup of the household and the patch's feature stand
  // or fall together.
  const bool ok = mFunction::SavePatchRows(PickedPatchID, PolygonLayer(), LineLayer(), [&] {
    if (!(listed > 0
              ? db.Query(QStringLiteral("update 林户图斑 set 图斑号=? where 林户编号=? and 图斑编号=?"),
                         {number, SelectID, PickedPatchID}, true)
              : db.Query(QStringLiteral("insert into 林户图斑 (图斑编号,林户编号,图斑号) values (?,?,?)"),
                         {PickedPatchID, SelectID, number}, true)))
      return false;
    // Runs after the link row is written and inside the same callback, so the regroup takes the
    // new patch or number into account.
    mFunction::GroupHouseholdCertificates(SelectID);
    return true;
  });
  if (!ok) {
    SetStatus(QStringLiteral("提示:保存失败！"));
    return;
  }
  LoadPatchList();
  SetStatus(QStringLiteral("提示:保存成功！"));
}

void frmMHMap::Command4_Click() {
  if (!MayEdit()) return;
  qint64 listed = 0;
  // A patch picked on the map but not yet saved has no link row, so it is turned away here like an
  // empty choice. The test for empty comes first and spares the query.
  if (PickedPatchID.isEmpty() ||
      !Count(QStringLiteral("select count(*) from 林户图斑 where 林户编号=? and 图斑编号=?"),
             {SelectID, PickedPatchID}, &listed) ||
      listed == 0) {
    SetStatus(QStringLiteral("提示:请选择删除的记录！"));
    return;
  }
  if (vb::MsgBox(QStringLiteral("确定要删除选择的图斑吗？"), vb::vbYesNo | vb::vbChangesStored, QStringLiteral("选择")) !=
          vb::vbYes ||
      !mFunction::AskBeforeIssuedCertificateGoes(PickedPatchID, QStringLiteral("删除")))
    return;

  // The link row goes with the contract and the certificate (whatever its
  // status, with its booklet pages) that no other link row names; all of it
  // or nothing.
  VBDbOper& db = myDbProject();
  ado::Connection& c = db.Connection;
  const QString id = PickedPatchID;
  // The contract and certificate ids stand on the link row, so they are read before that row is
  // deleted. Any false return makes the caller roll back all of it.
  auto remove = [&] {
    ado::Recordset rs;
    if (!db.Query(QStringLiteral("select 合同编号,林权证编号 from 林户图斑 where 图斑编号=? and 林户编号=?"),
                  {id, SelectID}, rs, true))
      return false;
    const VBNormal& normal = myVBNormal();
    const QString contract = rs.Eof() ? QString() : normal.FieldValue(rs.Fields(0));
    const QString certificate = rs.Eof() ? QString() : normal.FieldValue(rs.Fields(1));
    if (!db.Query(QStringLiteral("delete from 林户图斑 where 林户编号=? and 图斑编号=?"), {SelectID, id},
                  true))
      return false;
    qint64 others = 0;
    if (!contract.isEmpty()) {
      // Counted after the link row is gone: a contract shared by two patches still finds 1 and
      // stays, while the last patch finds 0 and takes it along. The certificate below follows the
      // same rule.
      if (!Count(QStringLiteral("select count(*) from 林户图斑 where 合同编号=?"), {contract}, &others))
        return false;
      if (others == 0 && !db.Query(QStringLiteral("delete from 合同 where 编号=?"), {contract}, true))
        return false;
    }
    if (!certificate.isEmpty()) {
      if (!Count(QStringLiteral("select count(*) from 林户图斑 where 林权证编号=?"), {certificate}, &others))
        return false;
      if (others == 0 &&
          !(db.Query(QStringLiteral("delete from 林权证 where 编号=?"), {certificate}, true) &&
            db.Query(QStringLiteral("delete from 林权证本 where 林权证编号=?"), {certificate}, true)))
        return false;
    }
    return true;
  };
  // A rollback is made only for a transaction that did begin; a failed commit is rolled back like
  // a failed step.
  bool ok = c.BeginTrans();
  if (ok) {
    ok = remove() && c.CommitTrans();
    if (!ok) c.RollbackTrans();
  }
  if (!ok) {
    SetStatus(QStringLiteral("提示:删除失败！"));
    return;
  }
  // Reloading empties the status line and PickedPatchID, so the success message comes after it and
  // a second click on delete finds nothing in hand.
  LoadPatchList();
  SetStatus(QStringLiteral("提示:删除成功！"));
}

void frmMHMap::Map1_AfterTrackingLayerDraw(QPainter*) {
  if (IsLoaded && mMap1) MoHighlight::Draw(*mMap1, PickedLineShape, PickedPolygonShape);
}
