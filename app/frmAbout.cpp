/*
 * Builds a fixed-size about box, with a second window of machine facts behind one of its buttons.
 * The constructor makes the widgets, nests the layouts and connects the buttons, then calls
 * Form_Load for the texts that come from the data layer, and only then fixes the size.
 * StartSysInfo turns the pairs from SystemFacts into a form on its first run and shows that same
 * window again later. GetKeyValue stands apart from the widgets: it opens a registry key, reads
 * one value through a local buffer and closes the key again.
 */
#include "app/frmAbout.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSysInfo>
#include <QVBoxLayout>

#include "data/ParameterStores.h"
#include "data/UserContext.h"
#include "platform/vb/Ansi.h"
#include "platform/vb/App.h"
#include "platform/vb/Screen.h"
#include "platform/win/Registry.h"

namespace {

using vb::Screen::PxX;
using vb::Screen::PxY;

// The program's logo: a green spruce on a pale disc.
QPixmap Logo(QSize size) {
  QPixmap pm(size);
  // A new pixmap holds undefined pixels, so it is cleared first; the corners outside the disc then
  // stay transparent.
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  const double w = size.width(), h = size.height();
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xE8, 0xF3, 0xE4));
  p.drawEllipse(QRectF(0, 0, w, h));
  p.setBrush(QColor(0x2E, 0x7D, 0x32));
  // Three triangles, each lower and wider than the one before. For i = 0 the tier runs from 0.12
  // to 0.42 of the height with a half width of 0.18; for i = 2 it runs from 0.48 to 0.78 with
  // 0.34. A step of 0.18 against a tier height of 0.30 makes neighbours overlap by 0.12, so no gap
  // shows.
  for (int i = 0; i < 3; ++i) {
    const double top = h * (0.12 + 0.18 * i), bottom = h * (0.42 + 0.18 * i);
    const double half = w * (0.18 + 0.08 * i);
    QPainterPath tier;
    tier.moveTo(w / 2, top);
    tier.lineTo(w / 2 + half, bottom);
    tier.lineTo(w / 2 - half, bottom);
    tier.closeSubpath();
    p.drawPath(tier);
  }
  p.setBrush(QColor(0x6D, 0x4C, 0x41));
  // The trunk begins at 0.78, where the lowest tier ends, and 0.45 plus half of 0.10 centres it;
  // it has to follow a change of the tier numbers.
  p.drawRect(QRectF(w * 0.45, h * 0.78, w * 0.10, h * 0.12));
  return pm;
}

// The etched separator: a grey line over a white one.
QWidget* EtchedLine(QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* v = new QVBoxLayout(box);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(0);
  auto* upper = new QFrame(box);
  upper->setObjectName(QStringLiteral("Line1_1"));
  upper->setFixedHeight(1);
  upper->setStyleSheet(QStringLiteral("background:#808080;"));
  auto* lower = new QFrame(box);
  lower->setObjectName(QStringLiteral("Line1_0"));
  lower->setFixedHeight(2);
  lower->setStyleSheet(QStringLiteral("background:#FFFFFF;"));
  v->addWidget(upper);
  v->addWidget(lower);
  return box;
}

}  // namespace

frmAbout::frmAbout(QWidget* parent) : QDialog(parent) {
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);

  Image1 = new QLabel(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setPixmap(Logo(QSize(PxX(645), PxY(630))));
  Image1->setFixedSize(PxX(645), PxY(630));

  lblTitle = new QLabel(this);
  lblTitle->setObjectName(QStringLiteral("lblTitle"));
  QFont titleFont = lblTitle->font();
  titleFont.setBold(true);
  titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
  lblTitle->setFont(titleFont);
  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));

  lblDisclaimer = new QLabel(this);
  lblDisclaimer->setObjectName(QStringLiteral("lblDisclaimer"));
  lblDisclaimer->setWordWrap(true);
  lblDisclaimer->setText(QStringLiteral(
      "本程序供旗县林权登记管理使用，登记数据以登记机关的档案为准。未经许可，不得复制或传播本程序。"));
  lblDisclaimer->setMinimumWidth(PxX(3720));

  cmdOK = new QPushButton(QStringLiteral("确定"), this);
  cmdOK->setObjectName(QStringLiteral("cmdOK"));
  cmdOK->setDefault(true);
  cmdOK->setAutoDefault(true);
  cmdOK->setMinimumSize(PxX(1500), PxY(345));
  cmdSysInfo = new QPushButton(QStringLiteral("系统信息(&S)..."), this);
  cmdSysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
  // Keeps cmdOK the default button even while this one has the focus, so Enter still closes the
  // box.
  cmdSysInfo->setAutoDefault(false);
  cmdSysInfo->setMinimumSize(PxX(1485), PxY(345));

  auto* texts = new QVBoxLayout;
  texts->setSpacing(PxY(120));
  texts->addWidget(lblTitle);
  auto* county = new QHBoxLayout;
  county->addSpacing(PxX(240));
  county->addWidget(Label1);
  county->addStretch();
  texts->addLayout(county);

  auto* top = new QHBoxLayout;
  top->setSpacing(PxX(195));
  top->addWidget(Image1, 0, Qt::AlignTop);
  top->addLayout(texts, 1);

  auto* buttons = new QVBoxLayout;
  buttons->setSpacing(0);
  buttons->addWidget(cmdOK);
  buttons->addWidget(cmdSysInfo);
  buttons->addStretch();

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(lblDisclaimer, 1, Qt::AlignTop);
  bottom->addSpacing(PxX(150));
  bottom->addLayout(buttons);

  auto* all = new QVBoxLayout(this);
  all->setContentsMargins(PxX(240), PxY(240), PxX(105), PxY(120));
  all->addLayout(top);
  all->addWidget(EtchedLine(this));
  all->addLayout(bottom);

  connect(cmdOK, &QPushButton::clicked, this, &QDialog::close);
  connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::StartSysInfo);

  // The labels need their texts before the size is fixed: sizeHint is measured from them, and a
  // long title or county name would otherwise be cut off.
  Form_Load();
  // A fixed box, no smaller than its starting size.
  const QSize start(PxX(5730), PxY(2025));
  setFixedSize(sizeHint().expandedTo(start));
}

