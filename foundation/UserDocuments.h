#pragma once
// Where the documents handed to the user go: the folder "文档" of the program
// folder. Contracts, forms, reports, exported workbooks, logs shown to the
// user and PDFs printed in place of paper are kept there; nothing in the
// program empties it. TEMP, emptied at every start, holds only the program's
// own scratch files.

#include <QString>
#include <QStringList>

// The documents folder, made when missing.
QString UserDocumentFolder();

// A free path in the documents folder: the name parts that are not blank,
// trimmed and joined by "_", made fit for a file name, then `extension`
// (".docx"); "(k)" before the extension when a file has the name already.
QString UserDocumentPath(const QStringList& nameParts, const QString& extension);
