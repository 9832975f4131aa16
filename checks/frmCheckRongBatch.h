#pragma once
// The batch-setting windows of patch attributes (数据 > 设置属性): eight
// windows of one design, each setting one attribute of 图斑 (two for the
// forest type) in every checked patch. The list holds every patch with its
// place, the patches of no known village first; a double click locates the
// patch on the main map. "修改" writes the editor's value into the checked
// patches in one run of the register; the cells follow only when it was kept.
//
// The windows differ only in their configuration (Config): caption, list
// columns, editors and size.

#include <QPointer>
#include <QStringList>
#include <QVector>

#include "checks/CheckListWindow.h"
#include "registry/MapWindowLink.h"

class PatchHighlight;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace ctl {
class DTPicker;
class ListItem;
class ListView;
}  // namespace ctl
namespace mo {
class Map;
}

class frmCheckRongBatch : public CheckListWindow {
  Q_OBJECT
 public:
  // One editor: the 图斑 column it sets (its tag) and how its list is filled.
  struct Editor {
    enum Kind { Text, Combo, DropDown, Date };
    enum Fill { None, Existing, Dictionary, DictionaryAndExisting };
    Kind kind = Text;
    QString tag;
    QString caption;  // the blue label before it; empty for none
    Fill fill = None;
  };
  struct Config {
    QString name;     // frmCheckRong2 …
    QString caption;  // 批量设置=>…
    QStringList columns;
    QVector<Editor> editors;
    int width = 10665, height = 7665;  // client area, twips
    bool loadLabel = false;            // the load shows its state in Label2 (no progress window)
  };

  // The configuration of the window `name` (frmCheckRong2, 3, 4, 5, 6, 8, 11,
  // 12); an empty name for any other.
  static Config ConfigOf(const QString& name);
  static QStringList Names();

  explicit frmCheckRongBatch(const Config& config, QWidget* parent = nullptr);
  ~frmCheckRongBatch() override;

  // Shows the one window `name` of the run on the main map, owned by `owner`.
  static frmCheckRongBatch* ShowFor(const QString& name, QWidget* owner, mo::Map* map,
                                    const MapWindowLink& main);
  static frmCheckRongBatch* Instance(const QString& name);

  const Config& config() const { return mConfig; }

  // The editors, in the order of the configuration; each is a QLineEdit, a
  // QComboBox or a ctl::DTPicker.
  QVector<QWidget*> Editors;
  PatchHighlight* Highlight = nullptr;

  void loadInfo() override;
  void Command4_Click() override;
  void ListView1_ItemClick(const ctl::ListItem& item);
  void ListView1_DblClick();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void Form_Load();
  QString EditorText(int i) const;

  Config mConfig;
  MapWindowLink mMain;
};
