#pragma once
// The hidden control host: a window that is never shown and holds the
// controls that classes without a window of their own need — the common
// dialog, a timer, and two large picture boxes used as off-screen canvases
// (white, persistent drawing, 20000 × 20000 twips).
//
// Every user makes its own frmControl (a local or a member object), so a
// setting made for one use (the multi-select flags, the font flags) never
// reaches the next: VBDialog makes a fresh one for each dialog.

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "platform/ctl/CommonDialog.h"
#include "platform/ctl/PictureBox.h"

class frmControl : public QWidget {
  Q_OBJECT
 public:
  explicit frmControl(QWidget* parent = nullptr);

  // Raising an error on cancel is on: its Show… return false on a cancel.
  ctl::CommonDialog* CommonDialog1;
  // 700 ms, not started.
  QTimer* Timer1;
  ctl::PictureBox* Picture1;
  ctl::PictureBox* Picture2;
  // The window that uses this host (the GPS receiver sets its owner here).
  QPointer<QWidget> OwnerForm;
};
