#pragma once
// The about box: product name and system version, the registering county of
// the installation, a notice, and a button that shows this machine's facts
// (in place of the Windows system-information program).

#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>

class QLabel;
class QPushButton;

class frmAbout : public QDialog {
  Q_OBJECT
 public:
  explicit frmAbout(QWidget* parent = nullptr);

  // Shows the window of this machine's facts (modeless, owned by the box).
  void StartSysInfo();
  // Reads one registry value of the installation's store into `KeyVal`:
  // kind 1 as its text, kind 4 as the unsigned decimal number; other kinds
  // leave `KeyVal` as it is. False (and `KeyVal` "") when the key or value
  // cannot be read.
  bool GetKeyValue(quint32 KeyRoot, const QString& KeyName, const QString& SubKeyRef,
                   QString& KeyVal) const;

  // The facts the system-information window lists: (caption, value).
  static QList<QPair<QString, QString>> SystemFacts();

  QLabel* lblTitle = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* lblDisclaimer = nullptr;
  QPushButton* cmdOK = nullptr;
  QPushButton* cmdSysInfo = nullptr;
  // The facts window last shown by StartSysInfo.
  QDialog* SysInfoWindow() const { return mSysInfo; }

 private:
  // The texts that depend on the data layer, set as the box loads.
  void Form_Load();

  QLabel* Image1 = nullptr;
  QDialog* mSysInfo = nullptr;
};
