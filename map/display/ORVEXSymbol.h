#pragma once
// The style record of one map layer, as its layer symbol file holds it (see
// MoSymbol): the display part (fields LayerName to MapShowScale: the layer's
// title, its map symbol, its automatic labels and the scales at which the
// layer and its labels show) and the KML part (KMLLayerName onwards: how the
// layer is written for Google Earth). A plain record: every field is read and
// written directly, and a new record carries the defaults below.
//
// Colours are 0x00BBGGRR (255 red, 65280 green, 16711680 blue). The default
// icon, model and texture paths start with the program folder
// (vb::App::Path()) as it is when the record is made.

#include <QFont>
#include <QString>
#include <QStringList>

#include "platform/mo/Symbol.h"

class ORVEXSymbol {
 public:
  ORVEXSymbol();

  // ---- Display part ----
  QString LayerName = QStringLiteral("未知图层");  // title (identify window)
  mo::Symbol MoSymbol;  // the layer's map symbol; its type tells the kind of layer
  QString LableFieldName = QStringLiteral("FeatureID");  // field of the map labels
  QFont LableFieldFont;                                  // the platform's default font
  int LableFieldFontForeColor = 0;
  // Largest scale denominator at which labels / the layer show; -1: every scale.
  int LableShowScale = -1;
  int MapShowScale = -1;

  // ---- KML part ----
  QString KMLLayerName = QStringLiteral("未知图层");  // folder name in the KML
  int UseModel = 0;                                   // 1: point features also carry the 3D model
  QString StyleIconHref;  // <program folder>/GoogleSymbolPng/shapes/man.png
  int StyleIconColor = 16711680;
  double StyleIconScale = 1;
  QString StyleLabelField = QStringLiteral("FeatureID");
  int StyleLabelColor = 255;
  double StyleLabelScale = 0.5;
  int StyleLineColor = 65535;
  double StyleLineWidth = 1;
  int StylePolygonColor = 65280;
  int StylePolygonOutLine = 1;
  int StylePolygonFill = 0;
  QString DescriptionColor = QStringLiteral("红色");
  QStringList DescriptionTextFields{QStringLiteral("FeatureID")};
  QStringList DescriptionPictureFields;
  int DescriptionPictureWidth = 240;
  int DescriptionLoadNoFilePictureInfo = 0;
  QString ModelLink;              // <program folder>/GoogleSymbolPng/Model/住房.dae
  QStringList ModelResourceMaps;  // .../Model/住房/texture0.jpg … texture4.jpg
  double ModelLookatAltitude = 5.371575557608;
  double ModelLookatRange = 22.39877668002;
  double ModelLookatTilt = 82.67938496236;
  double ModelLookatHeading = 25.36620852002;
};
