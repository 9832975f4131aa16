/*
 * Shows a tree that fills its pane and supplies the node pictures. The constructor draws each
 * picture in code, stores it in the image list under its key, and then hands the filled list to
 * the tree. ImageKeys and Picture are tied only by order, so a new picture needs a key and a case
 * at the same place. Later size changes reach the tree through resizeEvent.
 */
#include "foundation/frmTreeView.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QResizeEvent>

#include "platform/ctl/ImageList.h"
#include "platform/ctl/TreeView.h"

namespace {

constexpr int kSize = 16;

// One node picture, drawn in code so that the pane needs no picture files.
QPixmap Picture(int index) {
  QPixmap pm(kSize, kSize);
  // A new pixmap has undefined content, so it is cleared before drawing; the parts not painted
  // stay see-through.
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  // With antialiasing, a line one pixel wide is sharp only when it runs through pixel centres,
  // hence the many coordinates ending in .5.
  p.setRenderHint(QPainter::Antialiasing);
  // The three helpers draw with the same painter, and each sets its own pen and brush, so none
  // depends on what was drawn before.
  auto person = [&p](QColor body) {
    p.setPen(Qt::NoPen);
    p.setBrush(body);
    p.drawEllipse(QRectF(5, 1.5, 6, 6));
    p.drawRoundedRect(QRectF(2.5, 8.5, 11, 6.5), 3, 3);
  };
  auto card = [&p](QColor fill, QColor seal) {
    p.setPen(QPen(QColor(0x60, 0x40, 0x20), 1));
    p.setBrush(fill);
    p.drawRect(QRectF(1.5, 2.5, 13, 11));
    p.setPen(Qt::NoPen);
    p.setBrush(seal);
    p.drawEllipse(QRectF(9, 8, 4, 4));
    // The seal was drawn without a pen, so the pen is set again; otherwise the two text lines
    // would not appear.
    p.setPen(QPen(QColor(0x60, 0x40, 0x20), 1));
    p.drawLine(QPointF(3.5, 5.5), QPointF(10.5, 5.5));
    p.drawLine(QPointF(3.5, 8.5), QPointF(7.5, 8.5));
  };
  auto flag = [&p](QColor colour, int tiers) {
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1.2));
    p.drawLine(QPointF(3, 1), QPointF(3, 15));
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // The height shows the rank: 3 tiers give 8.5, 2 give 6 and 1 gives 3.5.
    p.drawRect(QRectF(3.5, 2, 10, 2.5 * tiers + 1));
  };
  switch (index) {
    case 1:  // folder (closed)
    case 9:  // folder (open)
      p.setPen(QPen(QColor(0x9A, 0x70, 0x10), 1));
      p.setBrush(QColor(0xF2, 0xC9, 0x4C));
      p.drawRect(QRectF(1.5, 4.5, 13, 9));
      p.drawRect(QRectF(1.5, 2.5, 5, 2));
      // The open folder is the closed one with a lighter front drawn over it.
      if (index == 9) {
        p.setBrush(QColor(0xFA, 0xE0, 0x8A));
        p.drawRect(QRectF(3.5, 7.5, 11, 6));
      }
      break;
    case 2: person(QColor(0x2E, 0x7D, 0x32)); break;           // household
    case 3: person(QColor(0xD8, 0x43, 0x15)); break;           // household, selected
    case 4:  // document
    case 5:  // document with lines (layer file)
      p.setPen(QPen(QColor(0x50, 0x50, 0x50), 1));
      p.setBrush(Qt::white);
      p.drawRect(QRectF(3.5, 1.5, 9, 13));
      if (index == 5)
        for (int y = 5; y <= 11; y += 3) p.drawLine(QPointF(5, y + 0.5), QPointF(11, y + 0.5));
      break;
    case 6:  // polygon layer
      p.setPen(QPen(QColor(0x1B, 0x5E, 0x20), 1));
      p.setBrush(QColor(0xA5, 0xD6, 0xA7));
      p.drawPolygon(QPolygonF({QPointF(2, 12), QPointF(5, 3), QPointF(13, 5), QPointF(14, 13)}));
      break;
    case 7:  // line layer
      p.setPen(QPen(QColor(0x15, 0x65, 0xC0), 2));
      p.drawPolyline(QPolygonF({QPointF(1, 13), QPointF(6, 5), QPointF(10, 10), QPointF(15, 2)}));
      break;
    case 8:  // point layer
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0xC6, 0x28, 0x28));
      p.drawEllipse(QRectF(4, 4, 8, 8));
      break;
    case 10:  // picture
      p.setPen(QPen(QColor(0x50, 0x50, 0x50), 1));
      p.setBrush(QColor(0xBB, 0xDE, 0xFB));
      p.drawRect(QRectF(1.5, 2.5, 13, 11));
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0x38, 0x8E, 0x3C));
      p.drawPolygon(QPolygonF({QPointF(2, 13), QPointF(7, 7), QPointF(11, 13)}));
      break;
    case 11:  // place mark
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0xF9, 0xA8, 0x25));
      // The circle reaches down to 9 and the triangle starts at 7, so the two overlap and form one
      // pin with its tip at 15.
      p.drawEllipse(QRectF(4, 1, 8, 8));
      p.drawPolygon(QPolygonF({QPointF(5, 7), QPointF(11, 7), QPointF(8, 15)}));
      break;
    case 12: card(QColor(0xFF, 0xF3, 0xE0), QColor(0xC6, 0x28, 0x28)); break;  // certificate
    case 13: card(QColor(0xFF, 0xE0, 0x82), QColor(0xC6, 0x28, 0x28)); break;  // selected
    case 14: flag(QColor(0xC6, 0x28, 0x28), 3); break;  // county
    case 15: flag(QColor(0x15, 0x65, 0xC0), 2); break;  // township
    case 16: flag(QColor(0x2E, 0x7D, 0x32), 1); break;  // village
    case 17:  // tick
      p.setPen(QPen(QColor(0x2E, 0x7D, 0x32), 2.2));
      p.drawPolyline(QPolygonF({QPointF(2, 8), QPointF(6, 12), QPointF(14, 3)}));
      break;
    // Any index without a case of its own ends here, so a key added without a drawing shows the
    // cross.
    default:  // 18: cross
      p.setPen(QPen(QColor(0xC6, 0x28, 0x28), 2.2));
      p.drawLine(QPointF(3, 3), QPointF(13, 13));
      p.drawLine(QPointF(13, 3), QPointF(3, 13));
      break;
  }
  return pm;
}

}  // namespace

