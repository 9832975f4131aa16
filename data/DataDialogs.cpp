/*
 * Asks the user for a database connection string or for a file to open. Each prompt function first
 * looks for an installed hook and shows the real dialog only when there is none. The connection
 * dialog parses the incoming string into the fields of one of three pages, and after acceptance a
 * new string is assembled from the page then selected. The combo box index ties the parts
 * together: it selects the visible page, the fields seeded and the format written.
 */
#include "data/DataDialogs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStringList>
#include <QVBoxLayout>

#include "platform/ctl/CommonDialog.h"

namespace {

// A function-local static is constructed on first use, so a hook can be installed even during
// static initialisation. The reference lets the setter replace the stored hook in place.
DataLinkPrompt& DataLinkHook() {
  static DataLinkPrompt hook;
  return hook;
}

OpenFilePrompt& OpenFileHook() {
  static OpenFilePrompt hook;
  return hook;
}

// Key=value pairs of a connection string; keys compared ignoring case.
QString Part(const QString& cs, const QString& key) {
  for (const QString& piece : cs.split(QLatin1Char(';'))) {
    // Only the first equals sign separates key from value, so "Password=a=b" yields "a=b". The key
    // is trimmed before comparison, the value is not.
    const qsizetype eq = piece.indexOf(QLatin1Char('='));
    // Skips pieces without an equals sign, such as the empty one after a trailing semicolon.
    if (eq < 0) continue;
    if (piece.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0) return piece.mid(eq + 1);
  }
  return QString();
}

// These values are both combo indexes and page indexes, so the combo items and the stacked pages
// must be added in this same order.
enum Kind { kJet = 0, kSqlServer = 1, kFoxpro = 2 };

}  // namespace

DataLinkPrompt SetDataLinkPrompt(DataLinkPrompt prompt) {
  // A moved-from std::function holds an unspecified value, so the new hook has to be assigned
  // before anything tests the slot again.
  DataLinkPrompt before = std::move(DataLinkHook());
  DataLinkHook() = std::move(prompt);
  return before;
}

OpenFilePrompt SetOpenFilePrompt(OpenFilePrompt prompt) {
  OpenFilePrompt before = std::move(OpenFileHook());
  OpenFileHook() = std::move(prompt);
  return before;
}

bool PromptDataLink(QString& connectionString) {
  if (DataLinkHook()) return DataLinkHook()(connectionString);
  DataLinkDialog dialog(connectionString);
  if (dialog.exec() != QDialog::Accepted) return false;
  // Written only after acceptance, so cancelling leaves the caller's string as it was.
  connectionString = dialog.ConnectionString();
  return true;
}

QString PromptOpenFile(const QString& title, const QString& filter) {
  if (OpenFileHook()) return OpenFileHook()(title, filter);
  ctl::StartFolderRule& folders = ctl::CurrentStartFolderRule();
  const QString file =
      QFileDialog::getOpenFileName(nullptr, title, folders.StartFolder(), QtFileFilter(filter));
  // A cancelled dialog returns an empty name and must not change the remembered start folder.
  if (!file.isEmpty()) folders.Used(QFileInfo(file).absolutePath());
  return file;
}

QString QtFileFilter(const QString& vbFilter) {
  const QStringList parts = vbFilter.split(QLatin1Char('|'));
  QStringList filters;
  // Takes the parts in pairs and drops a last name that has no patterns.
  // "Pictures|*.bmp;*.jpg|All|*.*" becomes "Pictures (*.bmp *.jpg);;All (*.*)".
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    filters << parts[i] + QStringLiteral(" (") + patterns + QLatin1Char(')');
  }
  return filters.join(QStringLiteral(";;"));
}

