#pragma once
// The program and its folder.
//
// The program folder is TARVOKIN_HOME when set; else the executable's folder
// when it holds Model/ and is writable (the build tree); else a per-user
// folder (~/.local/share/tarvokin) seeded from the installed Model/ on first
// use. Paths inside the program use "/".

#include <QString>

namespace vb::App {

// The program folder, without a trailing "/".
QString Path();
// Forgets the folder found, so that the next Path() looks again (tests that
// change TARVOKIN_HOME).
void ResetPath();

// The executable's name without extension ("tarvokin").
QString EXEName();
// The program's title, shown on message boxes ("Tarvokin").
QString Title();
// "major.minor.revision".
QString Version();
int Major();
int Minor();
int Revision();

}  // namespace vb::App
