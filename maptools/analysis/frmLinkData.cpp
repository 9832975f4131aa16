#include "maptools/analysis/frmLinkData.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "controls/querypanel/BoundCondition.h"
#include "coords/MoProjection.h"
#include "data/Roles.h"
#include "foundation/SingleWindow.h"
#include "foundation/VBDialog.h"
#include "maptools/analysis/JoinFile.h"
#include "platform/ctl/ListView.h"
#include "platform/mo/FeatureStore.h"
#include "platform/mo/GeoDataset.h"
#include "platform/mo/Map.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/ShapeFileIo.h"
#include "platform/mo/TableDesc.h"
#include "platform/vb/Ansi.h"
#include "platform/vb/Interaction.h"
#include "platform/vb/Screen.h"
#include "platform/vb/Strings.h"
#include "registry/PatchData.h"

namespace {

const QString kPatchKey = QStringLiteral("图斑编号");
const QString kJoining = QStringLiteral("正在连接数据...");
// Rows are counted as 16-bit numbers.
constexpr int kMaxRows = 32767;

std::shared_ptr<mo::FeatureStore> StoreOf(const mo::MapLayer* layer) {
  if (!layer || !layer->GeoDataset()) return nullptr;
  return layer->GeoDataset()->Store();
}

QLabel* Caption(const QString& text, QWidget* parent) { return new QLabel(text, parent); }

QComboBox* DropDown(const char* name, QWidget* parent) {
  auto* box = new QComboBox(parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setEditable(false);
  return box;
}

// The records of `rs` that are also among `among` (ascending ids).
std::shared_ptr<mo::Recordset> Among(const std::shared_ptr<mo::Recordset>& rs,
                                     const std::vector<int>& among) {
  std::vector<int> ids = rs->Ids();
  std::sort(ids.begin(), ids.end());
  std::vector<int> both;
  std::set_intersection(ids.begin(), ids.end(), among.begin(), among.end(), std::back_inserter(both));
  return std::make_shared<mo::Recordset>(rs->Store(), both);
}

// The bytes `text` takes in a text field of the store's shapefile: UTF-8
// when the .cpg beside it names UTF-8, else GBK. The layer keeps only the
// bytes that fit, so a longer text is refused before it is cut.
qsizetype FieldBytes(const std::shared_ptr<mo::FeatureStore>& store, const QString& text) {
  const QString shp = store ? store->Path() : QString();
  if (!shp.isEmpty()) {
    const QFileInfo info(shp);
    for (const QString& ext : {QStringLiteral(".cpg"), QStringLiteral(".CPG")}) {
      QFile cpg(info.absoluteDir().filePath(info.completeBaseName() + ext));
      if (cpg.open(QIODevice::ReadOnly)) {
        if (mo::shp::EncodingNamed(cpg.readAll()) == mo::shp::TextEncoding::Utf8) return text.toUtf8().size();
        break;
      }
    }
  }
  return vb::ansi::ByteLen(text);
}

// The degree text of a four-boundary line; a coordinate of exactly 0 has none.
QString BoundaryDegrees(double value) { return value == 0 ? QString() : myMoProjection().ToDms(value); }

}  // namespace

frmLinkData::frmLinkData(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
  setWindowTitle(QStringLiteral("属性连接工具"));
  setAttribute(Qt::WA_DeleteOnClose);

  Option2 = new QRadioButton(QStringLiteral("固定连接"), this);
  Option1 = new QRadioButton(QStringLiteral("动态连接"), this);
  Option10 = new QRadioButton(QStringLiteral("图层连接"), this);
  Command3 = new QPushButton(QStringLiteral("连接"), this);
  Command2 = new QPushButton(QStringLiteral("返回"), this);
  Label7 = new QLabel(this);
  Label7->setStyleSheet(QStringLiteral("color: red"));
  auto* top = new QHBoxLayout;
  for (QWidget* w : {static_cast<QWidget*>(Option2), static_cast<QWidget*>(Option1),
                     static_cast<QWidget*>(Option10)})
    top->addWidget(w);
  top->addWidget(Label7, 1);
  top->addWidget(Command3);
  top->addWidget(Command2);

  // 动态连接
  Frame1 = new QGroupBox(QStringLiteral("动态连接"), this);
  comLayName = DropDown("comLayName", Frame1);
  Combo1 = DropDown("Combo1", Frame1);
  Combo2 = DropDown("Combo2", Frame1);
  Text2 = new QPlainTextEdit(Frame1);
  Text2->setObjectName(QStringLiteral("Text2"));
  Text2->setFixedHeight(vb::Screen::PxY(600));
  Option7 = new QRadioButton(QStringLiteral("连接文本"), Frame1);
  Option8 = new QRadioButton(QStringLiteral("连接数据库"), Frame1);
  Text1 = new QLineEdit(Frame1);
  Text1->setObjectName(QStringLiteral("Text1"));
  Command1 = new QPushButton(QStringLiteral("...."), Frame1);
  Combo7 = DropDown("Combo7", Frame1);
  Command4 = new QPushButton(QStringLiteral("系统数据库"), Frame1);
  Command5 = new QPushButton(QStringLiteral("外部数据库"), Frame1);
  ListView1 = new ctl::ListView(Frame1);
  ListView1->setObjectName(QStringLiteral("ListView1"));
  ListView1->SetFullRowSelect(true);
  Combo4 = DropDown("Combo4", Frame1);
  Combo3 = DropDown("Combo3", Frame1);
  {
    auto* g = new QGridLayout(Frame1);
    g->addWidget(Caption(QStringLiteral("图层名称："), Frame1), 0, 0);
    g->addWidget(comLayName, 0, 1);
    g->addWidget(Caption(QStringLiteral("连接字段："), Frame1), 0, 2);
    g->addWidget(Combo1, 0, 3);
    g->addWidget(Caption(QStringLiteral("赋值字段："), Frame1), 0, 4);
    g->addWidget(Combo2, 0, 5);
    g->addWidget(Caption(QStringLiteral("图层条件："), Frame1), 1, 0);
    g->addWidget(Text2, 1, 1, 1, 5);
    auto* source = new QHBoxLayout;
    source->addWidget(Option7);
    source->addWidget(Option8);
    source->addWidget(Caption(QStringLiteral("连接文件："), Frame1));
    source->addWidget(Text1, 1);
    source->addWidget(Command1);
    source->addWidget(Caption(QStringLiteral("表格名称："), Frame1));
    source->addWidget(Combo7, 1);
    source->addWidget(Command4);
    source->addWidget(Command5);
    g->addLayout(source, 2, 0, 1, 6);
    g->addWidget(ListView1, 3, 0, 1, 6);
    g->addWidget(Caption(QStringLiteral("连接字段："), Frame1), 4, 0);
    g->addWidget(Combo4, 4, 1);
    g->addWidget(Caption(QStringLiteral("赋值字段："), Frame1), 4, 2);
    g->addWidget(Combo3, 4, 3);
    g->setRowStretch(3, 1);
  }
  // The captions of the two source rows go with their row.
  for (QLabel* l : Frame1->findChildren<QLabel*>()) {
    if (l->text() == QStringLiteral("连接文件：")) l->setObjectName(QStringLiteral("LabelFile"));
    if (l->text() == QStringLiteral("表格名称：")) l->setObjectName(QStringLiteral("LabelTable"));
  }

  // 固定连接
  Frame2 = new QGroupBox(QStringLiteral("固定连接"), this);
  Combo5 = DropDown("Combo5", Frame2);
  Combo6 = DropDown("Combo6", Frame2);
  Text3 = new QPlainTextEdit(Frame2);
  Text3->setObjectName(QStringLiteral("Text3"));
  Text3->setFixedHeight(vb::Screen::PxY(600));
  Option3 = new QRadioButton(QStringLiteral("固定值"), Frame2);
  Text4 = new QLineEdit(Frame2);
  Text4->setObjectName(QStringLiteral("Text4"));
  Option9 = new QRadioButton(QStringLiteral("字段值"), Frame2);
  Combo8 = DropDown("Combo8", Frame2);
  Option5 = new QRadioButton(QStringLiteral("面积(亩)"), Frame2);
  Option4 = new QRadioButton(QStringLiteral("面积(平方米)"), Frame2);
  Option6 = new QRadioButton(QStringLiteral("周长"), Frame2);
  Option13 = new QRadioButton(QStringLiteral("四至"), Frame2);
  {
    auto* g = new QGridLayout(Frame2);
    g->addWidget(Caption(QStringLiteral("图层名称："), Frame2), 0, 0);
    g->addWidget(Combo5, 0, 1);
    g->addWidget(Caption(QStringLiteral("图层字段："), Frame2), 0, 2);
    g->addWidget(Combo6, 0, 3);
    g->addWidget(Caption(QStringLiteral("图层条件："), Frame2), 1, 0);
    g->addWidget(Text3, 1, 1, 1, 3);
    auto* kinds = new QHBoxLayout;
    kinds->addWidget(Option3);
    kinds->addWidget(Text4, 1);
    kinds->addWidget(Option9);
    kinds->addWidget(Combo8, 1);
    for (QRadioButton* b : {Option5, Option4, Option6, Option13}) kinds->addWidget(b);
    g->addLayout(kinds, 2, 0, 1, 4);
  }

  // 图层连接
  Frame3 = new QGroupBox(QStringLiteral("图层连接(点->线面 线面->点)"), this);
  Option11 = new QRadioButton(QStringLiteral("自动全部赋值"), Frame3);
  Option12 = new QRadioButton(QStringLiteral("逐个点击赋值"), Frame3);
  Check1 = new QCheckBox(QStringLiteral("提示保存成功"), Frame3);
  Combo10 = DropDown("Combo10", Frame3);
  Combo9 = DropDown("Combo9", Frame3);
  Label15 = new QLabel(QStringLiteral("=>"), Frame3);
  Combo12 = DropDown("Combo12", Frame3);
  Combo11 = DropDown("Combo11", Frame3);
  Label18 = new QLabel(
      QStringLiteral("说明:左边选择的图层要素的字段值赋值给空间对应的右边选择的图层字段。"), Frame3);
  Label18->setStyleSheet(QStringLiteral("color: red"));
  {
    auto* g = new QGridLayout(Frame3);
    auto* how = new QHBoxLayout;
    how->addWidget(Option11);
    how->addWidget(Option12);
    how->addWidget(Check1);
    how->addStretch();
    g->addLayout(how, 0, 0, 1, 5);
    g->addWidget(Caption(QStringLiteral("图层名称："), Frame3), 1, 0);
    g->addWidget(Combo10, 1, 1);
    g->addWidget(Caption(QStringLiteral("图层名称："), Frame3), 1, 3);
    g->addWidget(Combo12, 1, 4);
    g->addWidget(Caption(QStringLiteral("图层字段："), Frame3), 2, 0);
    g->addWidget(Combo9, 2, 1);
    g->addWidget(Label15, 1, 2, 2, 1);
    g->addWidget(Caption(QStringLiteral("图层字段："), Frame3), 2, 3);
    g->addWidget(Combo11, 2, 4);
    g->addWidget(Label18, 3, 0, 1, 5);
  }

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(Frame1, 1);
  layout->addWidget(Frame2);
  layout->addWidget(Frame3);

  // Each group of option buttons is exclusive within its own frame.
  for (QRadioButton* b : {Option2, Option1, Option10}) connect(b, &QRadioButton::toggled, this, [this](bool on) {
      if (on) ShowMode();
    });
  for (QRadioButton* b : {Option7, Option8}) connect(b, &QRadioButton::toggled, this, [this](bool on) {
      if (on) ShowSource();
    });
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  connect(Command2, &QPushButton::clicked, this, [this] { close(); });
  connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
  connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
  connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
  connect(Combo7, &QComboBox::activated, this, [this](int) { Combo7_Click(); });
  connect(comLayName, &QComboBox::activated, this, [this](int) { FillFields(comLayName, {Combo1, Combo2}); });
  connect(Combo5, &QComboBox::activated, this, [this](int) { FillFields(Combo5, {Combo6, Combo8}); });
  connect(Combo10, &QComboBox::activated, this, [this](int) { FillFields(Combo10, {Combo9}); });
  connect(Combo12, &QComboBox::activated, this, [this](int) { FillFields(Combo12, {Combo11}); });

  Label7->setText(QStringLiteral("提示：谢谢使用！"));
  Option3->setChecked(true);
  Option11->setChecked(true);
  Check1->setChecked(true);
  Option7->setChecked(true);
  Option2->setChecked(true);
  ShowSource();
  ShowMode();
}

frmLinkData::~frmLinkData() = default;

void frmLinkData::SetMap1(mo::Map* map) {
  QObject::disconnect(mMouseDown);
  mMap = map;
  if (map)
    mMouseDown = connect(map, &mo::Map::MouseDown, this,
                         [this](int button, int shift, double x, double y) { Map1_MouseDown(button, shift, x, y); });
  LoadLayers();
}

void frmLinkData::LoadLayers() {
  const std::vector<QComboBox*> lists{comLayName, Combo5, Combo10, Combo12};
  for (QComboBox* c : lists) c->clear();
  if (!mMap) return;
  for (int i = 0; i < mMap->Layers().Count(); ++i) {
    const QString name = mMap->Layers().Item(i).Name();
    for (QComboBox* c : lists) c->addItem(name);
  }
  for (QComboBox* c : lists) c->setCurrentIndex(-1);
}

void frmLinkData::ShowMode() {
  int height = 3165;
  if (Option1->isChecked()) height = 6540;
  if (Option10->isChecked()) height = 2940;
  Frame1->setVisible(Option1->isChecked());
  Frame2->setVisible(Option2->isChecked());
  Frame3->setVisible(Option10->isChecked());
  setMinimumSize(0, 0);
  setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  layout()->activate();
  const int h = std::max(vb::Screen::PxY(height), layout()->minimumSize().height());
  const int w = std::max(vb::Screen::PxX(9000), layout()->minimumSize().width());
  setFixedSize(w, h);
}

void frmLinkData::ShowSource() {
  const bool file = Option7->isChecked();
  for (QWidget* w : {static_cast<QWidget*>(Text1), static_cast<QWidget*>(Command1),
                     static_cast<QWidget*>(Frame1->findChild<QLabel*>(QStringLiteral("LabelFile")))})
    if (w) w->setVisible(file);
  for (QWidget* w : {static_cast<QWidget*>(Combo7), static_cast<QWidget*>(Command4),
                     static_cast<QWidget*>(Command5),
                     static_cast<QWidget*>(Frame1->findChild<QLabel*>(QStringLiteral("LabelTable")))})
    if (w) w->setVisible(!file);
  ListView1->ListItems().Clear();
  ListView1->ColumnHeaders().Clear();
}

std::optional<mo::MapLayer> frmLinkData::ChosenLayer(QComboBox* layerList) const {
  if (!mMap || layerList->currentIndex() < 0) return std::nullopt;
  const mo::Layer entry = mMap->Layers().Item(layerList->currentIndex());
  if (entry.LayerType() != 0) return std::nullopt;
  return *entry.AsMapLayer();  // shares the map's layer
}

void frmLinkData::FillFields(QComboBox* layerList, const std::vector<QComboBox*>& fieldLists) {
  const std::optional<mo::MapLayer> layer = ChosenLayer(layerList);
  if (!layer) return;
  for (QComboBox* c : fieldLists) c->clear();
  std::shared_ptr<mo::Recordset> rs = layer->Records();
  if (!rs) return;
  const mo::TableDesc desc = rs->TableDesc();
  for (int i = 0; i < desc.FieldCount(); ++i)
    for (QComboBox* c : fieldLists) c->addItem(desc.FieldName(i));
  for (QComboBox* c : fieldLists) c->setCurrentIndex(-1);
}

void frmLinkData::FillComboFromArray(QComboBox* combo, const QStringList& texts, bool clear,
                                     const QString& defaultText) {
  if (clear) combo->clear();
  if (texts.isEmpty()) return;
  if (!defaultText.isEmpty()) combo->addItem(defaultText);
  for (const QString& t : texts)
    if (t != defaultText) combo->addItem(t);
  if (!defaultText.isEmpty()) combo->setCurrentIndex(combo->findText(defaultText));
}

// ---- the sources of the dynamic join ---------------------------------------

void frmLinkData::Command1_Click() {
  const QString path = myVBDialog().OpenDialog(QStringLiteral("连接文件"), QStringLiteral("txt"), QString(),
                                               QStringLiteral("请选择打开文件的位置"), 0, QString(), QString());
  Text1->setText(vb::Trim(path));
  const std::optional<std::vector<QStringList>> rows = JoinFile::Read(Text1->text());
  if (!rows) return;
  ListView1->ColumnHeaders().Clear();
  Combo3->clear();
  Combo4->clear();
  ListView1->ColumnHeaders().Add(QStringLiteral("序号"));
  const qsizetype n = rows->front().size();
  for (qsizetype k = 1; k <= n; ++k) {
    const QString name = QStringLiteral("字段") + QString::number(k);
    ListView1->ColumnHeaders().Add(name);
    Combo3->addItem(name);
    Combo4->addItem(name);
  }
  Combo3->setCurrentIndex(-1);
  Combo4->setCurrentIndex(-1);
  ListView1->ListItems().Clear();
  int number = 0;
  for (const QStringList& cells : *rows) {
    ctl::ListItem item = ListView1->ListItems().Add(QString::number(++number));
    for (qsizetype k = 0; k < cells.size(); ++k) item.SetSubItems(int(k) + 1, cells[k]);
  }
  mListFromFile = true;
}

void frmLinkData::Command4_Click() {
  Combo7->clear();
  if (!mDb) mDb = std::make_unique<ClsDbOper>();
  if (!mDb->OpenDataBase(SystemDataConnectionString, false)) return;
  const QStringList names = mDb->GetTablesName(false, true, false);
  if (names.isEmpty()) return;
  Combo7->addItems(names);
  Combo7->setCurrentIndex(-1);
  Label7->setText(QStringLiteral("提示：连接成功！"));
}

void frmLinkData::Command5_Click() {
  Combo7->clear();
  if (!mDb) mDb = std::make_unique<ClsDbOper>();
  if (!mDb->DataBaseLink(QString(), QStringList(), true)) return;
  const QStringList names = mDb->GetTablesName(true, true, false);
  if (names.isEmpty()) return;
  Combo7->addItems(names);
  Combo7->setCurrentIndex(-1);
  Label7->setText(QStringLiteral("提示：连接成功！"));
}

void frmLinkData::Combo7_Click() {
  if (!mDb || Combo7->currentIndex() < 0) return;
  // Only a table or view the database lists is read, by its quoted name.
  const QString name = Combo7->currentText();
  if (!mDb->GetTablesName(true, true, false).contains(name)) return;
  ado::Recordset rs;
  if (!mDb->Query(QStringLiteral("select * from ") + controls::Bracketed(name), rs, false) || rs.IsNothing())
    return;
  ListView1->ColumnHeaders().Clear();
  Combo3->clear();
  Combo4->clear();
  for (int i = 0; i < rs.FieldCount(); ++i) {
    const QString field = rs.Fields(i).Name();
    ListView1->ColumnHeaders().Add(field);
    Combo3->addItem(field);
    Combo4->addItem(field);
  }
  Combo3->setCurrentIndex(-1);
  Combo4->setCurrentIndex(-1);
  ListView1->ListItems().Clear();
  mListFromFile = false;
  if (rs.RecordCount() > 0) rs.MoveFirst();
  for (; !rs.Eof(); rs.MoveNext()) {
    ctl::ListItem item;
    for (int i = 0; i < rs.FieldCount(); ++i) {
      const QVariant v = rs.Fields(i).Value();
      const QString text = v.isNull() ? QString() : v.toString();
      if (i == 0)
        item = ListView1->ListItems().Add(text);
      else
        item.SetSubItems(i, text);
    }
  }
}

QString frmLinkData::Cell(int row, int column) const {
  const ctl::ListItem item = ListView1->ListItems().Item(row + 1);
  if (!item) return QString();
  return column == 0 ? item.Text() : item.SubItems(column);
}

// ---- runs --------------------------------------------------------------------

void frmLinkData::Command3_Click() {
  if (Option1->isChecked())
    RunDynamic();
  else if (Option2->isChecked())
    RunFixed();
  else if (Option10->isChecked() && Option11->isChecked())
    RunLayerJoin();
}

void frmLinkData::Fail() {
  mProgress.CloseProgressBar();
  Label7->setText(QStringLiteral("提示：连接失败！"));
}

void frmLinkData::Done(const QString& status) {
  mProgress.CloseProgressBar();
  Label7->setText(status);
}

bool frmLinkData::WriteValue(const std::shared_ptr<mo::Recordset>& rs, const QString& field,
                             const QVariant& value) {
  const mo::TableDesc desc = rs->TableDesc();
  const int index = desc.IndexOf(field);
  if (index < 0) return false;
  const std::shared_ptr<mo::FeatureStore> store = rs->Store();
  if (desc.FieldType(index) == mo::moString && value.typeId() == QMetaType::QString &&
      FieldBytes(store, value.toString()) > desc.FieldLength(index))
    return false;
  const bool onProject =
      store && (store == StoreOf(Project.Polygons()) || store == StoreOf(Project.Lines()));
  if (onProject) {
    // Only a role the program knows writes the register's layers, and the
    // key that ties a feature to the register stays as it is.
    if (!Roles::IsKnown() || desc.FieldName(index).compare(kPatchKey, Qt::CaseInsensitive) == 0)
      return false;
    const int fid = rs->Fields(QStringLiteral("featureid")).Value().toInt();
    return mFunction::SavePatchFeatureValue(store, fid, desc.FieldName(index), value);
  }
  rs->Edit();
  rs->Fields(desc.FieldName(index)).SetValue(value);
  if (!rs->Update()) {
    rs->CancelUpdate();
    return false;
  }
  return rs->StopEditing();
}

void frmLinkData::RunDynamic() {
  const int rows = ListView1->ListItems().Count();
  if (rows == 0) return;
  for (QComboBox* c : {comLayName, Combo1, Combo2, Combo4, Combo3})
    if (c->currentIndex() < 0) return;
  const std::optional<mo::MapLayer> chosen = ChosenLayer(comLayName);
  if (!chosen) return;
  const mo::MapLayer& layer = *chosen;
  if (rows > kMaxRows) {
    Fail();
    return;
  }
  std::shared_ptr<mo::Recordset> all = layer.Records();
  if (!all) {
    Fail();
    return;
  }
  const mo::TableDesc desc = all->TableDesc();
  const QString keyField = Combo1->currentText();
  const QString fillField = Combo2->currentText();
  const int keyIndex = desc.IndexOf(keyField);
  if (keyIndex < 0 || desc.IndexOf(fillField) < 0) {
    Fail();
    return;
  }
  const bool textKey = desc.FieldType(keyIndex) == mo::moString;
  // The list's columns: 序号 first for a join file.
  const int offset = mListFromFile ? 1 : 0;
  const int keyColumn = Combo4->currentIndex() + offset;
  const int valueColumn = Combo3->currentIndex() + offset;

  mProgress.SetProgressBar(rows, true, 100, QStringLiteral("进度条"), nullptr);
  // The condition, parsed once by the layer; its records bound every key.
  std::vector<int> allowed;
  const QString condition = vb::Trim(Text2->toPlainText());
  if (!condition.isEmpty()) {
    std::shared_ptr<mo::Recordset> met = layer.SearchExpression(Text2->toPlainText());
    if (!met) {
      Fail();
      return;
    }
    allowed = met->Ids();
    std::sort(allowed.begin(), allowed.end());
  }
  for (int row = 0; row < rows; ++row) {
    const QString key = Cell(row, keyColumn);
    const QString value = Cell(row, valueColumn);
    QVariant literal = key;
    bool readable = true;
    if (!textKey) {
      const double number = key.trimmed().toDouble(&readable);
      literal = number;
    }
    std::shared_ptr<mo::Recordset> found;
    if (readable) {
      found = layer.SearchValues(desc.FieldName(keyIndex), {literal});
      if (!found) {
        Fail();
        return;
      }
      if (!condition.isEmpty()) found = Among(found, allowed);
    }
    const int count = found ? found->Count() : 0;
    mProgress.SetProgressBarChild(count, kJoining);
    if (!found) continue;
    for (found->MoveFirst(); !found->Eof(); found->MoveNext()) {
      if (!found->Updatable() || !WriteValue(found, fillField, value)) {
        Fail();
        return;
      }
      mProgress.AddProgressBar(true);
    }
  }
  Done(QStringLiteral("提示：连接完毕！"));
}

void frmLinkData::RunFixed() {
  const std::optional<mo::MapLayer> chosen = ChosenLayer(Combo5);
  if (!chosen || Combo6->currentIndex() < 0) {
    Fail();
    return;
  }
  const mo::MapLayer& layer = *chosen;
  const QString field = Combo6->currentText();
  // The condition as entered; an empty one selects every feature.
  std::shared_ptr<mo::Recordset> found = layer.SearchExpression(Text3->toPlainText());
  if (!found) {
    Fail();
    return;
  }
  mProgress.SetProgressBar(0, false, found->Count(), kJoining, nullptr);
  for (found->MoveFirst(); !found->Eof(); found->MoveNext()) {
    if (!found->Updatable()) {
      Fail();
      return;
    }
    const mo::Shape shape = found->Fields(QStringLiteral("shape")).Value().value<mo::Shape>();
    const mo::Polygon* polygon = shape.AsPolygon();
    const mo::Line* line = shape.AsLine();
    QVariant value;  // none: the kind does not cover the shape
    if (Option3->isChecked()) {
      value = Text4->text();
    } else if (Option4->isChecked()) {
      if (polygon) value = std::abs(polygon->Area());
    } else if (Option5->isChecked()) {
      if (polygon) value = std::abs(polygon->Area()) * 3 / 2000;
    } else if (Option6->isChecked()) {
      if (polygon) value = std::abs(polygon->Perimeter());
      if (line) value = std::abs(line->Length());
    } else if (Option9->isChecked()) {
      const mo::Field source =
          Combo8->currentIndex() < 0 ? mo::Field() : found->Fields(Combo8->currentText());
      if (source.IsNothing()) {
        Fail();
        return;
      }
      value = source.Value();
      if (!value.isValid()) value = QString();  // a Null copied as it is read
    } else if (Option13->isChecked()) {
      if (polygon || line) {
        QString text;
        if (!FourBoundaryText(&layer, shape, &text)) {
          Fail();
          return;
        }
        value = text;
      }
    }
    if (value.isValid() && !WriteValue(found, field, value)) {
      Fail();
      return;
    }
    mProgress.AddProgressBar(true);
  }
  Done(QStringLiteral("提示：连接完毕！"));
}

void frmLinkData::RunLayerJoin() {
  for (QComboBox* c : {Combo10, Combo9, Combo12, Combo11})
    if (c->currentIndex() < 0) return;
  const std::optional<mo::MapLayer> source = ChosenLayer(Combo10);
  if (!source) return;
  std::shared_ptr<mo::Recordset> all = source->Records();
  if (!all) return;
  mProgress.SetProgressBar(0, false, all->Count(), kJoining, nullptr);
  const std::optional<mo::MapLayer> target = ChosenLayer(Combo12);
  if (!target) {
    Fail();
    return;
  }
  const QString sourceField = Combo9->currentText();
  const QString targetField = Combo11->currentText();
  for (all->MoveFirst(); !all->Eof(); all->MoveNext()) {
    const mo::Shape shape = all->Fields(QStringLiteral("shape")).Value().value<mo::Shape>();
    std::shared_ptr<mo::Recordset> found;
    if (shape.AsPoint())
      found = target->SearchShape(shape, mo::moPointInPolygon, QString());
    else if (shape.AsLine() || shape.AsPolygon())
      found = target->SearchShape(shape, mo::moCentroidInPolygon, QString());
    if (found) {
      if (!found->Updatable()) {
        Fail();
        return;
      }
      const mo::Field from = all->Fields(sourceField);
      if (from.IsNothing()) {
        Fail();
        return;
      }
      const QVariant value = from.Value();
      for (found->MoveFirst(); !found->Eof(); found->MoveNext()) {
        if (!WriteValue(found, targetField, value)) {
          Fail();
          return;
        }
      }
    }
    mProgress.AddProgressBar(true);
  }
  mProgress.CloseProgressBar();
  if (mMap) mMap->Refresh();
  Label7->setText(QStringLiteral("提示：连接完毕！"));
}

bool frmLinkData::FourBoundaryText(const mo::MapLayer* layer, const mo::Shape& shape, QString* text) {
  const mo::Parts* parts = shape.AsPolygon() ? &shape.AsPolygon()->Parts()
                           : shape.AsLine() ? &shape.AsLine()->Parts()
                                            : nullptr;
  if (!parts) return false;
  // Running extremes from ±99,999,999; only a strictly farther vertex
  // replaces one, so of equal vertices the first stays.
  constexpr double kBound = 99999999;
  double north = -kBound, south = kBound, west = kBound, east = -kBound;
  std::optional<mo::Point> n, s, w, e;
  for (int i = 0; i < parts->Count(); ++i) {
    const mo::Points& part = parts->Item(i);
    for (int j = 0; j < part.Count(); ++j) {
      const mo::Point& p = part.Item(j);
      if (p.Y() > north) north = p.Y(), n = p;
      if (p.Y() < south) south = p.Y(), s = p;
      if (p.X() < west) west = p.X(), w = p;
      if (p.X() > east) east = p.X(), e = p;
    }
  }
  if (!n || !s || !w || !e) return false;
  QStringList lines;
  const std::pair<const char*, mo::Point> sides[] = {{"东至:", *e}, {"南至:", *s}, {"西至:", *w}, {"北至:", *n}};
  for (const auto& [caption, vertex] : sides) {
    QString error;
    const mo::Shape geo = myMoProjection().GetGeoCoordSys_WGS84Object(layer, vertex, &error);
    if (!geo.AsPoint() || !error.isEmpty()) return false;
    lines << QString::fromUtf8(caption) + BoundaryDegrees(geo.AsPoint()->Y()) + u',' + BoundaryDegrees(geo.AsPoint()->X());
  }
  *text = lines.join(u'\n');
  return true;
}

void frmLinkData::Map1_MouseDown(int, int, double x, double y) {
  if (!mMap || !Option10->isChecked() || !Option12->isChecked()) return;
  for (QComboBox* c : {Combo10, Combo9, Combo12, Combo11})
    if (c->currentIndex() < 0) return;
  const std::optional<mo::MapLayer> source = ChosenLayer(Combo10);
  const std::optional<mo::MapLayer> target = ChosenLayer(Combo12);
  if (!source || !target) return;
  const mo::Point at = mMap->ToMapPoint(x, y);
  const double radius = mMap->ToMapDistance(3 * vb::Screen::TwipsPerPixelX());
  std::shared_ptr<mo::Recordset> from = source->SearchByDistance(at, radius, QString());
  std::shared_ptr<mo::Recordset> to = target->SearchByDistance(at, radius, QString());
  if (!from || !to || from->Count() == 0 || to->Count() == 0) return;
  from->MoveFirst();
  to->MoveFirst();
  for (const auto& rs : {from, to}) {
    const mo::Shape shape = rs->Fields(QStringLiteral("shape")).Value().value<mo::Shape>();
    if (!shape.IsNothing()) mMap->FlashShape(shape, 3);
  }
  if (vb::MsgBox(QStringLiteral("确定赋值吗？"), vb::vbYesNo, QStringLiteral("选择")) != vb::vbYes) return;
  if (!to->Updatable()) return;
  const mo::Field value = from->Fields(Combo9->currentText());
  if (value.IsNothing() || !WriteValue(to, Combo11->currentText(), value.Value())) return;
  mMap->Refresh();
  if (Check1->isChecked())
    vb::MsgBox(QStringLiteral("保存成功！"), vb::vbInformation, QStringLiteral("提示"));
  else
    vb::Beep();
}

// ---- the entry -----------------------------------------------------------------

frmLinkData* MoLinkData::Show(mo::Map* myMap, QWidget* OwnerForm, const QString& SystemDataConnectionString,
                              const MapWindowLink& project) {
  if (!myMap || myMap->Layers().Count() == 0) return nullptr;
  auto* window = new frmLinkData(OwnerForm);
  window->SystemDataConnectionString = SystemDataConnectionString;
  window->Project = project;
  window->SetMap1(myMap);
  window->setModal(false);
  window->show();
  CentreOnScreen(window);
  return window;
}
