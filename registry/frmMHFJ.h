#pragma once
// The attachments of one household (table 附件): scanned documents and
// photographs kept in the project database. Lists them, shows the picture of
// the selected one, adds pictures from files, renames or retypes one,
// deletes one and writes a picture back out to a file. Pictures are stored
// as the bytes of the file they came from (PNG, JPEG, BMP or GIF alike) and
// written out unchanged. Only a clerk (经办人) may change attachments; for
// any other role the window only shows them.

#include <QByteArray>
#include <QString>
#include <QWidget>

#include "platform/ctl/ListView.h"

class UnsavedEdits;

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frmMHFJ : public QWidget {
  Q_OBJECT
 public:
  explicit frmMHFJ(QWidget* parent = nullptr);

  // Shows the one window of the run for the household `householdId`, owned
  // by `owner`: the household's attachments are listed afresh and nothing
  // of the household shown before is kept.
  static void ShowFor(QWidget* owner, const QString& householdId);
  // The window of the run; nullptr before the first ShowFor.
  static frmMHFJ* Instance();

  QString SelectID;  // the household's 编号

  // The controls, for the main window's tests and for driving the window.
  ctl::ListView* ListView1 = nullptr;
  QLabel* Image1 = nullptr;
  QLabel* lblStatus = nullptr;
  QComboBox* cboType = nullptr;
  QLineEdit* txtName = nullptr;
  QPushButton* cmdSave = nullptr;
  QPushButton* cmdDelete = nullptr;
  QPushButton* cmdBrowse = nullptr;
  QPushButton* cmdSaveAs = nullptr;
  QPushButton* cmdReturn = nullptr;

  // The attachment the buttons act on ("" when a save adds a new one) and
  // the extension stored with it.
  QString CurrentID() const { return mCurrentID; }
  QString CurrentExpand() const { return mCurrentExpand; }

  // Lists the household's attachments by 类型 and enables the buttons by role.
  void LoadList();
  void SelectItem(const ctl::ListItem& item);
  void Browse();
  void Save();
  void Delete();
  void SaveAs();

 private:
  // True for the role that may change attachments.
  static bool CanEdit();
  void ShowPicture(const QByteArray& bytes);
  void ClearPicture();
  bool StorePicture();
  void SetStatus(const QString& text);

  QString mCurrentID;
  QString mCurrentExpand;
  QByteArray mPicture;  // the bytes of the shown picture, as stored
  UnsavedEdits* Edits = nullptr;
};
