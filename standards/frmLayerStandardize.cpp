/*
 * Builds a dialog that pairs the fields of a layer standard with those of a source shapefile and
 * copies the records across into a newly created target. Picking a standard in Combo2 fills the
 * rows of the grid, and a new path in Text1 fills Combo1 with the source's field names. Combo1 is
 * therefore both the cell editor and the list that automatic matching searches. Column 1 of the
 * grid holds the mapping itself, which CopyRecords reads back when the standardize button runs. A
 * standard has to be chosen before matching can do anything, because without one the grid has only
 * its header row.
 */
#include "standards/frmLayerStandardize.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

#include "coords/MoProjection.h"
#include "data/VBDbOper.h"
#include "foundation/VBDialog.h"
#include "foundation/VBNormal.h"
#include "foundation/VBString.h"
#include "map/core/LayerOpenError.h"
#include "map/core/MoNormal.h"
#include "platform/ctl/FlexGrid.h"
#include "platform/ctl/ProgressBar.h"
#include "platform/mo/MoRecordset.h"
#include "platform/vb/Interaction.h"
#include "platform/vb/Screen.h"
#include "standards/MoLayerStandard.h"
#include "standards/PictureButton.h"

namespace {

void Say(const QString& text) { vb::MsgBox(text, vb::vbInformation, QStringLiteral("提示")); }

}  // namespace

// Creates the controls and wires their signals once. What they contain comes from Form_Load, which
// Show runs at each showing.
frmLayerStandardize::frmLayerStandardize(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("标准化图层"));
  // A fixed dialog frame without minimize and maximize boxes, not in the task bar.
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);

  MSHFlexGrid1 = new ctl::FlexGrid(this);
  MSHFlexGrid1->setObjectName(QStringLiteral("MSHFlexGrid1"));
  MSHFlexGrid1->setFixedWidth(vb::Screen::PxX(4500));

  auto* panel = new QFrame(this);
  panel->setObjectName(QStringLiteral("Panel"));
  panel->setAutoFillBackground(true);
  QPalette white = panel->palette();
  white.setColor(QPalette::Window, Qt::white);
  panel->setPalette(white);

  Combo2 = new QComboBox(panel);
  Combo2->setObjectName(QStringLiteral("Combo2"));
  Text1 = new QLineEdit(panel);
  Text1->setObjectName(QStringLiteral("Text1"));
  Text1->setReadOnly(true);
  ROButton3 = PictureButton(QStringLiteral("..."), QStringLiteral("选择源文件"),
                            QStringLiteral("ROButton3"), panel);
  Text2 = new QLineEdit(panel);
  Text2->setObjectName(QStringLiteral("Text2"));
  Text2->setReadOnly(true);
  ROButton4 = PictureButton(QStringLiteral("..."), QStringLiteral("选择保存路径"),
                            QStringLiteral("ROButton4"), panel);
  ROButton1 = PictureButton(QStringLiteral("标准化"), QStringLiteral("按字段对应生成标准图层"),
                            QStringLiteral("ROButton1"), panel);
  Command1 = PictureButton(QStringLiteral("自动匹配"), QStringLiteral("同名字段自动对应"),
                           QStringLiteral("Command1"), panel);
  ROButton2 = PictureButton(QStringLiteral("关闭"), QStringLiteral("关闭窗口"),
                            QStringLiteral("ROButton2"), panel);
  ROButton3->setFixedWidth(vb::Screen::PxX(450));
  ROButton4->setFixedWidth(vb::Screen::PxX(450));
  auto* line = new QFrame(panel);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  ProgressBar1 = new ctl::ProgressBar(panel);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  ProgressBar1->hide();

  auto* p = new QVBoxLayout(panel);
  p->addWidget(new QLabel(QStringLiteral("图层名称-图层类型："), panel));
  p->addWidget(Combo2);
  p->addWidget(new QLabel(QStringLiteral("源文件路径："), panel));
  auto* source = new QHBoxLayout;
  source->addWidget(Text1);
  source->addWidget(ROButton3);
  p->addLayout(source);
  p->addWidget(new QLabel(QStringLiteral("保存路径："), panel));
  auto* target = new QHBoxLayout;
  target->addWidget(Text2);
  target->addWidget(ROButton4);
  p->addLayout(target);
  p->addStretch();
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(ROButton1);
  buttons->addWidget(Command1);
  buttons->addWidget(ROButton2);
  p->addLayout(buttons);
  p->addWidget(line);
  p->addWidget(ProgressBar1);

  auto* h = new QHBoxLayout(this);
  h->addWidget(MSHFlexGrid1);
  h->addWidget(panel, 1);
  setFixedSize(vb::Screen::PxX(8730), vb::Screen::PxY(5550));

  // The cell editor floats over the grid, outside the layouts.
  Combo1 = new QComboBox(this);
  Combo1->setObjectName(QStringLiteral("Combo1"));
  Combo1->hide();
  // QComboBox has no signal for losing the focus, so eventFilter watches for it and calls
  // Combo1_LostFocus.
  Combo1->installEventFilter(this);

  setTabOrder(Combo2, ROButton3);
  setTabOrder(ROButton3, ROButton4);
  setTabOrder(ROButton4, ROButton1);
  setTabOrder(ROButton1, Command1);
  setTabOrder(Command1, ROButton2);

  // Adding the first item to an empty combo box makes it current and emits index 0. mLoading keeps
  // that from running a standard choice while the list is being filled, and the index test ignores
  // the -1 sent when the selection is cleared.
  connect(Combo2, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (!mLoading && index >= 0) Combo2_Click();
  });
  // textChanged also fires for setText from code, so a preset path and a browsed one both refresh
  // Combo1 through this one connection.
  connect(Text1, &QLineEdit::textChanged, this, [this] { Text1_Change(); });
  connect(ROButton3, &ROButton::Click, this, [this] { ROButton3_Click(); });
  connect(ROButton4, &ROButton::Click, this, [this] { ROButton4_Click(); });
  connect(ROButton1, &ROButton::Click, this, [this] { ROButton1_Click(); });
  connect(Command1, &ROButton::Click, this, [this] { Command1_Click(); });
  connect(ROButton2, &ROButton::Click, this, [this] { ROButton2_Click(); });
  connect(MSHFlexGrid1, &ctl::FlexGrid::Click, this, [this] { MSHFlexGrid1_Click(); });
  // activated comes only from a choice by the user, so preselecting the cell's text in
  // MSHFlexGrid1_Click does not write to the grid.
  connect(Combo1, &QComboBox::activated, this, [this] { Combo1_Click(); });
}

