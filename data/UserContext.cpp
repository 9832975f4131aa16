/*
 * Keeps five run-wide values in function-local statics; the accessors return references, so
 * callers share one storage.
 */
#include "data/UserContext.h"

QString& myUnitCode() {
  static QString code;
  return code;
}

QString& myUnitName() {
  static QString name;
  return name;
}

QString& myUserName() {
  static QString name;
  return name;
}

QString& myUserRole() {
  static QString role;
  return role;
}

int& myUserID() {
  static int id = 0;
  return id;
}
