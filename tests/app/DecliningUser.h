#pragma once
// A user who declines everything the program asks while a command runs (No,
// Cancel, OK; every file, colour, font and print dialog cancelled), the
// windows shown meanwhile, and the rule that Enter never presses a button
// declared to change stored values. Shared by the tests that walk every window of the program.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QPushButton>
#include <QStringList>
#include <QWidget>

#include "platform/ctl/CommonDialog.h"
#include "platform/vb/Interaction.h"

namespace testing_support {

// Answers every box as a user who declines: No, Cancel, OK; records it.
class Decliner : public vb::Responder {
 public:
  Decliner() : mBefore(vb::SetResponder(this)) {}
  ~Decliner() override { vb::SetResponder(mBefore); }
  int MsgBox(const QString& prompt, int buttons, const QString&) override {
    prompts << prompt;
    switch (buttons & 7) {
      case vb::vbOKOnly: return vb::vbOK;
      case vb::vbYesNo: return vb::vbNo;
      default: return vb::vbCancel;
    }
  }
  QString InputBox(const QString& prompt, const QString&, const QString&, bool* cancelled) override {
    prompts << prompt;
    if (cancelled) *cancelled = true;
    return QString();
  }
  QStringList prompts;

 private:
  vb::Responder* mBefore;
};

// Records every window shown while it lives, the short-lived ones (a
// progress window) included.
class ShownWindows : public QObject {
 public:
  ShownWindows() { qApp->installEventFilter(this); }
  ~ShownWindows() override { qApp->removeEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
      auto* w = static_cast<QWidget*>(watched);
      if (w->isWindow() && !qobject_cast<QMenu*>(w)) shown << w->objectName() + QLatin1Char(':') + w->windowTitle();
    }
    return false;
  }
  QStringList shown;
};

// Cancels every file, colour, font and print dialog; records it.
class DialogCanceller : public ctl::DialogResponder {
 public:
  DialogCanceller() : mBefore(ctl::SetDialogResponder(this)) {}
  ~DialogCanceller() override { ctl::SetDialogResponder(mBefore); }
  ctl::DialogAnswer Answer(const ctl::DialogRequest& request) override {
    asked << request.title;
    return ctl::DialogAnswer::Cancel();
  }
  QStringList asked;

 private:
  ctl::DialogResponder* mBefore;
};

// The push buttons of `window` declared to change stored values
// (vb::Effect::Changes) that Enter could press: the default button, or an
// auto-default one (pressed by Enter when it has the focus).
inline QStringList ChangingDefaults(const QWidget& window) {
  QStringList found;
  for (const QPushButton* b : window.findChildren<QPushButton*>())
    if (vb::DeclaredEffect(b) == vb::Effect::Changes && (b->isDefault() || b->autoDefault()))
      found << window.objectName() + QLatin1Char('.') + b->objectName() + QLatin1Char('[') + b->text() +
                   QLatin1Char(']') + (b->isDefault() ? QStringLiteral(" default") : QStringLiteral(" auto-default"));
  return found;
}

}  // namespace testing_support