frmLayerStandardize::~frmLayerStandardize() = default;

frmLayerStandardize& frmLayerStandardize::Instance() {
  // QPointer turns null when an owner deletes the window as its child, and the next call then
  // makes a new one instead of returning a dangling reference.
  static QPointer<frmLayerStandardize> instance;
  if (!instance) instance = new frmLayerStandardize;
  return *instance;
}

void frmLayerStandardize::Show(QWidget* owner) {
  // The flags are passed along because setParent without them would clear the window type and
  // embed the dialog in its owner as a plain child widget.
  if (owner != parentWidget()) setParent(owner, windowFlags());
  Form_Load();
  // Centred on the screen.
  if (QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  if (owner) {
    setModal(false);
    show();
    raise();
  } else {
    exec();
  }
}

void frmLayerStandardize::Form_Load() {
  // The controls as designed.
  mLoading = true;
  Combo2->clear();
  Combo2->setEnabled(true);
  Combo1->clear();
  Combo1->hide();
  // Emptying the text also makes a later setText with the same path count as a change, so
  // Text1_Change runs again and refills Combo1, which was just cleared.
  Text1->clear();
  Text1->setEnabled(true);
  Text2->clear();
  Text2->setEnabled(true);
  ProgressBar1->hide();
  // Only the header row is left. Row 0 is never a field, which is why the loops over the grid
  // start at 1.
  MSHFlexGrid1->SetRows(1);
  MSHFlexGrid1->SetCols(2);
  MSHFlexGrid1->SetFixedRows(1);
  MSHFlexGrid1->SetFixedCols(1);
  MSHFlexGrid1->SetColWidth(0, 2000);
  MSHFlexGrid1->SetColWidth(1, 2000);
  mRow = 0;

  ado::Recordset rs;
  // The table has one row per field of a standard, so distinct reduces it to one entry per name
  // and type. Without a link the list just stays empty.
  if (ADO1 && ADO1->Query(QStringLiteral("select distinct 图层名称,图层类型 from 图层标准"), rs, true)) {
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
      Combo2->addItem(MoLayerStandard::StandardEntry(rs.Fields(QStringLiteral("图层名称")).Value().toString(),
                                                     rs.Fields(QStringLiteral("图层类型")).Value().toString()));
  }
  Combo2->setCurrentIndex(-1);
  // Must be reset before the presets below, otherwise selecting the preset standard would not run
  // Combo2_Click and the grid would get no rows.
  mLoading = false;

  if (!LayerName.isEmpty() && !LayerType.isEmpty()) {
    // Selecting the item runs the standard choice.
    myVBNormal().ComboSetText(Combo2, MoLayerStandard::StandardEntry(LayerName, LayerType));
    Combo2->setEnabled(false);
  }
  // Comes after the standard on purpose: Command1_Click needs the grid rows made by Combo2_Click
  // and the field names that setText loads into Combo1 through Text1_Change.
  if (!Path1.isEmpty()) {
    Text1->setText(Path1);
    Text1->setEnabled(false);
    Command1_Click();
  }
  if (!Path2.isEmpty()) {
    Text2->setText(Path2);
    Text2->setEnabled(false);
  }
}

// Replaces the grid's rows with the fields of the chosen standard, in the order of 字段序号, all
// unmapped. If the query fails the grid keeps its earlier rows.
void frmLayerStandardize::Combo2_Click() {
  // The editor belongs to a row of the old standard; left open, it could write its choice into a
  // row that now stands for another field.
  Combo1->hide();
  const QString item = Combo2->currentText();
  const QString name = MoLayerStandard::EntryName(item);
  const QString type = MoLayerStandard::EntryType(item);
  ado::Recordset rs;
  if (!ADO1 ||
      !ADO1->Query(QStringLiteral("select 字段名称 from 图层标准 where 图层名称=%1 and 图层类型=%2 "
                                  "order by 字段序号")
                       .arg(VBDbOper::TextLiteral(name), VBDbOper::TextLiteral(type)),
                   rs, true))
    return;
  MSHFlexGrid1->SetCols(2);
  // One row more than there are fields, for the header: 5 fields give 6 rows, with the fields in
  // rows 1 to 5.
  MSHFlexGrid1->SetRows(int(rs.RecordCount()) + 1);
  MSHFlexGrid1->SetColWidth(0, 2000);
  MSHFlexGrid1->SetColWidth(1, 2000);
  int i = 1;
  for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext(), ++i) {
    MSHFlexGrid1->SetTextMatrix(i, 0, rs.Fields(QStringLiteral("字段名称")).Value().toString());
    MSHFlexGrid1->SetTextMatrix(i, 1, NotSet());
    MSHFlexGrid1->SetRowHeight(i, 300);
  }
}

