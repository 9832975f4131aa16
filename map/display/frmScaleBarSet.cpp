/*
 * Collects the scale bar's caption font, unit, visible parts and scale in a window, and measures
 * caption texts in twips for the scale bar. Edits stay in the controls until Command1_Click passes
 * them on together. The caption's font lives in Text1 itself and its colour in mText1ForeColor,
 * both changed through the font dialog that a double click on Text1 opens. The window also watches
 * its owner and closes when the owner is destroyed.
 */
#include "map/display/frmScaleBarSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>
#include <cmath>

#include "foundation/SingleWindow.h"
#include "map/display/MoScaleBar.h"
#include "platform/mo/Symbol.h"
#include "platform/vb/Ansi.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Screen.h"

namespace {

// Screen, printer fonts and effects (strikethrough, underline, colour).
constexpr int kFontDialogFlags = ctl::cdlCFScreenFonts | ctl::cdlCFPrinterFonts | ctl::cdlCFEffects;

// Under the default rounding mode nearbyint sends ties to the even neighbour: 2.5 becomes 2 and
// 3.5 becomes 4.
int RoundHalfEven(double v) { return int(std::nearbyint(v)); }

}  // namespace

frmScaleBarSet::frmScaleBarSet(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("设置"));
  // A fixed dialog: no minimize or maximize box.
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);

  QFont controlFont(QStringLiteral("宋体"), 9);
  controlFont.setBold(true);
  auto named = [](QWidget* w, const char* name) {
    w->setObjectName(QLatin1String(name));
    return w;
  };

  // 样式: font, unit and what is drawn.
  auto* frame2 = new QGroupBox(QStringLiteral("样式"), this);
  frame2->setObjectName(QStringLiteral("Frame2"));
  auto* label4 = new QLabel(QStringLiteral("字体："), frame2);
  Text1 = new QLineEdit(QStringLiteral("宋体"), frame2);
  named(Text1, "Text1");
  Text1->setReadOnly(true);
  Text1->installEventFilter(this);
  auto* label3 = new QLabel(QStringLiteral("单位："), frame2);
  Combo1 = new QComboBox(frame2);
  named(Combo1, "Combo1");
  Combo1->addItems({QStringLiteral("KM"), QStringLiteral("M")});
  // The unit starts without a choice, and Command1_Click treats that state like M.
  Combo1->setCurrentIndex(-1);
  Check1 = new QCheckBox(QStringLiteral("比例尺图"), frame2);
  Check2 = new QCheckBox(QStringLiteral("比例尺文字"), frame2);
  Check3 = new QCheckBox(QStringLiteral("窗体上固定"), frame2);
  named(Check1, "Check1");
  named(Check2, "Check2");
  named(Check3, "Check3");
  for (QCheckBox* c : {Check1, Check2, Check3}) c->setChecked(true);
  auto* g2 = new QGridLayout(frame2);
  g2->addWidget(label4, 0, 0);
  g2->addWidget(Text1, 0, 1);
  g2->addWidget(label3, 1, 0);
  g2->addWidget(Combo1, 1, 1);
  g2->addWidget(Check1, 2, 1);
  g2->addWidget(Check2, 3, 1);
  g2->addWidget(Check3, 4, 1);
  CommonDialog1 = new ctl::CommonDialog(this);
  CommonDialog1->SetOwner(this);

  // 比例尺: the scale to set or to show.
  auto* frame1 = new QGroupBox(QStringLiteral("比例尺"), this);
  frame1->setObjectName(QStringLiteral("Frame1"));
  Label1 = new QLabel(QStringLiteral("当前是  1 : "), frame1);
  named(Label1, "Label1");
  auto* label2 = new QLabel(QStringLiteral("设置为  1 : "), frame1);
  Text2 = new QLineEdit(frame1);
  named(Text2, "Text2");
  Text2->setFrame(false);
  QPalette p2 = Text2->palette();
  p2.setColor(QPalette::Base, p2.color(QPalette::Button));
  p2.setColor(QPalette::Text, Qt::red);
  Text2->setPalette(p2);
  Option1 = new QRadioButton(QStringLiteral("设置比例尺"), frame1);
  Option2 = new QRadioButton(QStringLiteral("不设置,只按设置数字显示"), frame1);
  named(Option1, "Option1");
  named(Option2, "Option2");
  // Both radio buttons have the same parent, frame1, so Qt keeps them exclusive without a button
  // group; moving one to another parent would end that.
  Option1->setChecked(true);
  auto* g1 = new QGridLayout(frame1);
  g1->addWidget(Label1, 0, 0, 1, 2);
  g1->addWidget(label2, 1, 0);
  g1->addWidget(Text2, 1, 1);
  g1->addWidget(Option1, 2, 0, 1, 2);
  g1->addWidget(Option2, 3, 0, 1, 2);
  g1->setRowStretch(4, 1);

  // Text1 is left out on purpose: its font is the value being edited, and Command1_Click sends
  // Text1->font() as the caption font. The bold control font would otherwise become the caption's.
  for (QWidget* w : std::initializer_list<QWidget*>{label4, label3, Check1, Check2, Check3, Label1,
                                                    label2, Text2, Option1, Option2})
    w->setFont(controlFont);

  // A rule above the buttons.
  auto* frame3 = new QFrame(this);
  frame3->setObjectName(QStringLiteral("Frame3"));
  frame3->setFrameShape(QFrame::HLine);
  frame3->setFrameShadow(QFrame::Sunken);

  Command1 = new QPushButton(QStringLiteral("设置"), this);
  Command2 = new QPushButton(QStringLiteral("返回"), this);
  named(Command1, "Command1");
  named(Command2, "Command2");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(Command1);
  buttons->addWidget(Command2);

  auto* frames = new QHBoxLayout;
  frames->addWidget(frame2, 1);
  frames->addWidget(frame1, 1);
  auto* v = new QVBoxLayout(this);
  v->addLayout(frames);
  v->addWidget(frame3);
  v->addLayout(buttons);

  setTabOrder(Text1, Combo1);
  setTabOrder(Combo1, Check1);
  setTabOrder(Check1, Check2);
  setTabOrder(Check2, Check3);
  setTabOrder(Check3, Text2);
  setTabOrder(Text2, Option1);
  setTabOrder(Option1, Option2);
  setTabOrder(Option2, Command1);
  setTabOrder(Command1, Command2);

  // 7845 × 3015 twips to start with, centred on the screen, not resizable.
  const QSize start(RoundHalfEven(7845 / vb::Screen::TwipsPerPixelX()),
                    RoundHalfEven(3015 / vb::Screen::TwipsPerPixelY()));
  // At 15 twips per pixel the start is 523 by 201 pixels; a larger size hint wins in either
  // direction.
  setFixedSize(start.expandedTo(sizeHint()));
  CentreOnScreen(this);

  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
  // Uses clicked rather than toggled, so only the user's choice ticks Check2; code that fills in
  // Option2 leaves Check2 as it set it.
  connect(Option2, &QRadioButton::clicked, this, [this] { Option2_Click(); });
}