void frmAbout::Form_Load() {
  Label1->setText(QStringLiteral("注册旗县:") + myUnitName());
  lblTitle->setText(vb::App::Title() + QStringLiteral(" V") + GetSystemVersion());
  setWindowTitle(QStringLiteral("关于 ") + vb::App::Title());
}

QList<QPair<QString, QString>> frmAbout::SystemFacts() {
  return {
      {QStringLiteral("操作系统"), QSysInfo::prettyProductName()},
      {QStringLiteral("内核"), QSysInfo::kernelType() + QLatin1Char(' ') + QSysInfo::kernelVersion()},
      {QStringLiteral("处理器架构"), QSysInfo::currentCpuArchitecture()},
      {QStringLiteral("计算机名"), QSysInfo::machineHostName()},
      {QStringLiteral("Qt 版本"), QString::fromLatin1(qVersion())},
      {QStringLiteral("程序版本"), vb::App::Title() + QLatin1Char(' ') + vb::App::Version()},
  };
}

void frmAbout::StartSysInfo() {
  // Built once and kept. Closing it only hides it, so the pointer stays valid, and as a child of
  // the box it is destroyed with it. The values shown are those of the first call.
  if (!mSysInfo) {
    mSysInfo = new QDialog(this);
    mSysInfo->setObjectName(QStringLiteral("frmSysInfo"));
    mSysInfo->setWindowTitle(QStringLiteral("系统信息"));
    auto* form = new QFormLayout;
    for (const auto& [caption, value] : SystemFacts()) {
      auto* v = new QLabel(value, mSysInfo);
      v->setTextInteractionFlags(Qt::TextSelectableByMouse);
      form->addRow(caption + QLatin1Char(':'), v);
    }
    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, mSysInfo);
    close->button(QDialogButtonBox::Close)->setText(QStringLiteral("关闭"));
    connect(close, &QDialogButtonBox::rejected, mSysInfo, &QDialog::close);
    auto* v = new QVBoxLayout(mSysInfo);
    v->addLayout(form);
    v->addWidget(close);
  }
  mSysInfo->show();
  mSysInfo->raise();
}

bool frmAbout::GetKeyValue(quint32 KeyRoot, const QString& KeyName, const QString& SubKeyRef,
                           QString& KeyVal) const {
  win::HKEY key = 0;
  if (win::RegOpenKeyEx(KeyRoot, KeyName, 0x2003F, &key) != win::ERROR_SUCCESS) {
    KeyVal.clear();
    return false;
  }
  QByteArray buffer(1024, '\0');
  // Goes in as the capacity of the buffer and comes back as the number of bytes read, to which the
  // buffer is cut before it is interpreted.
  quint32 size = quint32(buffer.size());
  quint32 kind = 0;
  if (win::RegQueryValueEx(key, SubKeyRef, &kind, buffer.data(), &size) != win::ERROR_SUCCESS) {
    win::RegCloseKey(key);
    KeyVal.clear();
    return false;
  }
  buffer.truncate(qsizetype(size));
  if (kind == win::REG_SZ) {
    // Text ends at the first zero byte: "abc" stored with its terminator is four bytes and gives
    // "abc". Without a zero the whole buffer is decoded.
    const qsizetype zero = buffer.indexOf('\0');
    KeyVal = vb::ansi::Decode(zero < 0 ? buffer : buffer.left(zero));
  } else if (kind == win::REG_DWORD && buffer.size() >= 4) {
    // The number is put together from the lowest byte up: 10 27 00 00 (hex) is 16 + 39 * 256 =
    // 10000. The quint8 casts matter because char may be signed, and a byte of 80 hex or more
    // would then spread ones over the higher bytes.
    const quint32 n = quint32(quint8(buffer[0])) | quint32(quint8(buffer[1])) << 8 |
                      quint32(quint8(buffer[2])) << 16 | quint32(quint8(buffer[3])) << 24;
    KeyVal = QString::number(n);
  }
  win::RegCloseKey(key);
  return true;
}
