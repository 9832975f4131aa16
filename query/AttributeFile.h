#pragma once
// A file named by an attribute value (a photo, a scanned contract) opened
// for the user. The value comes from data, so it is never run: it opens only
// when it names a regular file of a document or picture type, after the user
// has said yes, and through the desktop's open service.

#include <QString>
#include <QWidget>

namespace AttributeFile {

// The file the value names, made absolute and with links resolved, when it
// is a regular file of an allowed type; "" otherwise.
QString OpenableFile(const QString& value);

// Asks "打开文件…吗？" and opens the file with the desktop's application;
// false when the value names no openable file, the user said no or no
// application took it.
bool Open(const QString& value);

}  // namespace AttributeFile
