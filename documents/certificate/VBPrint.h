#pragma once
// Prints what a picture box shows: its background picture (or not), what is
// drawn on it, and the labels and other controls placed on it, each at its
// place in twips, one twip of the box to one twip of paper. The page can be
// turned a quarter turn clockwise first. The same image can be copied into
// another picture box as a preview.
//
// Pages go to the printer object (vb::Printer()); with no printer installed
// they are written as a PDF file, the printer object's output file when it
// has one, else a new file "Print.pdf" in the documents folder of the
// program folder (UserDocuments.h; vb::Printer().LastFile() names it
// afterwards). Controls are drawn as
// themselves, so the texts of labels stay texts on the printed page, and a
// picture stretched over its label (a patch map made at print resolution)
// goes onto paper at its own resolution.
//
// A VBPrint keeps one thing between calls: the current picture box (none at
// creation).

#include <QImage>
#include <QPointer>
#include <QString>

#include "platform/ctl/PictureBox.h"

class QLabel;
class QPainter;

class VBPrint {
 public:
  // Makes mPicture the current box, switches its persistent image on, clears
  // it, and sets its coordinates to twips from its top-left corner over its
  // whole width and height.
  void IniPictureBox(ctl::PictureBox* mPicture);

  // Prints the box (mPicture, or the current box when null; mPicture becomes
  // the current box): portrait, on Legal paper (A3 when the printer has no
  // Legal), the box's image at 0 twips from the left and 350 twips above the
  // top of the printable area. ShowBack false leaves the background picture
  // (and the box's back colour) out, so only the controls and what was drawn
  // over it are printed; RotatePage turns the page a quarter turn clockwise
  // (the box's top edge becomes the right edge). True only when the printer
  // accepted the job; false when there is no box or the job failed, then with
  // Prompt the box "打印失败！" followed by the reason (title "提示"). The box
  // itself is never changed.
  bool PrintPictureBox(ctl::PictureBox* mPicture, bool ShowBack, bool RotatePage, bool Prompt);

  // Clears mPicture2 and paints mPicture1, background picture and controls
  // included, into it, stretched over mPicture2's width and height.
  void GetImage(ctl::PictureBox* mPicture1, ctl::PictureBox* mPicture2);
  // mPicture1 with its controls as an image of its size in pixels, on white.
  QImage GetImage2(ctl::PictureBox* mPicture1);

  // Prints the current box's drawn image (mPicture becomes current when
  // given), portrait, at 500 twips from the left and 20 twips above the top of
  // the printable area, at its own size; the drawn image becomes the box's
  // picture first. True when the printer accepted the job; no message.
  bool PrintPictureBox2(ctl::PictureBox* mPicture = nullptr);

  // Writes Value at (X, Y) of the current box (mPicture becomes current when
  // given), in the box's font and colour.
  void SetText(double X, double Y, const QString& Value, ctl::PictureBox* mPicture = nullptr);
  // Paints the picture of Image1 on the current box (mPicture becomes current
  // when given) with its top-left corner at (X, Y), at Image1's width and
  // height.
  void SetImage(double X, double Y, const QLabel* Image1, ctl::PictureBox* mPicture = nullptr);

  ctl::PictureBox* CurrentPicture() const { return mPicture; }

  // Paints the box as it shows on the painter, in the box's pixels from its
  // top-left corner: its image (with ShowBack, all of it; else only what was
  // drawn over the back colour and background picture) and its visible child
  // controls at their places.
  static void PaintBox(QPainter& painter, ctl::PictureBox* box, bool ShowBack);

 private:
  // Replaces the current box when one is given; the box to work on.
  ctl::PictureBox* Use(ctl::PictureBox* box);

  QPointer<ctl::PictureBox> mPicture;
};
