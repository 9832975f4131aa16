// mkcontracttemplates: writes the four contract templates (家庭承包合同.docx,
// 家庭承包合同_.docx, 其它承包合同.docx, 其它承包合同_.docx) into a folder,
// the runtime Model/Table at build time.
//
//   mkcontracttemplates <folder>

#include <cstdio>

#include <QCoreApplication>

#include "documents/word/ContractTemplates.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: mkcontracttemplates <folder>\n");
    return 2;
  }
  const office::Status s = ContractTemplates::WriteAll(QString::fromLocal8Bit(argv[1]));
  if (!s) {
    std::fprintf(stderr, "mkcontracttemplates: %s\n", s.text.toLocal8Bit().constData());
    return 1;
  }
  return 0;
}
