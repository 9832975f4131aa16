#pragma once
// Opening files and addresses with the desktop's handler for them, as the
// Windows shell's default action does. Files are opened, never executed: a
// program, script, launcher or installer named by a path is refused.
//
// Every open goes through one replaceable handler, so that tests record what
// would be opened instead of opening it.

#include <QString>
#include <QUrl>
#include <functional>

namespace win {

// Opens a URL with the desktop; returns whether the desktop took it.
using ShellHandler = std::function<bool(const QUrl&)>;

// Installs `handler` (an empty one restores the desktop's); returns the one
// that was installed before.
ShellHandler SetShellHandler(ShellHandler handler);

// Opens `target`: a web or mail address (http:, https:, ftp:, mailto:, or
// starting with "www."), a file: URL, or the path of an existing file or
// folder ("\" taken as "/" when the path is not found as written). False,
// with nothing handed on, for anything else: a missing file, another URL
// scheme, or a file that would run as a program.
bool ShellOpen(const QString& target);

// True when opening the local file `path` would run it (programs, scripts,
// desktop launchers, Windows executables and installers, Java archives,
// AppImages).
bool IsRunnableFile(const QString& path);

}  // namespace win
