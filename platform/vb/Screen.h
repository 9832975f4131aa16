#pragma once
// Screen metrics in twips (1440 to the inch): 15 twips per pixel at 96 dpi,
// scaled by the primary screen's logical dpi.

namespace vb::Screen {

double TwipsPerPixelX();
double TwipsPerPixelY();

// A length in twips as whole pixels of the screen (rounded to the nearest).
int PxX(double twips);
int PxY(double twips);

}  // namespace vb::Screen
