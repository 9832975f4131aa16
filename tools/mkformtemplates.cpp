// mkformtemplates: writes our Word templates of the forms of one patch
// (小班调查卡.docx, 林权登记申请表.docx, 林权勘查登记表.docx) into
// <program folder>/Model/Table, so that the templates and their writers
// never disagree.
//
//   mkformtemplates <program folder>

#include <cstdio>

#include <QCoreApplication>

#include "documents/word/PatchFormTemplates.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: mkformtemplates <program folder>\n");
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/Model/Table");
  const office::Status s = PatchFormTemplates::WriteAll(folder);
  if (!s) {
    std::fprintf(stderr, "mkformtemplates: %s\n", s.text.toLocal8Bit().constData());
    return 1;
  }
  return 0;
}
