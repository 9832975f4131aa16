/*
 * Sets the icon, model and five texture paths, which need the program folder and so have no
 * in-class initialiser.
 */
#include "map/display/ORVEXSymbol.h"

#include "platform/vb/App.h"

ORVEXSymbol::ORVEXSymbol() {
  const QString symbols = vb::App::Path() + QStringLiteral("/GoogleSymbolPng/");
  StyleIconHref = symbols + QStringLiteral("shapes/man.png");
  ModelLink = symbols + QStringLiteral("Model/住房.dae");
  for (int i = 0; i < 5; ++i)
    ModelResourceMaps << symbols + QStringLiteral("Model/住房/texture%1.jpg").arg(i);
}
