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
    switch (buttons & 0x70) {
      case vbCritical: box.setIcon(QMessageBox::Critical); break;
      case vbQuestion: box.setIcon(QMessageBox::Question); break;
      case vbExclamation: box.setIcon(QMessageBox::Warning); break;
      case vbInformation: box.setIcon(QMessageBox::Information); break;
      default: break;
    }
    struct Choice { QMessageBox::StandardButton button; int result; };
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
    size_t def = (buttons & 0x300) >> 8;
    if (def < choices.size()) box.setDefaultButton(choices[def].button);
    box.exec();
    QMessageBox::StandardButton clicked = box.standardButton(box.clickedButton());
    for (const Choice& c : choices)
      if (c.button == clicked) return c.result;
    // Closed with Escape or the window's close button: VB answers Cancel
    // where there is one, else the only button.
    for (const Choice& c : choices)
      if (c.result == vbCancel) return vbCancel;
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

Responder* g_responder = nullptr;

}  // namespace

Responder& CurrentResponder() { return g_responder ? *g_responder : DialogResponder(); }

Responder* SetResponder(Responder* r) {
  Responder* before = g_responder;
  g_responder = r;
  return before;
}

int MsgBox(const QString& prompt, int buttons, const QString& title) {
  return CurrentResponder().MsgBox(prompt, buttons, title.isEmpty() ? App::Title() : title);
}

QString InputBox(const QString& prompt, const QString& title, const QString& defaultText) {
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
  if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

void Beep() {
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::beep();
}

}  // namespace vb
