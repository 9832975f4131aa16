#pragma once
// The installation number: a 32-bit number that stands where Windows code
// reads the volume serial of drive C:. It is stable across runs on one
// installation: derived from the machine id when the system has one, else
// drawn once and kept in the registry store.

#include <QString>
#include <QtGlobal>

namespace win {

// The number of this installation (read once per process).
quint32 InstallationNumber();

// The number derived from the machine id in `machineIdFile`; when that file is
// missing or holds no id, the number kept in the registry store, drawn and
// kept there first when there is none yet. Not cached.
quint32 InstallationNumberFrom(const QString& machineIdFile);

}  // namespace win
