#pragma once
// 导出林权登记申请表, 导出小班调查卡 and 导出林权勘查登记表: the Word forms of
// every patch of one village written into a chosen folder, one document
// "<prefix><holder>-<patch number>.docx" per row of the form's view, each by
// the form's writer (PatchForms.h) on the window's own hidden maps. A form
// that cannot be written is noted in the log and the export goes on; the
// status line counts the forms written and failed at the end, and the log
// is shown when any failed.

#include <QString>
#include <functional>
#include <memory>

#include "documents/registers/VillageExportWindow.h"
#include "documents/word/PatchForms.h"

class frmExportPatchForm : public VillageExportWindow {
  Q_OBJECT
 public:
  enum class Form { Application, SurveyCard, SurveyRegistration };

  // The open project's polygon and line patch layers (none without a
  // project); set by the main window.
  struct ProjectLayers {
    PatchForms::LayerRef polygon, line;
  };
  static std::function<ProjectLayers()>& Layers();

  void Command1_Click() override;

  Form Kind() const { return mForm; }
  PatchForms& Writer() { return *mWriter; }
  // The file name prefix of the window's documents.
  static QString Prefix(Form form);

 protected:
  frmExportPatchForm(Form form, QWidget* parent);

 private:
  PatchForms::Result Write(const QString& id, const QString& path);
  Form mForm;
  std::unique_ptr<PatchForms> mWriter;
};

// Each shown as the one instance of its window, modeless, owned by `owner`;
// loaded afresh after it was closed.
class frmExportSQ : public frmExportPatchForm {
  Q_OBJECT
 public:
  explicit frmExportSQ(QWidget* parent = nullptr);
  static frmExportSQ* ShowWindow(QWidget* owner);
};

class frmExportDC : public frmExportPatchForm {
  Q_OBJECT
 public:
  explicit frmExportDC(QWidget* parent = nullptr);
  static frmExportDC* ShowWindow(QWidget* owner);
};

class frmExportKC : public frmExportPatchForm {
  Q_OBJECT
 public:
  explicit frmExportKC(QWidget* parent = nullptr);
  static frmExportKC* ShowWindow(QWidget* owner);
};
