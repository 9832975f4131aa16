/*
 * Hands out one function-local string by reference, so callers share it.
 */
#include "foundation/SystemFolder.h"

QString& mySystemFolder() {
  static QString folder;
  return folder;
}
