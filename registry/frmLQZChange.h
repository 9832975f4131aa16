#pragma once
// Moving one patch to another certificate of its household ("转移小班"). The
// list shows the household's certificates; a target must be in the state
// "申请", must not be the patch's own certificate and must hold fewer than
// six patches (the size limit of the regroup). The move relinks the patch in
// 林户图斑 and deletes the 林权证 row of the former certificate when it is
// left without patches (asking first when it is issued), all in one
// transaction: a failed statement leaves every row as it was and the window
// says so. Only the clerk (经办人) moves; any other role may look at the list.
//
// The window reloads its list every time it becomes the active window.

#include <QPointer>
#include <QString>

#include "registry/RegisterListWindow.h"

class QLabel;
class QPushButton;
class UnsavedEdits;

class frmLQZChange : public RegisterListWindow {
  Q_OBJECT
 public:
  explicit frmLQZChange(QWidget* parent = nullptr);

  // Shows the one window of the run for the patch `patchId`, owned by `owner`.
  static frmLQZChange* ShowFor(QWidget* owner, const QString& patchId);
  // The window of the run; nullptr before the first ShowFor.
  static frmLQZChange* Instance();

  QString SelectID;  // 图斑编号 of the patch to move

  // Why the patch may not move into the certificate `certificateId` whose
  // state is `state`: the status-line text, or "" when it may (the
  // certificate holds fewer than six patches). `failed` is set when a read
  // failed (its error box shown).
  static QString RefusalOfTarget(const QString& patchId, const QString& certificateId, const QString& state,
                                 bool* failed = nullptr);
  // Moves the patch into the certificate, checking the target again inside
  // the transaction; the former certificate's row goes when no link names it
  // any more. "" on success, else the status-line text of the refusal or
  // failure; nothing is changed then.
  static QString MovePatch(const QString& patchId, const QString& certificateId);

  // The controls, for driving the window (and ListView1).
  QLabel* Label1 = nullptr;         // status line
  QPushButton* Command1 = nullptr;  // 转移
  QPushButton* Command2 = nullptr;  // 返回
  // A target ticked and not moved into asks before the window is left.
  UnsavedEdits* Edits = nullptr;

  // The certificate the patch was on when the list was read ("" when none).
  QString CurrentCertificate() const { return mCurrentCertificate; }

  // A click or a check-box change on a row: checked when it is a valid
  // target, otherwise left unchecked with the reason on the status line.
  void ChooseTarget(const ctl::ListItem& item);
  // Moves the patch into the checked row's certificate and closes.
  void Command1_Click();

 private:
  void SetStatus(const QString& text);
  // Lists the household's certificates.
  void Reload() override;

  QString mCurrentCertificate;
};
