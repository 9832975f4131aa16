// mkarchivetemplates: writes the Word templates of the property archives
// (归档文件目录.docx, 产权档案.docx) into a folder, replacing earlier ones.
//
//   mkarchivetemplates <folder>

#include <cstdio>

#include <QCoreApplication>
#include <QString>

#include "documents/registers/ArchiveTemplates.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() != 2) {
    std::fprintf(stderr, "usage: mkarchivetemplates <folder>\n");
    return 2;
  }
  const office::Status s = ArchiveTemplates::Write(args[1]);
  if (!s) {
    std::fprintf(stderr, "mkarchivetemplates: %s\n", s.text.toLocal8Bit().constData());
    return 1;
  }
  return 0;
}
