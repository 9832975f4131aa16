#pragma once
// The user context shared by the whole run, set at start-up: the six-digit
// code of the registering unit (the county), also the UnitID of the central
// tables, and the unit's name.

#include <QString>

QString& myUnitCode();
QString& myUnitName();
