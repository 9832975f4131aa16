#pragma once
// Prints the current view of a map on the current printer (vb::Printer) at a
// ratio scale 1:N, centred on one page: the map's size on paper is checked
// against the printable area and confirmed by the user first.

#include <QRectF>
#include <QString>

namespace mo {
class Map;
}

class clsPTSobj {
 public:
  mo::Map* myMap = nullptr;  // not owned
  QString MapUnits;          // "Feet", "Meters" or "Decimal Degrees"
  int RatioScale = 0;        // N of 1:N; 0: from OneInchToUnits
  double OneInchToUnits = 0; // map units one inch of paper shows
  // The PDF file the page goes to when there is no printer ("" a file in
  // the documents folder of the program folder).
  QString OutputFile;

  // Checks, asks and prints. False when it did not print: a check or the
  // user stopped it (each says why in a message), or the printer failed
  // (*error says why, for the caller to show).
  bool PrintNow(QString* error = nullptr);

  // Inches of paper per map unit; 0 for a unit not known.
  static double InchesPerUnit(const QString& units);
  // The device rectangle of a map w × h inches centred on a printable area
  // W × H inches, at tx × ty twips per pixel; not rounded to whole pixels, so
  // that the map keeps its ratio exactly.
  static QRectF PagePlacement(double W, double H, double tx, double ty, double w, double h);
};
