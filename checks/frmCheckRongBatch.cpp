/*
 * Sets one or two attributes of 图斑 in the checked patches, through windows that differ only in
 * their Config. ShowFor takes the Config from ConfigOf, and the constructor builds an editor
 * widget for each Editor in it. Form_Load fills the editors' lists, and loadInfo fills the patch
 * list, tagging each row with the patch's 编号. A click on a row copies its values into the editors;
 * Command4_Click checks what the editors hold, writes it to the chosen rows through BatchWrite and
 * then updates their cells. Editors and mConfig.editors run in parallel, and the methods pair them
 * by index.
 */
#include "checks/frmCheckRongBatch.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QVBoxLayout>

#include "checks/BatchWrite.h"
#include "checks/CheckList.h"
#include "checks/PatchHighlight.h"
#include "checks/ShowLoaded.h"
#include "data/ProjectCombos.h"
#include "data/VBDbOper.h"
#include "foundation/SingleWindow.h"
#include "foundation/VBNormal.h"
#include "foundation/VBProgressBar.h"
#include "platform/ctl/DTPicker.h"
#include "platform/ctl/ListView.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Interaction.h"
#include "registry/FieldCheck.h"

namespace {

using Editor = frmCheckRongBatch::Editor;

// One slot per window name. The QPointer turns null by itself when its window is destroyed, so
// Instance cannot return a dangling pointer.
QMap<QString, QPointer<frmCheckRongBatch>>& Windows() {
  static QMap<QString, QPointer<frmCheckRongBatch>> w;
  return w;
}

// Column names shared by several configurations. They serve both as list headings and as column
// names in the SQL that loadInfo builds, so a changed spelling here changes the queries too.
const QStringList kPlace = {QStringLiteral("苏木镇"), QStringLiteral("嘎查村"), QStringLiteral("小班号")};
const QStringList kForest = {QStringLiteral("林地种类"), QStringLiteral("一级林种"), QStringLiteral("二级林种")};

}  // namespace

QStringList frmCheckRongBatch::Names() {
  return {QStringLiteral("frmCheckRong2"), QStringLiteral("frmCheckRong3"), QStringLiteral("frmCheckRong4"),
          QStringLiteral("frmCheckRong5"), QStringLiteral("frmCheckRong6"), QStringLiteral("frmCheckRong8"),
          QStringLiteral("frmCheckRong11"), QStringLiteral("frmCheckRong12")};
}

// Starts from the default size of Config and overrides it only where a window needs another. The
// part of the caption after "=>" is also used by Command4_Click, as the name of what is being set,
// so a caption has to keep that separator.
frmCheckRongBatch::Config frmCheckRongBatch::ConfigOf(const QString& name) {
  const QString survey = QStringLiteral("调查时间");
  Config c;
  c.name = name;
  // Fills in caption and editor for a window that sets a single field. The columns stay with the
  // caller; they must include the field itself, because Command4_Click compares and updates the
  // cell of that name.
  const auto one = [&](const QString& field, Editor::Kind kind, Editor::Fill fill, bool caption) {
    c.caption = QStringLiteral("批量设置=>") + field;
    c.editors = {{kind, field, caption ? field + QStringLiteral("：") : QString(), fill}};
  };
  if (name == QStringLiteral("frmCheckRong2")) {
    one(QStringLiteral("注记"), Editor::Text, Editor::None, false);
    c.columns = kPlace + QStringList{QStringLiteral("注记")};
  } else if (name == QStringLiteral("frmCheckRong3")) {
    one(QStringLiteral("调查人"), Editor::Combo, Editor::Existing, false);
    c.columns = kPlace + QStringList{QStringLiteral("调查人")};
  } else if (name == QStringLiteral("frmCheckRong4")) {
    one(survey, Editor::Date, Editor::None, false);
    c.columns = kPlace + QStringList{survey};
  } else if (name == QStringLiteral("frmCheckRong5")) {
    c.caption = QStringLiteral("批量设置=>林种");
    c.editors = {{Editor::DropDown, QStringLiteral("一级林种"), QStringLiteral("一级林种："), Editor::Dictionary},
                 {Editor::DropDown, QStringLiteral("二级林种"), QStringLiteral("二级林种："), Editor::Dictionary}};
    c.columns = kPlace + kForest + QStringList{survey};
    c.height = 7920;
  } else if (name == QStringLiteral("frmCheckRong6") || name == QStringLiteral("frmCheckRong8")) {
    // Two windows share the layout. Only frmCheckRong8 adds dictionary values to those already in
    // use; frmCheckRong6 offers the existing ones alone.
    const bool six = name == QStringLiteral("frmCheckRong6");
    const QString field = six ? QStringLiteral("树种组成") : QStringLiteral("优势树种");
    one(field, Editor::Combo, six ? Editor::Existing : Editor::DictionaryAndExisting, true);
    c.columns = kPlace + kForest + QStringList{field, survey};
    c.width = 11760;
  } else if (name == QStringLiteral("frmCheckRong11")) {
    one(QStringLiteral("组社"), Editor::Combo, Editor::DictionaryAndExisting, true);
    c.columns = kPlace + QStringList{QStringLiteral("组社")};
    c.width = 6465;
    c.height = 7905;
    c.loadLabel = true;
  } else if (name == QStringLiteral("frmCheckRong12")) {
    one(QStringLiteral("小地名"), Editor::Combo, Editor::DictionaryAndExisting, true);
    c.columns = kPlace + QStringList{QStringLiteral("组社"), QStringLiteral("小地名")};
    c.width = 8145;
    c.height = 7890;
    c.loadLabel = true;
  } else {
    // An empty name marks an unknown window; ShowFor tests for it before anything is created.
    c.name.clear();
  }
  return c;
}