QStringList frmTreeView::ImageKeys() {
  // The order must follow Picture's cases: "folderOpen" is the ninth key because case 9 draws it.
  // The names themselves are not checked against the drawings.
  return {QStringLiteral("folder"),      QStringLiteral("household"),
          QStringLiteral("householdSel"), QStringLiteral("document"),
          QStringLiteral("layerFile"),   QStringLiteral("polygon"),
          QStringLiteral("line"),        QStringLiteral("point"),
          QStringLiteral("folderOpen"),  QStringLiteral("picture"),
          QStringLiteral("placemark"),   QStringLiteral("certificate"),
          QStringLiteral("certificateSel"), QStringLiteral("county"),
          QStringLiteral("township"),    QStringLiteral("village"),
          QStringLiteral("tick"),        QStringLiteral("cross")};
}

// Without a parent it is a borderless tool window (no task-bar entry); with one,
// a plain child of the page that hosts it.
frmTreeView::frmTreeView(QWidget* parent)
    : QWidget(parent, parent ? Qt::Widget : (Qt::FramelessWindowHint | Qt::Tool)) {
  ImageList1 = new ctl::ImageList(this);
  ImageList1->setObjectName(QStringLiteral("ImageList1"));
  const QStringList keys = ImageKeys();
  // The list counts from 0 and Picture from 1, so keys[0], "folder", gets Picture(1) and keys[17],
  // "cross", gets Picture(18).
  for (int i = 0; i < keys.size(); ++i) ImageList1->ListImages().Add(keys[i], Picture(i + 1));
  TreeView1 = new ctl::TreeView(this);
  TreeView1->setObjectName(QStringLiteral("TreeView1"));
  TreeView1->SetImageList(ImageList1);
  // Gives the tree a size at once, before the first resize event arrives.
  TreeView1->setGeometry(0, 0, width(), height());
}

void frmTreeView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // No layout manages the tree, so without this line it would keep its first size when the pane
  // grows or shrinks.
  TreeView1->setGeometry(0, 0, qMax(0, width()), qMax(0, height()));
}
