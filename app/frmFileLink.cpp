/*
 * Drops the link of the fpd file type through a window that stays hidden and deletes itself once
 * the event loop runs.
 */
#include "app/frmFileLink.h"

#include <QStyle>

#include "app/VBFileLink.h"

frmFileLink::frmFileLink(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("frmFileLink"));
  setWindowTitle(QStringLiteral("文件关联"));
  setWindowIcon(style()->standardIcon(QStyle::SP_FileLinkIcon));
}

void frmFileLink::Load() { (new frmFileLink)->Form_Load(); }

void frmFileLink::Form_Load() {
  hide();
  VBFileLink().DisLink(QStringLiteral("fpd"));
  deleteLater();
}
