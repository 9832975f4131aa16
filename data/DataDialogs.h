#pragma once
// The two dialogs of the data-access classes, each shown through one
// replaceable hook so that tests can answer them:
// - the connection dialog, in place of the platform's data-link dialog: it
//   edits a connection string (a database file with its password, a SQL
//   Server login, or a folder of dBase tables);
// - the open-file dialog of AddImage.

#include <QDialog>
#include <QString>
#include <functional>

class QComboBox;
class QLineEdit;
class QStackedWidget;

// Edits `connectionString` in place; false when the user cancelled.
using DataLinkPrompt = std::function<bool(QString& connectionString)>;
// The chosen file for a dialog title and a VB filter ("name|patterns|…");
// "" when cancelled.
using OpenFilePrompt = std::function<QString(const QString& title, const QString& filter)>;

// Installs a hook; an empty one restores the dialog. Returns the hook that
// was installed before.
DataLinkPrompt SetDataLinkPrompt(DataLinkPrompt prompt);
OpenFilePrompt SetOpenFilePrompt(OpenFilePrompt prompt);

bool PromptDataLink(QString& connectionString);
QString PromptOpenFile(const QString& title, const QString& filter);

// "name|patterns|name|patterns" as a Qt file-dialog filter.
QString QtFileFilter(const QString& vbFilter);

// Our connection dialog: the kind of database, then its file, server login or
// folder. Passwords are typed masked.
class DataLinkDialog : public QDialog {
  Q_OBJECT
 public:
  explicit DataLinkDialog(const QString& connectionString, QWidget* parent = nullptr);
  QString ConnectionString() const;

 private:
  QComboBox* mKind = nullptr;
  QStackedWidget* mPages = nullptr;
  QLineEdit* mFile = nullptr;
  QLineEdit* mFilePassword = nullptr;
  QLineEdit* mServer = nullptr;
  QLineEdit* mUser = nullptr;
  QLineEdit* mServerPassword = nullptr;
  QLineEdit* mCatalog = nullptr;
  QLineEdit* mFolder = nullptr;
};