frmScaleBarSet::~frmScaleBarSet() = default;

void frmScaleBarSet::SetOwnerForm(QWidget* owner) {
  // Drops the watch on the former owner, whose end would otherwise still close this window. A null
  // owner leaves the window without a watch.
  if (mOwnerWatch) disconnect(mOwnerWatch);
  m_OwnerForm = owner;
  if (owner)
    mOwnerWatch = connect(owner, &QObject::destroyed, this, [this] { m_OwnerForm_Unload(); });
}

void frmScaleBarSet::SetText1ForeColor(int bgr) {
  // The number is kept beside the palette, so Command1_Click and the font dialog get the same
  // value back without a conversion from QColor.
  mText1ForeColor = bgr;
  QPalette p = Text1->palette();
  p.setColor(QPalette::Text, mo::ToQColor(bgr));
  Text1->setPalette(p);
}

int frmScaleBarSet::AnsiLength(const QString& text) {
  // The count comes from the trimmed text, but the characters are read from the untrimmed start.
  // "5 公里 " trims to 4 characters, which gives 1 + 1 + 2 + 2 = 6 bytes.
  const qsizetype n = text.trimmed().size();
  int bytes = 0;
  for (qsizetype i = 0; i < n; ++i) bytes += vb::ansi::IsDoubleByte(text.at(i).unicode()) ? 2 : 1;
  return bytes;
}

