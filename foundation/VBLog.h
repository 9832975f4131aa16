#pragma once
// A report log: lines collected in memory during a long operation and shown
// at its end as a text file opened with the desktop's handler. Each caller
// keeps its own object.

#include <QString>
#include <QStringList>

class VBLog {
 public:
  // Appends a line.
  void AddLog(const QString& line);
  // Empties the list.
  void NewLog();
  // With at least one line: writes all lines (GBK, CR LF) to a new file
  // Temp.log in the documents folder of the program folder (Temp(1).log …
  // when taken; UserDocuments.h) and opens it. The list is kept. Returns the
  // file written; "" when the list is empty or the file could not be
  // written.
  QString OpenLog();

  const QStringList& Lines() const { return mLines; }
  // Index of the last line, -1 when empty.
  qsizetype Count() const { return mLines.size() - 1; }

 private:
  QStringList mLines;
};
