#pragma once
// What the coordinate-system windows need of the main window: the open
// project, closing and opening projects, the main map and its layer list.
// The main window implements it and registers itself with SetCurrent();
// until it does, Current() is null and the windows work without it (there
// is then no open project to close, no map to detach layers from and no
// project to open).

#include <QString>

class frmLegend;

namespace mo {
class Map;
}

class MainWindowLink {
 public:
  virtual ~MainWindowLink() = default;

  // Full path of the open project's 林权.fpd; "" when no project is open.
  virtual QString ProjectPath() const = 0;
  // Closes the open project (its layers leave the main map).
  virtual void CloseProject() = 0;
  // Opens the project of `path` (its 林权.fpd); with `prompt` its messages
  // and questions are shown.
  virtual void OpenProjectFile(const QString& path, bool isNew, bool prompt) = 0;
  // The main map; null when there is none.
  virtual mo::Map* Map1() = 0;
  // The layer list of the main map; null when there is none.
  virtual frmLegend* frmLegend1() = 0;

  // The registered main window, null before one registers (and after it
  // unregisters with SetCurrent(nullptr)).
  static MainWindowLink* Current();
  static void SetCurrent(MainWindowLink* link);
};