DataLinkDialog::DataLinkDialog(const QString& cs, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("数据连接"));
  auto* layout = new QVBoxLayout(this);
  auto* kindForm = new QFormLayout;
  mKind = new QComboBox(this);
  mKind->addItems({QStringLiteral("数据库文件"), QStringLiteral("SQL Server"),
                   QStringLiteral("dBase 表文件夹")});
  kindForm->addRow(QStringLiteral("数据库类型:"), mKind);
  layout->addLayout(kindForm);

  mPages = new QStackedWidget(this);
  // A database file and its password.
  auto* filePage = new QWidget;
  auto* fileForm = new QFormLayout(filePage);
  auto* fileRow = new QHBoxLayout;
  // The fields are created without a parent; adding their layouts to the page gives them one, and
  // the dialog then deletes them with the page.
  mFile = new QLineEdit;
  auto* browseFile = new QPushButton(QStringLiteral("浏览..."));
  fileRow->addWidget(mFile);
  fileRow->addWidget(browseFile);
  fileForm->addRow(QStringLiteral("文件:"), fileRow);
  mFilePassword = new QLineEdit;
  mFilePassword->setEchoMode(QLineEdit::Password);
  fileForm->addRow(QStringLiteral("密码:"), mFilePassword);
  mPages->addWidget(filePage);
  // A server login.
  auto* serverPage = new QWidget;
  auto* serverForm = new QFormLayout(serverPage);
  mServer = new QLineEdit;
  mUser = new QLineEdit;
  mServerPassword = new QLineEdit;
  mServerPassword->setEchoMode(QLineEdit::Password);
  mCatalog = new QLineEdit;
  serverForm->addRow(QStringLiteral("服务器:"), mServer);
  serverForm->addRow(QStringLiteral("用户名:"), mUser);
  serverForm->addRow(QStringLiteral("密码:"), mServerPassword);
  serverForm->addRow(QStringLiteral("数据库:"), mCatalog);
  mPages->addWidget(serverPage);
  // A folder of dBase tables.
  auto* folderPage = new QWidget;
  auto* folderForm = new QFormLayout(folderPage);
  auto* folderRow = new QHBoxLayout;
  mFolder = new QLineEdit;
  auto* browseFolder = new QPushButton(QStringLiteral("浏览..."));
  folderRow->addWidget(mFolder);
  folderRow->addWidget(browseFolder);
  folderForm->addRow(QStringLiteral("文件夹:"), folderRow);
  mPages->addWidget(folderPage);
  layout->addWidget(mPages);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(mKind, &QComboBox::currentIndexChanged, mPages, &QStackedWidget::setCurrentIndex);
  connect(browseFile, &QPushButton::clicked, this, [this] {
    // The text already in the field serves as the starting location, and cancelling keeps it.
    const QString f = QFileDialog::getOpenFileName(this, QStringLiteral("选择数据库文件"), mFile->text());
    if (!f.isEmpty()) mFile->setText(f);
  });
  connect(browseFolder, &QPushButton::clicked, this, [this] {
    const QString f = QFileDialog::getExistingDirectory(this, QStringLiteral("选择文件夹"), mFolder->text());
    if (!f.isEmpty()) mFolder->setText(f);
  });

  // Seed the fields from the string given.
  const QString provider = Part(cs, QStringLiteral("Provider"));
  // Matching by prefix accepts the versioned name "SQLOLEDB.1", which ConnectionString writes, as
  // well as the bare one.
  if (provider.startsWith(QStringLiteral("SQLOLEDB"), Qt::CaseInsensitive)) {
    mKind->setCurrentIndex(kSqlServer);
    mServer->setText(Part(cs, QStringLiteral("Data Source")));
    mUser->setText(Part(cs, QStringLiteral("User ID")));
    mServerPassword->setText(Part(cs, QStringLiteral("Password")));
    mCatalog->setText(Part(cs, QStringLiteral("Initial Catalog")));
  } else if (!Part(cs, QStringLiteral("SourceDB")).isEmpty()) {
    // This kind is recognised by a non-empty SourceDB, not by its provider name.
    mKind->setCurrentIndex(kFoxpro);
    mFolder->setText(Part(cs, QStringLiteral("SourceDB")));
  } else {
    // Everything else lands here, an empty string included, which opens the file page with blank
    // fields.
    mKind->setCurrentIndex(kJet);
    mFile->setText(Part(cs, QStringLiteral("Data Source")));
    const QString pw = Part(cs, QStringLiteral("Jet OLEDB:Database password"));
    // ConnectionString writes the word Null for a blank password; turning it back keeps that word
    // from showing up as a masked password.
    mFilePassword->setText(pw == QStringLiteral("Null") ? QString() : pw);
  }
  // Choosing the index that is already current emits no change signal, so the page is also set
  // directly.
  mPages->setCurrentIndex(mKind->currentIndex());
}

// Reads only the fields of the selected kind; text left on the other pages is ignored. The string
// is built from scratch, so settings in the original string that have no field here are not
// carried over.
QString DataLinkDialog::ConnectionString() const {
  switch (mKind->currentIndex()) {
    case kSqlServer: {
      QString cs = QStringLiteral("Provider=SQLOLEDB.1;Password=") + mServerPassword->text() +
                   QStringLiteral(";Persist Security Info=True;User ID=") + mUser->text();
      // A blank catalog is left out altogether, which leaves the choice to the login's default
      // database on the server.
      if (!mCatalog->text().isEmpty())
        cs += QStringLiteral(";Initial Catalog=") + mCatalog->text();
      return cs + QStringLiteral(";Data Source=") + mServer->text();
    }
    case kFoxpro:
      return QStringLiteral("Provider=MSDASQL.1;Driver=Microsoft Visual Foxpro Driver;SourceDB=") +
             mFolder->text() + QStringLiteral(";SourceType=DBF");
    default: {
      const QString pw = mFilePassword->text();
      return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + mFile->text() +
             QStringLiteral(";Persist Security Info=False;Jet OLEDB:Database password=") +
             (pw.isEmpty() ? QStringLiteral("Null") : pw);
    }
  }
}
