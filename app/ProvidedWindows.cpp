// The windows and operations of other parts of the program that the main
// window's commands open, registered by name (see WindowRegistry.h).
#include "app/WindowRegistry.h"

void RegisterProvidedWindows() {}