// Clears column 1 but keeps the standard's field names. Used when another source is picked, since
// the old choices may name fields the new file lacks.
void frmLayerStandardize::ResetMapping() {
  for (int i = 1; i < MSHFlexGrid1->Rows(); ++i) MSHFlexGrid1->SetTextMatrix(i, 1, NotSet());
}

void frmLayerStandardize::ROButton3_Click() {
  const QString path = myVBDialog().OpenDialog(QStringLiteral("SHP文件"), QStringLiteral("SHP"),
                                               QString(), QStringLiteral("请选择打开文件的位置"), 0,
                                               QString(), QString());
  // An empty path leaves both the file and the mapping as they were.
  if (path.isEmpty()) return;
  Text1->setText(path);
  ResetMapping();
}

// Refills Combo1 with "未设定" at index 0, followed by the source's fields in file order. A source
// with fields A and B gives three items.
void frmLayerStandardize::Text1_Change() {
  const std::optional<mo::MapLayer> layer = myMoNormal().PathToLayer(Text1->text());
  if (!layer) return;
  const RecordsetPtr records = layer->Records();
  if (!records) return;
  Combo1->clear();
  Combo1->addItem(NotSet());
  const mo::TableDesc t = records->TableDesc();
  for (int i = 0; i < t.FieldCount(); ++i) Combo1->addItem(t.FieldName(i));
}

