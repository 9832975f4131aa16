// Writes the empty archive workbook template at the path given.
#include <QCoreApplication>
#include <cstdio>

#include "import/ArchiveWorkbook.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: mkdatatemplate <path of 数据模板.xlsx>\n");
    return 2;
  }
  const QString error = ArchiveWorkbook::WriteTemplate(QString::fromLocal8Bit(argv[1]));
  if (!error.isEmpty()) {
    std::fprintf(stderr, "mkdatatemplate: %s\n", error.toLocal8Bit().constData());
    return 1;
  }
  return 0;
}
