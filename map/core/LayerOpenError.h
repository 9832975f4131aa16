#pragma once
// A layer file that is there but cannot be opened (a damaged shapefile, a
// file that cannot be read): the openers give nothing then, as for a file
// that is missing, and tell the user why, so that the reason the reader
// found does not stop inside it.

#include <QString>

// Shows the box "错误信息" naming the file and the reason.
void ShowLayerOpenError(const QString& path, const QString& reason);

// A big shapefile opens before each of its records is checked; from now on,
// a damaged record found in one later (while it is drawn or searched) is
// told in the box "错误信息" too, once for the open layer.
void ShowLayerDamageWhenFound();
