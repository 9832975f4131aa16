#pragma once
// The scratch folder ".工程转换-XXXXXX" that a project coordinate conversion
// writes its copy in, inside the target folder: the converted layers and
// database, and in "旧文件" the target's files of the same names while they
// are being replaced. A conversion stopped on the way leaves it behind; the
// next opening of the target deals with it here.

#include <QString>
#include <QStringList>

namespace ConversionScratch {

QString Prefix();  // ".工程转换-"
QString Aside();   // "旧文件": the target's old files, set aside

// Marks the scratch folder `path` as this installation's, made for the
// target folder `target` (ProjectRecords). False when it cannot be marked.
bool MarkOrigin(const QString& path, const QString& target);

// What stopped conversions left in the project folder `folder`: a scratch
// folder that this installation made for it and that holds nothing of the
// user's (only converted copies) is removed, as is an empty one of the
// user's; one that holds the target's old files, and anything not provably
// a conversion's own, is left and gets one line in `told` (where, and what
// it holds). A folder with more of them than stopped runs leave is told, not
// walked.
void Tidy(const QString& folder, QStringList* told);

}  // namespace ConversionScratch
