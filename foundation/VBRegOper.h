#pragma once
// Reads, writes and deletes registry keys and values for the rest of the
// system: the file-type registration, the registry parameter store, the
// data-entry control's key and the system-information path. Holds no state.
//
// Roots are passed as their handle values (win::HKEY_CLASSES_ROOT …). Key
// paths use "\" between levels; the value name "" is the key's default value.
// Texts cross the registry in the ANSI code page (GBK). Keys are opened with
// the rights 0x2003F for reading as for changing, so a key that the user may
// only read behaves as missing.

#include <QString>
#include <QtGlobal>

#include "platform/win/Registry.h"

class VBRegOper {
 public:
  // The value's text: kinds 1 and 2 as stored (cut at the first zero, no
  // expansion), kind 4 as the unsigned decimal number; "" for other kinds, a
  // missing or unopenable key, a missing value or one longer than 1024 bytes.
  QString GetKeyValue(quint32 KeyRoot, const QString& KeyName, const QString& SubKeyRef) const;

  // Creates the key when missing; for kind 1 writes the text with at most
  // `IngNumber` bytes (never more than the text and its terminating zero).
  // Other kinds write nothing. True on success.
  bool UpdateKey(quint32 KeyRoot, const QString& KeyName, const QString& SubKeyName, qint32 SubReg,
                 const QString& SubKeyValue, qint32 IngNumber) const;

  // Deletes the key; a key with subkeys is kept. Reports nothing.
  void DeleteKey(quint32 lPredefinedKey, const QString& sKeyName) const;
  // Deletes one value of the key. Reports nothing.
  void DeleteValue(quint32 lPredefinedKey, const QString& sKeyName,
                   const QString& sValueName) const;

  // Rights every key is opened with.
  static constexpr quint32 kOpenAccess = 0x2003F;
  // Size of the buffer a value is read into.
  static constexpr quint32 kQueryBufferSize = 1024;
};

VBRegOper& myVBRegOper();
