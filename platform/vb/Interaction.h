#pragma once
// Message boxes and input boxes go through one replaceable responder: the
// program shows Qt dialogs, tests install a scripted responder that answers
// in order and records every prompt.

#include <QString>

class QWidget;

namespace vb {

// MsgBox button and icon styles, and its results, with VB's values.
enum MsgBoxStyle : int {
  vbOKOnly = 0, vbOKCancel = 1, vbAbortRetryIgnore = 2, vbYesNoCancel = 3,
  vbYesNo = 4, vbRetryCancel = 5,
  vbCritical = 16, vbQuestion = 32, vbExclamation = 48, vbInformation = 64,
  vbDefaultButton1 = 0, vbDefaultButton2 = 256, vbDefaultButton3 = 512,
  // Not a VB style: answering 是 (确定) removes or replaces stored values.
  // Such a question always opens with 否 (取消) as its default button,
  // whatever default the caller names.
  vbChangesStored = 0x10000,
};
enum MsgBoxResult : int {
  vbOK = 1, vbCancel = 2, vbAbort = 3, vbRetry = 4, vbIgnore = 5, vbYes = 6, vbNo = 7,
};

class Responder {
 public:
  virtual ~Responder() = default;
  // Answers a message box with one of MsgBoxResult.
  virtual int MsgBox(const QString& prompt, int buttons, const QString& title) = 0;
  // Answers an input box; `cancelled` is set when the user cancelled
  // (the result is then "").
  virtual QString InputBox(const QString& prompt, const QString& title,
                           const QString& defaultText, bool* cancelled) = 0;
  // An input box whose entry masks the typed characters (passwords); a
  // responder without its own answers it as an input box.
  virtual QString PasswordBox(const QString& prompt, const QString& title, bool* cancelled) {
    return InputBox(prompt, title, QString(), cancelled);
  }
};

// The responder in force; the Qt dialog responder unless one was installed.
Responder& CurrentResponder();
// Installs `r` (not owned); nullptr restores the Qt dialog responder.
// Returns the responder that was installed before.
Responder* SetResponder(Responder* r);

// The result Enter gives on a box of style `buttons`: its default button's
// (a question that changes stored values answers 否 or 取消).
int DefaultAnswer(int buttons);

// What pressing a button does to the stored values (register tables, layers),
// declared where the button is made, so that a test can tell a window's
// explicit commands from the rest without reading captions.
enum class Effect {
  None,     // shows, navigates, fills the window's own fields
  Saves,    // writes what the window shows: the user's explicit save
  Changes,  // removes or replaces stored values (a deletion, a run over
            // many records): asks first with vbChangesStored; Enter never
            // presses it (it is made neither default nor auto-default)
};
// A widget other than a button is declared where a key in it is the
// window's command (Enter in a value box that adds the value).
void Declare(QWidget* widget, Effect effect);
// Effect::None for a widget never declared.
Effect DeclaredEffect(const QWidget* widget);

// An empty title is the application's title (App::Title()).
// A box with vbChangesStored opens with its No (Cancel) button as default.
int MsgBox(const QString& prompt, int buttons = vbOKOnly, const QString& title = QString());
// "" when cancelled.
QString InputBox(const QString& prompt, const QString& title = QString(),
                 const QString& defaultText = QString());
// As InputBox, the typed characters masked; "" when cancelled.
QString PasswordBox(const QString& prompt, const QString& title = QString());

// Lets pending window events run.
void DoEvents();
// The system beep.
void Beep();

}  // namespace vb
