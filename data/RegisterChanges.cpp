/*
 * Holds the one shared notifier, created on first call.
 */
#include "data/RegisterChanges.h"

RegisterChanges& myRegisterChanges() {
  static RegisterChanges changes;
  return changes;
}
