#pragma once
// The notice that a command changed households, patches or certificates of
// the open project, for the windows that show them (the main window's
// trees). A window below the main window that writes the register outside
// the editing engine tells it after a write that was kept.

#include <QObject>

class RegisterChanges : public QObject {
  Q_OBJECT
 public:
  void Tell() { Q_EMIT Changed(); }

 Q_SIGNALS:
  void Changed();
};

RegisterChanges& myRegisterChanges();
