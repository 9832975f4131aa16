/*
 * Puts message, input and password boxes to the installed responder, or to one that shows Qt
 * dialogs when none is installed. The free functions prepare the call: they force the default
 * button of a question that changes stored values and fill in an empty title; the responder then
 * gives the answer. The installed responder is one plain pointer shared by all callers, with no
 * lock. A widget's declared effect is kept on the widget itself as a dynamic property, so it goes
 * when the widget goes.
 */
#include "platform/vb/Interaction.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

#include "platform/vb/App.h"

namespace vb {
namespace {

// Shows Qt dialogs, with the buttons, icon and default button of the style.
class QtResponder final : public Responder {
 public:
  int MsgBox(const QString& prompt, int buttons, const QString& title) override {
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(title);
    box.setText(prompt);
    // The icon is a number in bits 4 to 6, not a set of flags: vbExclamation (48) is 16 + 32, so a
    // test of single bits would take it for vbCritical.
    switch (buttons & 0x70) {
      case vbCritical: box.setIcon(QMessageBox::Critical); break;
      case vbQuestion: box.setIcon(QMessageBox::Question); break;
      case vbExclamation: box.setIcon(QMessageBox::Warning); break;
      case vbInformation: box.setIcon(QMessageBox::Information); break;
      default: break;
    }
    struct Choice { QMessageBox::StandardButton button; int result; };
    // Kept in VB's button order, because the default button below is an index into it. Qt may lay
    // the buttons out in another order.
    std::vector<Choice> choices;
    switch (buttons & 0x7) {
      case vbOKCancel: choices = {{QMessageBox::Ok, vbOK}, {QMessageBox::Cancel, vbCancel}}; break;
      case vbAbortRetryIgnore:
        choices = {{QMessageBox::Abort, vbAbort}, {QMessageBox::Retry, vbRetry},
                   {QMessageBox::Ignore, vbIgnore}};
        break;
      case vbYesNoCancel:
        choices = {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo},
                   {QMessageBox::Cancel, vbCancel}};
        break;
      case vbYesNo: choices = {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}}; break;
      case vbRetryCancel: choices = {{QMessageBox::Retry, vbRetry}, {QMessageBox::Cancel, vbCancel}}; break;
      default: choices = {{QMessageBox::Ok, vbOK}}; break;
    }
    QMessageBox::StandardButtons set;
    for (const Choice& c : choices) set |= c.button;
    box.setStandardButtons(set);
    // vbYesNo + vbDefaultButton2 is 260: 260 & 0x300 = 256, shifted by 8 gives 1, the No button.
    // An index past the last button leaves the choice of default to Qt.
    size_t def = (buttons & 0x300) >> 8;
    if (def < choices.size()) box.setDefaultButton(choices[def].button);
    box.exec();
    // For a null button this is NoButton, which matches no choice, so the search goes on to the
    // closed-box rule.
    QMessageBox::StandardButton clicked = box.standardButton(box.clickedButton());
    for (const Choice& c : choices)
      if (c.button == clicked) return c.result;
    // Closed with Escape or the window's close button: VB answers Cancel
    // where there is one, else the only button.
    for (const Choice& c : choices)
      if (c.result == vbCancel) return vbCancel;
    // Every style fills choices, so there is a last one: without a Cancel button that is No for
    // vbYesNo and Ignore for vbAbortRetryIgnore.
    return choices.back().result;
  }

  QString InputBox(const QString& prompt, const QString& title, const QString& defaultText,
                   bool* cancelled) override {
    bool ok = false;
    QString text = QInputDialog::getText(QApplication::activeWindow(), title, prompt,
                                         QLineEdit::Normal, defaultText, &ok);
    if (cancelled) *cancelled = !ok;
    return ok ? text : QString();
  }

  QString PasswordBox(const QString& prompt, const QString& title, bool* cancelled) override {
    bool ok = false;
    QString text = QInputDialog::getText(QApplication::activeWindow(), title, prompt,
                                         QLineEdit::Password, QString(), &ok);
    if (cancelled) *cancelled = !ok;
    return ok ? text : QString();
  }
};

QtResponder& DialogResponder() {
  static QtResponder r;
  return r;
}

