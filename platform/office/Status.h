#pragma once
// The result of a document operation: success, or a failure with a number and
// a text for the caller to show. No exception leaves the office layer.

#include <QString>

namespace office {

// Failure numbers of the layer.
enum ErrorNumber : int {
  ErrNone = 0,
  ErrFile = 1,        // a file could not be read or written
  ErrFormat = 2,      // the file is not a document of the expected kind
  ErrNoDocument = 3,  // no document or workbook is open
  ErrNotFound = 4,    // a table, row, cell, sheet or place that does not exist
  ErrArgument = 5,    // a value out of range (column 0, an empty sheet name, ...)
};

struct Status {
  int number = ErrNone;
  QString text;

  bool ok() const { return number == ErrNone; }
  explicit operator bool() const { return ok(); }

  static Status Ok() { return {}; }
  static Status Fail(int number, const QString& text) { return {number, text}; }
};

}  // namespace office