frmCheckRongBatch::frmCheckRongBatch(const Config& config, QWidget* parent)
    : CheckListWindow(parent, config.name, config.caption, config.columns, config.width, config.height),
      mConfig(config) {
  // The strip holds labels and editors in display order, whereas Editors holds the editors alone,
  // so that index i there still matches config.editors[i].
  QList<QWidget*> strip;
  for (const Editor& e : config.editors) {
    if (!e.caption.isEmpty()) {
      auto* label = new QLabel(e.caption, this);
      label->setStyleSheet(QStringLiteral("color: rgb(0, 0, 255);"));
      label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      strip << label;
    }
    QWidget* editor = nullptr;
    switch (e.kind) {
      case Editor::Text: editor = new QLineEdit(this); break;
      case Editor::Combo:
      case Editor::DropDown: {
        auto* combo = new QComboBox(this);
        // A Combo takes typed text besides its list; a DropDown allows only a choice from the
        // list.
        combo->setEditable(e.kind == Editor::Combo);
        editor = combo;
        break;
      }
      case Editor::Date: {
        auto* picker = new ctl::DTPicker(this);
        picker->SetCheckBox(false);
        editor = picker;
        break;
      }
    }
    editor->setProperty("tag", e.tag);
    Editors << editor;
    strip << editor;
  }
  // The narrow windows give the counter a line of its own.
  LayStrip(strip, config.editors.size() > 1 || config.loadLabel);
  Highlight = new PatchHighlight(this);
  connect(ListView1, &ctl::ListView::ItemClick, this, &frmCheckRongBatch::ListView1_ItemClick);
  connect(ListView1, &ctl::ListView::DblClick, this, &frmCheckRongBatch::ListView1_DblClick);
}

frmCheckRongBatch::~frmCheckRongBatch() = default;

frmCheckRongBatch* frmCheckRongBatch::Instance(const QString& name) { return Windows().value(name); }

frmCheckRongBatch* frmCheckRongBatch::ShowFor(const QString& name, QWidget* owner, mo::Map* map,
                                              const MapWindowLink& main) {
  // The Config is resolved before Windows()[name] is touched, because operator[] would insert an
  // entry even for an unknown name.
  const Config config = ConfigOf(name);
  if (config.name.isEmpty()) return nullptr;
  return ShowLoaded(
      Windows()[name], owner, [&] { return new frmCheckRongBatch(config, owner); },
      [&](frmCheckRongBatch* w) {
        // The map link is handed over in this step, apart from construction, so that the window's
        // highlight works on the map given in this call.
        w->mMain = main;
        w->Highlight->SetMap(map, main);
      },
      [](frmCheckRongBatch* w) { w->Form_Load(); });
}

