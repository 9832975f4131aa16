#pragma once
// "林权证打印预览": a certificate previewed as the six pages of the
// pre-printed booklet and printed onto it page by page. The window keeps one
// row per booklet page in 林权证本 ("未打印", "已打印", "不打印", "作废"),
// binds the booklet to the ten-character print serial number, and makes the
// certificate "正常" when the last page to print is confirmed.
//
// The six page boxes (19320 × 13500 twips each) carry the page's labels and
// pictures at twips positions over a picture of the printed page; printing
// leaves that picture out, so only the values go onto the paper.

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>
#include <memory>
#include <vector>

#include "registry/MapWindowLink.h"

class QLabel;
class QLineEdit;
class QPushButton;
class MoAddFeatures;
namespace ctl {
class PictureBox;
}
namespace mo {
class Map;
}

class frmPrintLQZ : public QWidget {
  Q_OBJECT
 public:
  // The page box size in twips.
  static constexpr double kPageWidth = 19320;
  static constexpr double kPageHeight = 13500;

  // The one print window, made on first use, showing certificate `id`
  // (a window open on another certificate is loaded again for this one).
  static frmPrintLQZ* ShowFor(QWidget* owner, const QString& id, const MapWindowLink& link);
  static frmPrintLQZ* Existing();
  ~frmPrintLQZ() override;

  QString SelectID;

  // ---- controls ----
  std::array<ctl::PictureBox*, 6> Picture1{};  // the page boxes, never shown
  ctl::PictureBox* Picture2 = nullptr;          // the preview
  std::array<mo::Map*, 6> Map{};                // Map1 … Map6: the patch maps of page 6
  std::array<QLabel*, 6> Image1{};              // their pictures on page 6
  QPushButton* Command4 = nullptr;  // 首  页
  QPushButton* Command1 = nullptr;  // 上一页
  QPushButton* Command3 = nullptr;  // 下一页
  QPushButton* Command5 = nullptr;  // 尾  页
  QLabel* Label26 = nullptr;        // 第n页(共6页)
  QLabel* Label25 = nullptr;        // 印刷编号：
  QLineEdit* Text1 = nullptr;       // the print serial number
  QPushButton* Command2 = nullptr;  // 打印
  QPushButton* Command8 = nullptr;  // 重新打印
  QPushButton* Command6 = nullptr;  // 作废/换证
  QPushButton* Command7 = nullptr;  // 返回
  // Page 1's number and date labels (Label1 … Label12 at [0] … [11]).
  std::array<QLabel*, 12> HeaderLabels{};
  // The patch blocks Label13 … Label18, 27 labels each; [i] is patch i + 1.
  std::array<std::array<QLabel*, 27>, 6> PatchLabels{};
  // The change-registration labels Label19 … Label24, never filled.
  std::vector<QLabel*> ChangeLabels;

  // ---- state ----
  int CurrentPage = 1;
  int PatchCount = 0;
  QDateTime IssueDate;
  std::array<double, 6> PatchArea{};
  std::array<QString, 6> PatchForestType{};

  // ---- the buttons ----
  void Command1_Click();  // 上一页
  void Command3_Click();  // 下一页
  void Command4_Click();  // 首  页
  void Command5_Click();  // 尾  页
  void Command2_Click();  // 打印
  void Command8_Click();  // 重新打印
  void Command6_Click();  // 作废/换证
  void Command7_Click();  // 返回

  // ---- the page contents ----
  void FillCertificateHeader();
  void FillPatchBlocks();
  void DrawPatchMaps();
  void ExportPatchPictures();
  void LayoutPatchPictures(double top, double left, double width, double height);
  // The boundary-point text of one patch for its 四至 boxes: three columns
  // cut by NUL characters, north value first.
  QString GetPoints(const QString& MapID, const QString& MapType) const;

  // Shows the current page in the preview.
  void ShowPage();

 Q_SIGNALS:
  // The certificate's 状态 was written (正常 after its last page, 待打印
  // again after a void), so that the lists of certificates can follow.
  void CertificateStatusChanged(const QString& id);

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  explicit frmPrintLQZ(QWidget* parent = nullptr);
  void BuildPages();
  void Form_Load();
  void Navigate(int page);
  void RefreshButtons();
  void InsertPageRows(int patchCount);
  void ResetButtons();
  // Draws the annotations of map n (1 … 6) in its tracking-layer event.
  void DrawMapAnnotations(int n);
  bool PrintPage(int index);
  // What 返回 and the close box check before the window goes: a booklet whose
  // pages are all printed becomes 正常; one still unprinted asks first.
  bool MayClose();

  MapWindowLink mLink;
  std::array<std::unique_ptr<MoAddFeatures>, 6> mPictures;
  bool mLeaving = false;  // 返回 has checked already
  int mViewPatchCount = 0;  // counted from 视图_林权证图斑 while the pages were built
};
