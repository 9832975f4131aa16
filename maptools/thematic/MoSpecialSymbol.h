#pragma once
// The opener of the unique-value thematic map, for a host window: Show(map,
// owner) binds the program's one "分类专题图" window to the host's map and
// shows it; Hide() takes the thematic maps off every feature layer of that
// map, stops the legend and hides the window. Creating one loads the
// window, destroying one unloads it.

#include "maptools/thematic/ThematicWindow.h"
#include "maptools/thematic/frmSpecialSymbol.h"

class MoSpecialSymbol final : public ThematicOpener<frmSpecialSymbol> {};