// The measured text is the start of the text that AnsiLength counts: as
// many characters as the trimmed text has.
int frmScaleBarSet::StringWidth(const QString& myStr, const QFont& myFont) {
  const QFontMetrics fm(myFont, this);
  const QString measured = myStr.left(myStr.trimmed().size());
  // horizontalAdvance answers in pixels, so 40 pixels at 15 twips per pixel return 600.
  return RoundHalfEven(fm.horizontalAdvance(measured) * vb::Screen::TwipsPerPixelX());
}

int frmScaleBarSet::StringHeight(const QString& myStr, const QFont& myFont) {
  Q_UNUSED(myStr);  // one line of text: the font's height
  const QFontMetrics fm(myFont, this);
  return RoundHalfEven(fm.height() * vb::Screen::TwipsPerPixelY());
}

void frmScaleBarSet::Command1_Click() {
  if (!MoScaleBar1) return;
  // Text that is not a number is replaced by the bar's current scale, so CDbl below has a number
  // to convert and the box shows the value that was sent.
  if (!vb::IsNumeric(Text2->text())) Text2->setText(vb::CStr(MoScaleBar1->GetScale()));
  // Only index 0, KM, gives 1000 metres per unit; M and a list without a choice give 1.
  MoScaleBar1->SetParameter(Check3->isChecked(), Combo1->currentIndex() == 0 ? 1000 : 1,
                            Check2->isChecked(), Check1->isChecked(), Text1->font(),
                            mText1ForeColor, vb::CDbl(Text2->text()), Option1->isChecked());
}

void frmScaleBarSet::Command2_Click() { close(); }

void frmScaleBarSet::m_OwnerForm_Unload() { close(); }

// In this mode the typed number is only displayed, so the caption text has to be switched on for
// it to be seen.
void frmScaleBarSet::Option2_Click() { Check2->setChecked(true); }

void frmScaleBarSet::Text1_DblClick() {
  ctl::CommonDialog& d = *CommonDialog1;
  const QFont f = Text1->font();
  d.SetFlags(kFontDialogFlags);
  d.SetFontName(f.family());
  // pointSizeF is -1 for a font whose size was set in pixels; QFontInfo then supplies the size in
  // points that is really in use.
  d.SetFontSize(f.pointSizeF() > 0 ? f.pointSizeF() : QFontInfo(f).pointSizeF());
  d.SetFontItalic(f.italic());
  d.SetFontBold(f.bold());
  d.SetFontUnderline(f.underline());
  d.SetFontStrikethru(f.strikeOut());
  d.SetColor(mText1ForeColor);
  if (!d.ShowFont()) return;  // cancelled: as it was
  // Starts from the present font, so properties that the dialog does not return carry over, as
  // does the size when the dialog gives none above 0.
  QFont chosen = f;
  chosen.setFamily(d.FontName());
  if (d.FontSize() > 0) chosen.setPointSizeF(d.FontSize());
  chosen.setItalic(d.FontItalic());
  chosen.setBold(d.FontBold());
  chosen.setUnderline(d.FontUnderline());
  chosen.setStrikeOut(d.FontStrikethru());
  Text1->setFont(chosen);
  SetText1ForeColor(int(d.Color()));
}

bool frmScaleBarSet::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Text1 && event->type() == QEvent::MouseButtonDblClick) {
    Text1_DblClick();
    // Ends the event here, which keeps the line edit from selecting the word under the pointer.
    return true;
  }
  return QDialog::eventFilter(watched, event);
}