void frmLayerStandardize::ROButton4_Click() {
  const QString path = myVBDialog().SaveDialog(QStringLiteral("SHP文件"), QStringLiteral("SHP"),
                                               QString(), QStringLiteral("请选择保存文件的位置"), 0,
                                               QString(), QString());
  if (!path.isEmpty()) Text2->setText(path);
}

void frmLayerStandardize::MSHFlexGrid1_Click() {
  // The row is remembered because the value is stored again when the editor loses the focus, and
  // by then the grid's current cell may be another one.
  mRow = MSHFlexGrid1->Row();
  // The cell's place is relative to the grid, while Combo1 is a child of the dialog, so the grid's
  // own position is added after converting to pixels.
  const QPoint at = MSHFlexGrid1->pos() + QPoint(vb::Screen::PxX(MSHFlexGrid1->CellLeft()),
                                                 vb::Screen::PxY(MSHFlexGrid1->CellTop()));
  Combo1->move(at);
  Combo1->resize(vb::Screen::PxX(MSHFlexGrid1->CellWidth() - 30), Combo1->sizeHint().height());
  myVBNormal().ComboSetText(Combo1, MSHFlexGrid1->Text());
  // Shown before setFocus, as a hidden widget does not receive the focus.
  Combo1->show();
  Combo1->raise();
  Combo1->setFocus();
}

void frmLayerStandardize::Combo1_Click() { MSHFlexGrid1->SetText(Combo1->currentText()); }

void frmLayerStandardize::Combo1_LostFocus() {
  // With no item selected the cell keeps its text. The row is mRow and the column always 1,
  // whatever cell is current in the grid.
  if (Combo1->currentIndex() >= 0) MSHFlexGrid1->SetTextMatrix(mRow, 1, Combo1->currentText());
  Combo1->hide();
}

bool frmLayerStandardize::eventFilter(QObject* watched, QEvent* event) {
  // Opening its own list does not take the focus from the editor.
  if (watched == Combo1 && event->type() == QEvent::FocusOut &&
      static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason && Combo1->isVisible())
    Combo1_LostFocus();
  // Passes the event on, so Combo1 still does its own handling of the focus loss.
  return QDialog::eventFilter(watched, event);
}

// Looks up each standard field among the items of Combo1 and maps it to the equally named one. The
// comparison is exact, so "AREA" does not match "area". Rows without a match end as "未设定", and
// choices made by hand before are overwritten.
void frmLayerStandardize::Command1_Click() {
  for (int i = 1; i < MSHFlexGrid1->Rows(); ++i) {
    MSHFlexGrid1->SetTextMatrix(i, 1, NotSet());
    const QString field = MSHFlexGrid1->TextMatrix(i, 0);
    for (int k = 0; k < Combo1->count(); ++k) {
      if (Combo1->itemText(k) == field) {
        MSHFlexGrid1->SetTextMatrix(i, 1, field);
        break;
      }
    }
  }
  Combo1->hide();
}

