#pragma once
// Files and pictures kept in binary fields, for both data-access classes:
// the chunked copy between a field and a file, and the parts of storing and
// showing a picture that do not depend on how the class runs its query.

#include <QLabel>
#include <QString>
#include <functional>
#include <optional>

#include "platform/ado/Field.h"
#include "platform/ado/Recordset.h"

namespace binaryfields {

// Writes the bytes of a binary field to a file; False for NULL or empty.
bool WriteToFile(const ado::Field& blobColumn, const QString& FileName, bool Prompt);
// Reads a file into a binary field of the current row, in pieces of 2048
// bytes (the first piece: length mod 2048).
bool ReadFromFile(ado::Field& blobColumn, const QString& pathName, bool Prompt);
// The picture file the user picks (shown in `box`); "" when cancelled.
QString PickImage(QLabel* box, bool Prompt);

// Opens the row to store into; false (with the text for the error box, or
// none for a quiet failure) when there is none.
using RowOpener = std::function<bool(ado::Recordset& rs, std::optional<QString>* failure)>;
// Stores `myFileName` (or the picture of `box` through the scratch file
// temp.bmp in the program folder, or a file the user picks) in field
// `FieldName` of the row `openRow` gives, and saves the row. On failure
// `failure` holds the text for the error box, or nothing for a quiet one.
bool StoreImage(const QString& FieldName, QString& myFileName, QLabel* box,
                const RowOpener& openRow, std::optional<QString>* failure);

// The file a picture is written to when the caller gives no name.
enum class ScratchName {
  UniqueInTemp,          // a new name in the TEMP folder of the program folder
  FixedInProgramFolder,  // temp.bmp in the program folder, every time
};
enum class ImageShown { Shown, NullField, Failed };
// Writes field `FieldName` of the current row of `rs` to `myFileName` and
// shows it in `box`. Failed comes with the text for the error box.
ImageShown ShowImage(const ado::Recordset& rs, const QString& FieldName, QString& myFileName,
                     QLabel* box, ScratchName scratch, QString* failure);

}  // namespace binaryfields