// Each loading: an empty list, the start text, the editors' lists filled anew.
void frmCheckRongBatch::Form_Load() {
  Reset();
  for (int i = 0; i < Editors.size(); ++i) {
    const Editor& e = mConfig.editors[i];
    // Combo boxes and text boxes start anew. A date picker matches neither branch and keeps the
    // date it had.
    if (auto* combo = qobject_cast<QComboBox*>(Editors[i])) {
      combo->clear();
      switch (e.fill) {
        case Editor::Existing:
          ComboAddList(combo, QStringLiteral("图斑"), e.tag);
          break;
        case Editor::Dictionary:
          ComboAddList2(combo, QStringLiteral("图斑"), e.tag, false);
          break;
        case Editor::DictionaryAndExisting:
          ComboAddList2(combo, QStringLiteral("图斑"), e.tag, true);
          break;
        case Editor::None: break;
      }
      myVBNormal().ComboIniText(combo);
    } else if (auto* text = qobject_cast<QLineEdit*>(Editors[i])) {
      text->clear();
    }
  }
}

void frmCheckRongBatch::loadInfo() {
  if (mConfig.loadLabel) {
    // The text is set before the queries start, and processEvents lets it be painted, since the
    // queries then hold up the event loop.
    Label2->setText(QStringLiteral("提示: 正在加载..."));
    QApplication::processEvents();
  }
  // The list's columns of 图斑 (all but the place names of the view).
  QStringList own;
  // The place names are skipped because they come from 视图_地区管理. For frmCheckRong2 the columns 苏木镇,
  // 嘎查村, 小班号, 注记 leave 图斑.[小班号] as [小班号] and 图斑.[注记] as [注记], to which the key is added below.
  for (const QString& c : mConfig.columns)
    if (c != QStringLiteral("苏木镇") && c != QStringLiteral("嘎查村"))
      own << QStringLiteral("图斑.[%1] as [%1]").arg(c);
  own << QStringLiteral("图斑.编号 as 编号");
  // Two queries, because the join in the second drops patches whose village number is null or has
  // no match. The first picks up those patches and selects no place names for them. If the first
  // fails, the second is not run and read is false.
  ado::Recordset unknown, known;
  const bool read =
      myDbProject().Query(QStringLiteral("select ") + own.join(QLatin1Char(',')) +
                              QStringLiteral(" from 图斑 where 嘎查村编号 is null or 嘎查村编号 not in "
                                             "(Select 编号 from 地区管理 where len(编号)=10)"),
                          unknown, true) &&
      myDbProject().Query(QStringLiteral("select 视图_地区管理.苏木镇 as 苏木镇,视图_地区管理.嘎查村 as 嘎查村,") +
                              own.join(QLatin1Char(',')) +
                              QStringLiteral(" from 图斑,视图_地区管理 where 图斑.嘎查村编号=视图_地区管理.嘎查村编号"),
                          known, true);
  // The old rows go only after both queries have been tried; when one failed, the list stays empty
  // instead of showing half of the patches.
  ListView1->ListItems().Clear();
  VBProgressBar progress;
  // The progress bar covers both record sets: 3 patches without a village and 97 with one make a
  // total of 100.
  const int total = read ? int(unknown.RecordCount() + known.RecordCount()) : 0;
  if (!mConfig.loadLabel)
    progress.SetProgressBar(0, false, total, QStringLiteral("正在加载..."), nullptr);
  if (read)
    for (ado::Recordset* rs : {&unknown, &known}) {
      // SetListViewValue3 adds a whole record set at once, so the bar catches up afterwards, one
      // step for each row added. With n = 3 rows before and 100 after, the inner loop makes 97
      // steps.
      const int n = int(ListView1->ListItems().Count());
      myVBNormal().SetListViewValue3(*ListView1, *rs, QStringLiteral("编号"));
      if (!mConfig.loadLabel)
        for (int i = n; i < ListView1->ListItems().Count(); ++i) progress.AddProgressBar(false);
    }
  if (!mConfig.loadLabel)
    progress.CloseProgressBar();
  else
    Label2->setText(QStringLiteral("提示: 加载完毕[共") + QString::number(ListView1->ListItems().Count()) +
                    QStringLiteral("条]！"));
}

