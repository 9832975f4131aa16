#pragma once
// The opener of the graduated thematic map, for a host window: Show(map,
// owner) binds the program's one "分级专题图" window to the host's map and
// shows it; Hide() takes the thematic maps off every feature layer of that
// map, stops the legend and hides the window. Creating one loads the
// window, destroying one unloads it.

#include "maptools/thematic/ThematicWindow.h"
#include "maptools/thematic/frmClassSymbol.h"

class MoClassSymbol final : public ThematicOpener<frmClassSymbol> {};
