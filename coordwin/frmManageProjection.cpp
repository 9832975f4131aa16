#include "coordwin/frmManageProjection.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "coords/MoProjection.h"
#include "foundation/VBDialog.h"
#include "map/core/MoOpenShp.h"
#include "platform/mo/Map.h"
#include "platform/mo/MoRecordset.h"
#include "platform/vb/Interaction.h"
#include "platform/vb/Screen.h"

namespace {

const QString kFilter = QStringLiteral("ShapeFile(*.SHP)|*.shp");

void Inform(const QString& text) {
  vb::MsgBox(text, vb::vbInformation, QStringLiteral("提示"));
}

// The path of a shapefile without its ".shp", made absolute, for telling
// whether two paths name one file set.
QString FileSetKey(const QString& path) {
  QFileInfo fi(QDir::fromNativeSeparators(path));
  QString key = fi.absolutePath() + QLatin1Char('/');
  key += fi.suffix().compare(QLatin1String("shp"), Qt::CaseInsensitive) == 0 ? fi.completeBaseName()
                                                                             : fi.fileName();
  return key.toLower();
}

}  // namespace

frmManageProjection::frmManageProjection(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("坐标系统管理"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  auto* layout = new QVBoxLayout(this);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  Map1 = new mo::Map(this);
  Map1->setFixedSize(vb::Screen::PxX(7000), vb::Screen::PxY(6000));
  layout->addWidget(Map1);
  // Until a shapefile is shown the map says what it is for, rather than
  // standing as an empty white field.
  EmptyHint = new QLabel(QStringLiteral("点击“打开”选择一个Shape文件：\n它的图形显示在这里，坐标系统显示在下方。"),
                         Map1);
  EmptyHint->setAlignment(Qt::AlignCenter);
  EmptyHint->setWordWrap(true);
  EmptyHint->setAttribute(Qt::WA_TransparentForMouseEvents);
  EmptyHint->setStyleSheet(QStringLiteral("color: gray;"));
  EmptyHint->setGeometry(Map1->rect());

  // The label under the map on the left, after its caption, the buttons
  // below it, so that a long library name does not widen the window.
  auto* systemRow = new QHBoxLayout;
  auto* caption = new QLabel(QStringLiteral("坐标系统："), this);
  Label1 = new QLabel(QStringLiteral("-"), this);
  Label1->setWordWrap(true);
  systemRow->addWidget(caption, 0, Qt::AlignTop);
  systemRow->addWidget(Label1, 1);
  layout->addLayout(systemRow);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  Command1 = new QPushButton(QStringLiteral("打开"), this);
  Command2 = new QPushButton(QStringLiteral("设置"), this);
  Command5 = new QPushButton(QStringLiteral("转换"), this);
  Command3 = new QPushButton(QStringLiteral("返回"), this);
  for (QPushButton* b : {Command1, Command2, Command5, Command3}) {
    b->setAutoDefault(false);
    row->addWidget(b);
  }
  layout->addLayout(row);

  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
  connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
  connect(Command3, &QPushButton::clicked, this, [this] { close(); });
}

frmManageProjection::~frmManageProjection() = default;

frmManageProjection& frmManageProjection::Instance() {
  static QPointer<frmManageProjection> one;
  if (!one) one = new frmManageProjection;
  return *one;
}

bool frmManageProjection::ShowShapefile() {
  Map1->Layers().Clear();
  const bool shown = MoOpenShp().AddToMap2(*Map1, mPath, true, true).has_value();
  mSystem = shown ? Map1->Layers().Item(0).CoordinateSystem() : mo::CoordSys();
  Label1->setText(myMoProjection().CoordinateSystemName(mSystem));
  EmptyHint->setVisible(!shown);
  return shown;
}

void frmManageProjection::Command1_Click() {
  const QString path = myVBDialog().OpenDialog(QStringLiteral("所有文件"), QStringLiteral("*"), kFilter,
                                               QStringLiteral("请选择打开文件的位置"), 0, QString(),
                                               QString());
  if (path.isEmpty()) return;
  mPath = path;
  // A file that opens as no layer leaves nothing shown to set or convert.
  if (!ShowShapefile()) mPath.clear();
}

void frmManageProjection::Command2_Click() {
  if (mPath.isEmpty()) return;
  frmProjectionList::GetCoordinateSystemForm = this;
  frmProjectionList::ShowPicker();
  if (GetCoordinateSystem.IsNothing()) return;
  mSystem = GetCoordinateSystem;
  QString error;
  const bool written = myMoProjection().WriteCoordinateSystemFile(mPath, mSystem, &error);
  ShowShapefile();
  if (!written) {
    vb::MsgBox(error, vb::vbCritical, QStringLiteral("错误信息"));
    return;
  }
  Inform(QStringLiteral("设置成功！"));
}

void frmManageProjection::Command5_Click() {
  if (mPath.isEmpty()) return;
  // Coordinates of no known system cannot be carried into another one;
  // writing them unchanged under the chosen system would mislabel them.
  if (!mSystem.IsDefined()) {
    Inform(QStringLiteral("该图层没有坐标系统,无法转换！"));
    return;
  }
  frmProjectionList::GetCoordinateSystemForm = this;
  frmProjectionList::ShowPicker();
  if (GetCoordinateSystem.IsNothing()) return;
  const QString target = myVBDialog().SaveDialog(QStringLiteral("所有文件"), QStringLiteral("*"),
                                                 kFilter, QStringLiteral("请选择保存文件的位置"), 0,
                                                 QString(), QString());
  if (target.isEmpty()) return;
  // The open shapefile is read while the copy is written: it cannot be its
  // own target.
  if (FileSetKey(target) == FileSetKey(mPath)) {
    Inform(QStringLiteral("不能转换到打开的文件,请选择其它位置！"));
    return;
  }
  const mo::Layer layer = Map1->Layers().Item(0);
  const auto records = layer.AsMapLayer() ? layer.AsMapLayer()->Records() : nullptr;
  if (QString why; !records || !records->Export(target, GetCoordinateSystem, &why)) {
    vb::MsgBox(why.isEmpty() ? QStringLiteral("转换失败！") : QStringLiteral("转换失败:") + why, vb::vbExclamation,
               QStringLiteral("提示"));
    return;
  }
  Inform(QStringLiteral("转换成功！"));
}
