#include "editing/frmExactEdit.h"

#include "editing/MoEdit.h"
#include "platform/mo/Map.h"

frmExactEdit& frmExactEdit::Instance() {
  static QPointer<frmExactEdit> instance;
  if (!instance) instance = new frmExactEdit();
  return *instance;
}

frmExactEdit::frmExactEdit(QWidget* parent) : QWidget(parent) {}

void frmExactEdit::Bind(mo::Map* map, MoEdit* engine, QWidget* owner) {
  Map1 = map;
  MoEdit1 = engine;
  m_OwnerForm = owner;
}
