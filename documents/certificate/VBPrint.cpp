#include "documents/certificate/VBPrint.h"

#include <QLabel>
#include <QPainter>
#include <QPicture>
#include <QPixmap>

#include "foundation/UserDocuments.h"
#include "platform/vb/Interaction.h"
#include "platform/vb/Printer.h"
#include "platform/vb/Screen.h"

namespace {

// The box's image with the back colour and the background picture taken
// out: a pixel that differs from what the box shows with nothing drawn on it
// was drawn; every other pixel becomes transparent.
QImage DrawnOverBackground(const ctl::PictureBox* box) {
  const QImage shown = box->Image().convertToFormat(QImage::Format_RGB32);
  QImage plain(shown.size(), QImage::Format_RGB32);
  plain.fill(ctl::VBColor(box->BackColor()));
  {
    QPainter p(&plain);
    if (!box->Picture().isNull()) p.drawImage(0, 0, box->Picture());
  }
  QImage drawn(shown.size(), QImage::Format_ARGB32);
  drawn.fill(Qt::transparent);
  bool any = false;
  for (int y = 0; y < shown.height(); ++y) {
    const QRgb* s = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
    const QRgb* b = reinterpret_cast<const QRgb*>(plain.constScanLine(y));
    QRgb* d = reinterpret_cast<QRgb*>(drawn.scanLine(y));
    for (int x = 0; x < shown.width(); ++x) {
      if (s[x] != b[x]) {
        d[x] = s[x] | 0xFF000000u;
        any = true;
      }
    }
  }
  return any ? drawn : QImage();
}

// Ends a print that failed: the document thrown away, the reason said when
// asked for.
bool PrintFailed(const QString& why, bool prompt) {
  vb::Printer().KillDoc();
  if (prompt) vb::MsgBox(QStringLiteral("打印失败！") + why, vb::vbInformation, QStringLiteral("提示"));
  return false;
}

// The file a page goes to when it is written as a PDF: the user's, in place
// of paper.
QString PdfFallback() { return UserDocumentPath({QStringLiteral("Print")}, QStringLiteral(".pdf")); }

}  // namespace

ctl::PictureBox* VBPrint::Use(ctl::PictureBox* box) {
  if (box) mPicture = box;
  return mPicture;
}

void VBPrint::IniPictureBox(ctl::PictureBox* mPicture) {
  this->mPicture = mPicture;
  if (!mPicture) return;
  mPicture->SetAutoRedraw(true);
  mPicture->SetScaleMode(ctl::vbTwips);
  mPicture->SetCanvasTwips(0, 0);
  mPicture->Cls();
}

