#pragma once
// mySystemFolder(): the process-wide system folder, where the buttons
// "系统目录" and some open dialogs start. Nothing in the program gives it a
// value, so it stays the empty text unless a caller sets it.

#include <QString>

QString& mySystemFolder();