// Checks the source, creates the target, reopens it and has CopyRecords fill it. Each failure ends
// with its own message, while success shows none.
void frmLayerStandardize::ROButton1_Click() {
  if (Text2->text().isEmpty() || Text1->text().isEmpty() || Combo2->currentIndex() < 0) return;
  const QString item = Combo2->currentText();
  const QString name = MoLayerStandard::EntryName(item);
  const QString type = MoLayerStandard::EntryType(item);

  const std::optional<mo::MapLayer> source = myMoNormal().PathToLayer(Text1->text());
  const RecordsetPtr records = source ? source->Records() : nullptr;
  // A layer that does not open, one without records and one whose geometry gives no word all end
  // in the same empty word and the same message.
  const QString word = records ? MoLayerStandard::GeometryOf(*records) : QString();
  if (word.isEmpty()) {
    Say(QStringLiteral("源文件损坏,无法标准化！"));
    return;
  }
  // Stored before the comparison, so the opener finds the source's geometry word here even when
  // the types differ and the run stops.
  LayerType = word;
  if (type != word) {
    Say(QStringLiteral("标准图层和源文件的图层类型不同,无法标准化！"));
    return;
  }
  const MoProjection projection;
  const mo::CoordSys cs = projection.ReadCoordinateSystemFile(Text1->text());
  // The source checks come first because this is the first step that touches the target path; a
  // refusal above leaves whatever is there unchanged.
  if (!myMoLayerStandard().CreateNewLayer(name, type, Text2->text(), cs, false)) {
    Say(QStringLiteral("保存路径上无法创建新文件,标准化失败！"));
    return;
  }
  const std::optional<mo::MapLayer> target = myMoNormal().PathToLayer(Text2->text());
  const RecordsetPtr to = target ? target->Records() : nullptr;
  // CopyRecords takes the shape field without testing it, so its presence has to be settled here.
  if (!to || to->Fields(QStringLiteral("shape")).IsNothing()) {
    Say(QStringLiteral("创建文件损坏,无法标准化！"));
    return;
  }
  QString why;
  if (!CopyRecords(&why, records, to)) {
    ProgressBar1->hide();
    Say(why.isEmpty() ? QStringLiteral("标准化失败！") : QStringLiteral("标准化失败:") + why);
  }
}

// Expects `from` to stand on its first record, as the loop has no MoveFirst of its own. On failure
// the progress bar stays visible and the caller hides it.
bool frmLayerStandardize::CopyRecords(QString* why, const RecordsetPtr& from, const RecordsetPtr& to) {
  // The mapped pairs: target field, source field.
  std::vector<std::pair<QString, QString>> mapped;
  // Rows left at "未设定" or empty give no pair, and their target fields are never assigned. With A
  // mapped to X and B unset, the only pair is (A, X). One source field may serve several target
  // fields.
  for (int i = 1; i < MSHFlexGrid1->Rows(); ++i) {
    const QString field = MSHFlexGrid1->TextMatrix(i, 1);
    if (field != NotSet() && !field.isEmpty())
      mapped.emplace_back(MSHFlexGrid1->TextMatrix(i, 0), field);
  }

  const int count = myMoNormal().MoRecordCount(from);
  ProgressBar1->SetMin(0);
  // With no records the maximum would equal the minimum of 0, so the bar's earlier maximum is
  // kept.
  if (count > 0) ProgressBar1->SetMax(count);
  ProgressBar1->SetValue(0);
  ProgressBar1->show();
  // The target is written to its files once at the end, and also when the
  // copy stops on an error, so the records copied before stay in it.
  bool ok = true;
  // Both shape fields are fetched once and used for every record; this relies on a field object
  // following its recordset's current record.
  const mo::Field fromShape = from->Fields(QStringLiteral("shape"));
  mo::Field toShape = to->Fields(QStringLiteral("shape"));
  for (; !from->Eof(); from->MoveNext()) {
    // Counted before the checks, so records that are skipped move the bar too.
    ProgressBar1->SetValue(ProgressBar1->Value() + 1);
    if (!to->Updatable()) {
      ok = false;
      break;
    }
    const QVariant shape = fromShape.Value();
    if (!shape.isValid() || shape.value<mo::Shape>().IsNothing()) {
      *why = DamagedRecordText(*from);
      // Text here means the record is damaged and stops the copy. An empty text means it merely
      // has no shape: it is skipped, and `continue` still runs MoveNext.
      if (!why->isEmpty()) {
        ok = false;
        break;
      }
      continue;
    }
    to->AddNew();
    toShape.SetValue(shape);
    for (const auto& [targetField, sourceField] : mapped) {
      mo::Field f = to->Fields(targetField);
      f.SetValue(from->Fields(sourceField).Value());
    }
    if (!to->Update()) {
      // Drops the record that could not be stored, so it is no longer pending when StopEditing
      // runs below.
      to->CancelUpdate();
      ok = false;
      break;
    }
  }
  // Can only turn success into failure: an error from the loop stays an error even when the
  // records copied so far are written.
  if (!to->StopEditing()) ok = false;
  if (ok) ProgressBar1->hide();
  return ok;
}

void frmLayerStandardize::ROButton2_Click() { close(); }
