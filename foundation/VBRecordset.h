#pragma once
// Copies the current row of a recordset into an in-memory recordset of one
// row with the same fields.

#include "platform/ado/Recordset.h"

class VBRecordset {
 public:
  // Drops the copy held, then copies the current row of `rs`; the copy stays
  // Nothing when `rs` is Nothing or stands at its end.
  void CopyValue(const ado::Recordset& rs);
  // Does nothing.
  void PasteValue(const ado::Recordset& rs);

  // The copy made by the last CopyValue (Nothing when none).
  const ado::Recordset& Copy() const { return mCopy; }

 private:
  ado::Recordset mCopy;
};