// Gives the editor's value as the text that is checked, compared with the cells and later shown in
// them. A drop-down with nothing chosen gives an empty text; an editable combo box gives what was
// typed, whether or not it is in the list.
QString frmCheckRongBatch::EditorText(int i) const {
  if (auto* text = qobject_cast<QLineEdit*>(Editors[i])) return text->text();
  if (auto* combo = qobject_cast<QComboBox*>(Editors[i]))
    return combo->isEditable() || combo->currentIndex() >= 0 ? combo->currentText() : QString();
  if (auto* picker = qobject_cast<ctl::DTPicker*>(Editors[i])) return vb::CStr(picker->Date());
  return QString();
}

void frmCheckRongBatch::Command4_Click() {
  QStringList fields, texts;
  QVariantList values;
  // The first function reads and checks the editors, the second tells whether a row already holds
  // another value. The second relies on fields and texts filled by the first. They are appended
  // to, so the first may run only once per click.
  const QList<ctl::ListItem> checked = RowsToWrite([&] {
    for (int i = 0; i < Editors.size(); ++i) {
      fields << mConfig.editors[i].tag;
      texts << EditorText(i);
      // A date goes to the database as a date and not as its text; the text in texts serves the
      // check and the cells.
      if (auto* picker = qobject_cast<ctl::DTPicker*>(Editors[i]))
        values << QVariant(picker->Date());
      else
        values << QVariant(texts.last());  // an empty editor writes an empty text
    }
    // All fields are checked together before anything is written; a refusal is shown and ends the
    // click without a change.
    const FieldCheck::Refusal r = FieldCheck::TableRefusal(myDbProject(), QStringLiteral("图斑"), fields, texts);
    if (!r.IsEmpty()) vb::MsgBox(r.text, vb::vbInformation, QStringLiteral("提示"));
    return r.IsEmpty();
  }, [&](const ctl::ListItem& item) {
    // A value shown in the row that the editor's differs from.
    for (int i = 0; i < fields.size(); ++i)
      if (const QString cell = List->Cell(item, fields[i]); !cell.isEmpty() && cell != texts[i]) return true;
    // Empty cells do not count as different. With 注记 "A" in the editor, a cell "B" gives true,
    // while a cell "A" or an empty one gives false.
    return false;
  }, mConfig.caption.section(QStringLiteral("=>"), -1));
  if (checked.isEmpty()) return;
  // The button stays disabled until the run has returned, so that it cannot be clicked again
  // meanwhile.
  Command4->setEnabled(false);
  QStringList ids;
  // The tag carries the patch's 编号, the key by which SetEach finds the records; the row's position
  // plays no part.
  for (const ctl::ListItem& item : checked) ids << item.Tag().toString();
  if (BatchWrite::SetEach(QStringLiteral("图斑"), fields, values, QStringLiteral("编号"), ids))
    for (const ctl::ListItem& item : checked)
      for (int i = 0; i < fields.size(); ++i) List->SetCell(item, fields[i], texts[i]);
  Command4->setEnabled(true);
}

// Takes the clicked row's values into the editors, so that they can be written to other rows as
// they are. Nothing is written to the database here.
void frmCheckRongBatch::ListView1_ItemClick(const ctl::ListItem& item) {
  for (int i = 0; i < Editors.size(); ++i) {
    const QString cell = List->Cell(item, mConfig.editors[i].tag);
    if (auto* text = qobject_cast<QLineEdit*>(Editors[i]))
      text->setText(cell);
    else if (auto* combo = qobject_cast<QComboBox*>(Editors[i]))
      myVBNormal().ComboSetText(combo, cell);
    else if (auto* picker = qobject_cast<ctl::DTPicker*>(Editors[i]))
      // A cell that is no date leaves the picker's date as it was.
      if (const QVariant d = myVBNormal().NullDate(cell); d.isValid() && !vb::IsNull(d)) picker->SetValue(d);
  }
}

void frmCheckRongBatch::ListView1_DblClick() {
  const ctl::ListItem item = ListView1->SelectedItem();
  if (item.IsNothing()) return;
  Highlight->Locate(item.Tag().toString());
}

void frmCheckRongBatch::closeEvent(QCloseEvent* event) {
  // Closing a dialog does not in itself destroy it, so the highlight is released here and not left
  // to the destructor.
  Highlight->Release();
  QDialog::closeEvent(event);
}
