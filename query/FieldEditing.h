#pragma once
// Writing one attribute of one feature, as the attribute editors do: the
// record found by its position, the text checked against the field's width
// in the bytes of the layer's code page (GBK or UTF-8, as its .cpg says), and
// the write. On the project layers (林区, 林带) the patch's key 图斑编号 and the
// fields the register fills are not written here, only a clerk writes, and
// the write goes through the register's unit of work.

#include <QString>
#include <memory>

class QDialog;
class QWidget;

#include "registry/MapWindowLink.h"

namespace mo {
class FeatureStore;
class Recordset;
}  // namespace mo

namespace FieldEditing {

// Moves `rs` to its record at `index` (from 0); false when there is no such
// record (null, negative, or not less than the count).
bool PositionRecord(mo::Recordset* rs, int index);

enum class Outcome {
  Saved,         // written, and the field holds what was typed
  NotUpdatable,  // the records cannot be written
  TooWide,       // the text has more bytes than the field holds; nothing written
  Refused,       // not written here (Text says why)
  Shortened,     // written, but the field holds another text
  Failed,        // the layer refused the value or the write (Text says why)
};

struct Result {
  Outcome outcome = Outcome::Failed;
  QString Text;  // the reason of Refused and Failed
};

// Sets `field` of the current record of `rs` to `text` and writes the layer.
Result SaveValue(const std::shared_ptr<mo::Recordset>& rs, const QString& field, const QString& text,
                 const MapWindowLink& project);

// Whether the records are of one of the project layers of `project`.
bool IsProjectLayer(const std::shared_ptr<mo::FeatureStore>& store, const MapWindowLink& project);

// The bytes `text` takes in a text field of the shapefile `shpPath`: UTF-8
// when its .cpg names UTF-8, else GBK.
qsizetype EncodedWidth(const QString& text, const QString& shpPath);

}  // namespace FieldEditing

namespace FieldEditing {
// After a save: the owner's LoadAttInfo (an invokable member), when it has one.
void ReloadOwner(QWidget* owner);
// Sets what both attribute editors take from their caller (frmInfoEdit and
// frmInfoEditPic); the caller then sets any further members and calls LoadForm.
template <class Editor>
void Prepare(Editor* editor, std::shared_ptr<mo::Recordset> rs, int index, const QString& field,
             const QString& value, QWidget* owner, const MapWindowLink& project) {
  editor->mRs = std::move(rs);
  editor->RsIndex = index;
  editor->FieldName = field;
  editor->FieldValue = value;
  editor->OwnerForm = owner;
  editor->ProjectLayers = project;
}
// Shows `editor` as the attribute editors are shown: modeless over `owner`
// (kept as its owner window), or modal when there is none.
void ShowOver(QDialog* editor, QWidget* owner);
}  // namespace FieldEditing
