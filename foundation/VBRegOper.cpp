/*
 * Reads, writes and deletes registry values and keys, with strings passing through the ANSI code
 * page on the way in and out. Each method opens its own key and closes it before returning, so no
 * handle outlives a call.
 */
#include "foundation/VBRegOper.h"

#include <QByteArray>
#include <QtEndian>
#include <algorithm>

#include "platform/vb/Ansi.h"

QString VBRegOper::GetKeyValue(quint32 KeyRoot, const QString& KeyName,
                               const QString& SubKeyRef) const {
  win::HKEY key = 0;
  if (win::RegOpenKeyEx(KeyRoot, KeyName, kOpenAccess, &key) != win::ERROR_SUCCESS) return {};
  char buffer[kQueryBufferSize];
  // Goes in as the room in the buffer and comes back as the number of bytes stored.
  quint32 size = kQueryBufferSize;
  quint32 type = win::REG_NONE;
  const long rc = win::RegQueryValueEx(key, SubKeyRef, &type, buffer, &size);
  win::RegCloseKey(key);
  if (rc != win::ERROR_SUCCESS) return {};

  switch (type) {
    case win::REG_SZ:
    case win::REG_EXPAND_SZ: {
      QByteArray bytes(buffer, qsizetype(size));
      // The stored size may include the terminator, so the text is cut at the first zero byte.
      const qsizetype zero = bytes.indexOf('\0');
      if (zero >= 0) bytes.truncate(zero);
      return vb::ansi::Decode(bytes);
    }
    case win::REG_DWORD: {
      // Starting from zeros lets a value shorter than four bytes read correctly: the single byte
      // 05 gives "5".
      unsigned char number[4] = {0, 0, 0, 0};
      std::copy_n(buffer, std::min<quint32>(size, 4), number);
      return QString::number(qFromLittleEndian<quint32>(number));
    }
    default:
      return {};
  }
}

bool VBRegOper::UpdateKey(quint32 KeyRoot, const QString& KeyName, const QString& SubKeyName,
                          qint32 SubReg, const QString& SubKeyValue, qint32 IngNumber) const {
  win::HKEY key = 0;
  if (win::RegCreateKeyEx(KeyRoot, KeyName, win::KEY_WRITE, &key) != win::ERROR_SUCCESS)
    return false;
  bool ok = true;
  if (SubReg == qint32(win::REG_SZ)) {
    QByteArray bytes = vb::ansi::Encode(SubKeyValue);
    bytes.append('\0');
    // IngNumber counts encoded bytes, not characters, and is held within the buffer. "abc" takes 4
    // bytes with its terminator, so 10 is lowered to 4.
    const qsizetype count = std::clamp<qsizetype>(IngNumber, 0, bytes.size());
    ok = win::RegSetValueEx(key, SubKeyName, win::REG_SZ, bytes.constData(), quint32(count)) ==
         win::ERROR_SUCCESS;
  }
  win::RegCloseKey(key);
  return ok;
}

void VBRegOper::DeleteKey(quint32 lPredefinedKey, const QString& sKeyName) const {
  win::HKEY key = 0;
  const bool opened =
      win::RegOpenKeyEx(lPredefinedKey, sKeyName, kOpenAccess, &key) == win::ERROR_SUCCESS;
  win::RegDeleteKey(lPredefinedKey, sKeyName);
  if (opened) win::RegCloseKey(key);
}

void VBRegOper::DeleteValue(quint32 lPredefinedKey, const QString& sKeyName,
                            const QString& sValueName) const {
  win::HKEY key = 0;
  if (win::RegOpenKeyEx(lPredefinedKey, sKeyName, kOpenAccess, &key) != win::ERROR_SUCCESS) return;
  win::RegDeleteValue(key, sValueName);
  win::RegCloseKey(key);
}

VBRegOper& myVBRegOper() {
  static VBRegOper instance;
  return instance;
}
