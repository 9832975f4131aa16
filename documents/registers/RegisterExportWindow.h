#pragma once
// The frame of the windows that write the register's tables into one
// workbook: the township list (and the village list of the chosen township),
// the target workbook chosen by "...", the progress bars, the option pair,
// "导出(&O)", "返回(&C)" and the red status line. An export makes a fresh
// workbook, one sheet per item of its plan (each added in front of the one
// before, named after its village or township as far as Excel takes the name),
// and saves it as .xlsx; the file is written only when every sheet was. The
// status line says "提示:导出完毕！" only then; after a failure (its reason
// shown) it says "提示:导出失败！" and no file is written.
//
// A window of this kind is shown as the one instance of its type, modeless,
// owned by the main window; each opening starts afresh.

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QShowEvent;
class VBExcelOper;
namespace ctl {
class ProgressBar;
}

class RegisterExportWindow : public QDialog {
  Q_OBJECT
 public:
  // Which lists the window has.
  enum class Lists {
    TownshipAndVillage,  // a township is required, a village optional
    Township,            // a township optional (none: every township)
    None,
  };
  struct Setup {
    QString objectName, caption, option1, fileName;  // fileName: the proposed name of the workbook
    Lists lists = Lists::TownshipAndVillage;
    int heightTwips = 3135;
  };

  RegisterExportWindow(const Setup& setup, QWidget* parent);
  ~RegisterExportWindow() override;

  // The one window of type W (made on first use, owned by `owner`), shown
  // modeless and brought forward.
  template <class W>
  static W* ShowWindow(QWidget* owner) {
    static QPointer<W> window;
    if (!window) window = new W(owner);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
  }

  QGroupBox* Frame2 = nullptr;
  QComboBox* Combo1 = nullptr;  // townships (nullptr without lists)
  QComboBox* Combo2 = nullptr;  // villages of the chosen township (nullptr unless both lists)
  QLineEdit* Text1 = nullptr;   // the target workbook, filled by Command3 alone
  QPushButton* Command3 = nullptr;  // ...
  ctl::ProgressBar* ProgressBar1 = nullptr;  // sheets done (the rows, with one bar)
  ctl::ProgressBar* ProgressBar2 = nullptr;  // rows of the current sheet (nullptr with one bar)
  QRadioButton* Option1 = nullptr;
  QRadioButton* Option2 = nullptr;  // 全部导出
  QPushButton* Command1 = nullptr;  // 导出(&O)
  QPushButton* Command2 = nullptr;  // 返回(&C)
  QLabel* Label2 = nullptr;         // status line

  void Combo1_Click();
  void Command3_Click();
  void Command1_Click();

 protected:
  // Called with (0, max) once a sheet's rows are read, then with the value.
  using Progress = std::function<void(int value, int max)>;
  // One sheet of an export: the name it is meant to have and its writer
  // (false: not written, the reason already shown).
  struct SheetJob {
    QString name;
    std::function<bool(VBExcelOper& excel, const QString& sheet, const Progress& progress)> write;
  };

  // The townships of the list; the villages of one (both lists only).
  virtual bool ListTownships(QStringList* out) = 0;
  virtual bool ListVillages(const QString& township, QStringList* out);
  // The sheets of the export with the choices made; false when they could
  // not be read.
  virtual bool Plan(QList<SheetJob>* out) = 0;

  QString Township() const;  // the chosen township, empty when none
  QString Village() const;   // the chosen village, empty when none
  bool OnlyOption() const;   // Option1 chosen

  void showEvent(QShowEvent* event) override;

 private:
  void Load();
  void Status(const QString& text);
  void Step(ctl::ProgressBar* bar, int value, int max = -1);
  void Failed(const QString& reason = QString());

  const Setup mSetup;
};
