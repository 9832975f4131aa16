// Writes the public-welfare forest workbook template at the path given.
#include <QCoreApplication>
#include <cstdio>

#include "documents/registers/PublicWelfare.h"

// Passes its one argument to PublicWelfare and exits with 0 on success, 1 when writing fails or 2
// on a wrong argument count.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: mkwelfaretemplate <path of 公益林明细表.xlsx>\n");
    return 2;
  }
  // argv holds locally encoded bytes; another decoding could garble a Chinese file name.
  const office::Status s = PublicWelfare::WriteTemplate(QString::fromLocal8Bit(argv[1]));
  if (!s) {
    std::fprintf(stderr, "mkwelfaretemplate: %s\n", s.text.toLocal8Bit().constData());
    return 1;
  }
  return 0;
}