void VBPrint::PaintBox(QPainter& painter, ctl::PictureBox* box, bool ShowBack) {
  if (!box) return;
  painter.save();
  painter.setClipRect(QRect(QPoint(0, 0), box->size()), Qt::IntersectClip);
  if (ShowBack) {
    painter.drawImage(0, 0, box->Image());
  } else {
    const QImage drawn = DrawnOverBackground(box);
    if (!drawn.isNull()) painter.drawImage(0, 0, drawn);
  }
  // Children in their stacking order, the last one on top.
  for (QObject* o : box->children()) {
    QWidget* child = qobject_cast<QWidget*>(o);
    if (!child || child->isWindow() || child->isHidden()) continue;
    // A picture stretched over its control goes on at its own resolution
    // (a patch map made for print), not at the screen's.
    const QLabel* image = qobject_cast<const QLabel*>(child);
    if (image && image->hasScaledContents() && !image->pixmap().isNull() &&
        child->children().isEmpty()) {
      const QPixmap picture = image->pixmap();
      painter.drawPixmap(QRectF(child->geometry()), picture, QRectF(picture.rect()));
      continue;
    }
    // Recorded first, so that texts reach a printer as texts (a widget
    // rendered straight onto a printer comes out as a bitmap).
    QPicture recorded;
    child->render(&recorded, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.drawPicture(child->pos(), recorded);
  }
  painter.restore();
}

bool VBPrint::PrintPictureBox(ctl::PictureBox* mPicture, bool ShowBack, bool RotatePage,
                              bool Prompt) {
  ctl::PictureBox* box = Use(mPicture);
  if (!box) return PrintFailed(QStringLiteral("没有要打印的图片框"), Prompt);
  vb::PrinterObject& printer = vb::Printer();
  printer.SetOrientation(vb::vbPRORPortrait);
  // A printer without Legal paper prints on A3, or on what it has.
  if (!printer.SetPaperSize(vb::vbPRPSLegal)) printer.SetPaperSize(vb::vbPRPSA3);
  QString why;
  if (!printer.BeginDoc(QStringLiteral("林权证"), PdfFallback(), &why))
    return PrintFailed(why, Prompt);
  QPainter& p = *printer.Painter();
  const double tx = vb::Screen::TwipsPerPixelX(), ty = vb::Screen::TwipsPerPixelY();
  p.save();
  p.translate(0, -350);
  if (RotatePage) {
    // (x, y) of the box goes to (H - y, x): its top edge becomes the right
    // edge and its left edge the top.
    p.translate(box->height() * ty, 0);
    p.rotate(90);
  }
  p.scale(tx, ty);
  PaintBox(p, box, ShowBack);
  p.restore();
  if (!printer.EndDoc(&why)) return PrintFailed(why, Prompt);
  return true;
}

void VBPrint::GetImage(ctl::PictureBox* mPicture1, ctl::PictureBox* mPicture2) {
  if (!mPicture1 || !mPicture2) return;
  mPicture2->Cls();
  if (mPicture1->width() <= 0 || mPicture1->height() <= 0) return;
  // Painted aside first: rendering the page's controls may deliver pending
  // resize events, and the preview's own canvas is made anew on a resize.
  QImage copy(mPicture2->Canvas().size(), QImage::Format_RGB32);
  copy.fill(Qt::white);
  {
    QPainter p(&copy);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(double(copy.width()) / mPicture1->width(), double(copy.height()) / mPicture1->height());
    PaintBox(p, mPicture1, true);
  }
  QImage& canvas = mPicture2->Canvas();
  {
    QPainter p(&canvas);
    p.drawImage(QRectF(QPointF(0, 0), QSizeF(canvas.size())), copy);
  }
  mPicture2->update();
}

QImage VBPrint::GetImage2(ctl::PictureBox* mPicture1) {
  if (!mPicture1) return QImage();
  QImage image(mPicture1->size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  PaintBox(p, mPicture1, true);
  return image;
}

bool VBPrint::PrintPictureBox2(ctl::PictureBox* mPicture) {
  ctl::PictureBox* box = Use(mPicture);
  if (!box) return false;
  vb::PrinterObject& printer = vb::Printer();
  printer.SetOrientation(vb::vbPRORPortrait);
  box->SetPicture(box->Image());
  if (!printer.BeginDoc(QStringLiteral("林权证"), PdfFallback())) return false;
  QPainter& p = *printer.Painter();
  const QImage picture = box->Picture();
  p.drawImage(QRectF(500, -20, picture.width() * vb::Screen::TwipsPerPixelX(),
                     picture.height() * vb::Screen::TwipsPerPixelY()),
              picture);
  return printer.EndDoc();
}

void VBPrint::SetText(double X, double Y, const QString& Value, ctl::PictureBox* mPicture) {
  ctl::PictureBox* box = Use(mPicture);
  if (!box) return;
  box->SetCurrentX(X);
  box->SetCurrentY(Y);
  box->Print(Value);
}

void VBPrint::SetImage(double X, double Y, const QLabel* Image1, ctl::PictureBox* mPicture) {
  ctl::PictureBox* box = Use(mPicture);
  if (!box || !Image1) return;
  const QPixmap picture = Image1->pixmap();
  if (picture.isNull()) return;
  {
    QPainter p(&box->Canvas());
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(QRectF(box->ToPixelsX(X), box->ToPixelsY(Y), Image1->width(), Image1->height()),
                 picture, QRectF(picture.rect()));
  }
  box->update();
}
