/*
 * Rebuilds one row in a separate recordset, field definitions first and values second.
 */
#include "foundation/VBRecordset.h"

void VBRecordset::CopyValue(const ado::Recordset& rs) {
  mCopy = ado::Recordset();
  if (rs.IsNothing() || rs.Eof() || rs.Bof()) return;
  ado::Recordset copy = ado::Recordset::New();
  for (int i = 0; i < rs.FieldCount(); ++i) {
    const ado::Field f = rs.Fields(i);
    copy.AppendField(f.Name(), f.Type(), f.DefinedSize(), f.Attributes());
  }
  // Fields can be appended only while the recordset is closed, and values need the record that
  // AddNew creates.
  copy.Open();
  copy.AddNew();
  for (int i = 0; i < rs.FieldCount(); ++i) {
    const ado::Field f = rs.Fields(i);
    copy.Fields(f.Name()).SetValue(f.Value());
  }
  copy.Update();
  mCopy = copy;
}

void VBRecordset::PasteValue(const ado::Recordset&) {}