// Null stands for the Qt responder. An installed one is not owned, so it must live until it is
// replaced.
Responder* g_responder = nullptr;

}  // namespace

Responder& CurrentResponder() { return g_responder ? *g_responder : DialogResponder(); }

// Passing the returned pointer back later, null included, restores the earlier state, so
// installations can be nested.
Responder* SetResponder(Responder* r) {
  Responder* before = g_responder;
  g_responder = r;
  return before;
}

namespace {

// The default button of `buttons` as a VB index (0, 1, 2): a question that
// changes stored values defaults to No, or Cancel where No is not offered.
int ForcedDefaults(int buttons) {
  if (!(buttons & vbChangesStored)) return buttons;
  // The old default is cleared first: 512 | 256 would give index 3, which no style has. The
  // vbChangesStored bit stays, so a second pass changes nothing.
  buttons &= ~0x300;
  switch (buttons & 0x7) {
    case vbOKCancel:
    case vbYesNo:
    case vbYesNoCancel:
    case vbRetryCancel: return buttons | vbDefaultButton2;
    case vbAbortRetryIgnore: return buttons;  // 中止 stops without a change
    default: return buttons;
  }
}

}  // namespace

int DefaultAnswer(int buttons) {
  buttons = ForcedDefaults(buttons);
  // Rows go by style 0 to 5, columns by default button; styles with fewer than three buttons
  // repeat their last answer. vbYesNoCancel + vbDefaultButton3 reads row 3, column 2: vbCancel.
  static const int kResults[][3] = {{vbOK, vbOK, vbOK},         {vbOK, vbCancel, vbCancel},
                                    {vbAbort, vbRetry, vbIgnore}, {vbYes, vbNo, vbCancel},
                                    {vbYes, vbNo, vbNo},          {vbRetry, vbCancel, vbCancel}};
  const int style = buttons & 0x7;
  const int def = (buttons & 0x300) >> 8;
  // Styles 6 and 7 have no row; the Qt responder shows them with a lone OK button as well.
  if (style > 5) return vbOK;
  return kResults[style][def > 2 ? 0 : def];
}

namespace {
const char* const kEffectProperty = "tarvokinEffect";
}

void Declare(QWidget* widget, Effect effect) {
  if (!widget) return;
  widget->setProperty(kEffectProperty, static_cast<int>(effect));
  if (effect == Effect::Changes)
    if (auto* push = qobject_cast<QPushButton*>(widget)) {
      // Both flags must go: an auto-default button becomes the dialog's default when it gets the
      // focus, and Enter would press it. A later Declare with another effect does not set them
      // again.
      push->setDefault(false);
      push->setAutoDefault(false);
    }
}

Effect DeclaredEffect(const QWidget* widget) {
  if (!widget) return Effect::None;
  const QVariant v = widget->property(kEffectProperty);
  return v.isValid() ? static_cast<Effect>(v.toInt()) : Effect::None;
}

int MsgBox(const QString& prompt, int buttons, const QString& title) {
  // Done before the responder is asked, so a scripted one sees the same default button as the Qt
  // dialogs.
  buttons = ForcedDefaults(buttons);
  return CurrentResponder().MsgBox(prompt, buttons, title.isEmpty() ? App::Title() : title);
}

QString InputBox(const QString& prompt, const QString& title, const QString& defaultText) {
  // Starts false, so a responder that leaves it alone counts as having answered.
  bool cancelled = false;
  QString r = CurrentResponder().InputBox(prompt, title.isEmpty() ? App::Title() : title,
                                          defaultText, &cancelled);
  return cancelled ? QString() : r;
}

QString PasswordBox(const QString& prompt, const QString& title) {
  bool cancelled = false;
  QString r = CurrentResponder().PasswordBox(prompt, title.isEmpty() ? App::Title() : title,
                                             &cancelled);
  return cancelled ? QString() : r;
}

void DoEvents() {
  // Handlers run inside this call and may change what the caller is working on, so state read
  // before it may be stale afterwards.
  if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

void Beep() {
  // The cast fails under a plain QCoreApplication, and the call is then silent.
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::beep();
}

}  // namespace vb
