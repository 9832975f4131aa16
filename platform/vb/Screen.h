#pragma once
// Screen metrics in twips (1440 to the inch): 15 twips per pixel at 96 dpi,
// scaled by the primary screen's logical dpi.

namespace vb::Screen {

double TwipsPerPixelX();
double TwipsPerPixelY();

}  // namespace vb::Screen
