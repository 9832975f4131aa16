#pragma once
// The windows and operations that the main window's commands open or run but
// that other parts of the program provide (frmMHAdd, frmLQZ, DeleteHousehold,
// …), by name. The program registers each one it has, once at start
// (RegisterProvidedWindows); a command whose window is not registered tells
// the user that the function is not in the program yet, and does nothing
// else. A part that lands later adds its line to the registration.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class frmMain;
class QWidget;
namespace mo {
class Map;
class MapLayer;
class Recordset;
}

// What a command hands to the window it opens. A factory shows its window:
// the one instance of its type (made on first use), these properties set,
// modeless with the main window as owner (unless the window's own rule says
// otherwise).
struct WindowRequest {
  frmMain* main = nullptr;
  QString SelectID;          // the record the window shows
  int EditType = -1;         // frmMHAdd: 0 a new household, 1 the household SelectID
  bool isOne = false;        // frmLQZ: opened on its own
  mo::Map* Map1 = nullptr;   // the main map, for windows that draw on it
  QWidget* frm = nullptr;    // the window whose household tree is reloaded after saving
  double Tolerance = 0;      // the topology repairs: the tolerance typed in 最近拐点距离
  // frmMapTable: the layer shown; frmInfoEdit and frmInfoEditPic: the
  // feature's layer, its records (mRs at RsIndex, from 0), the field with its
  // value as shown, the kind ("点", "线", "面") and the window that opened
  // the editor (its LoadAttInfo runs after a save).
  const mo::MapLayer* MapLayer1 = nullptr;
  std::shared_ptr<mo::Recordset> mRs;
  int RsIndex = 0;
  QString FieldName, FieldValue, ShapType;
  QWidget* OwnerForm = nullptr;
};

namespace WindowRegistry {

using Factory = std::function<void(const WindowRequest&)>;

void Register(const QString& name, Factory factory);
void Unregister(const QString& name);
bool IsRegistered(const QString& name);
// The factory registered for `name`; empty when none.
Factory Registered(const QString& name);
// The names registered, sorted.
QStringList Names();

// Opens (runs) `name` for `request`; false, after the notice naming
// `function` (the command's caption), when nothing is registered for it.
bool Open(const QString& name, const WindowRequest& request, const QString& function);

// The notice for a function that is not in the program yet.
QString NotYetText(const QString& function);

}  // namespace WindowRegistry

// Registers the windows and operations the program has (called once by the
// main window; idempotent).
void RegisterProvidedWindows();
