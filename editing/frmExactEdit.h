#pragma once
// The precise editor "精确编辑": the companion window of the editing engine.
// It edits one feature of the engine's edit layer as a list of coordinates
// and saves it into the layer and, for patches, into the register.
//
// One instance, created on first use; MoEdit::IniClass hands it the map, the
// engine and the owner window (Bind), and the engine's events show and hide
// it.

#include <QPointer>
#include <QWidget>

#include "editing/MoEdit.h"
#include "platform/mo/Map.h"

class frmExactEdit : public QWidget {
  Q_OBJECT
 public:
  static frmExactEdit& Instance();

  // The map, the engine and the owner window of the next editing.
  void Bind(mo::Map* map, MoEdit* engine, QWidget* owner);

  QPointer<mo::Map> Map1;
  QPointer<MoEdit> MoEdit1;
  QPointer<QWidget> m_OwnerForm;

 private:
  explicit frmExactEdit(QWidget* parent = nullptr);
};
