#pragma once
// The registry of the installation: a store of keys and values kept in one
// file of the program folder (Registry.json), reached through a small
// Win32-like API (open/create a key with an access mask, query/set/delete a
// value, delete a key without subkeys, close).
//
// Keys hold subkeys and values; key and value names compare without regard to
// case; the default value of a key has the name "". Values are stored as their
// kind and raw bytes, texts as the caller's ANSI bytes with whatever
// terminating zero the caller wrote. Every change is saved at once (a temporary
// file renamed over the old one); a change that cannot be saved is undone and
// reported. Keys may be marked read-only for the user: opening such a key (or
// one below it) with any right to change fails with ERROR_ACCESS_DENIED.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace win {

// A predefined root or an opened key.
using HKEY = quint32;

inline constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;

// Value kinds.
inline constexpr quint32 REG_NONE = 0;
inline constexpr quint32 REG_SZ = 1;
inline constexpr quint32 REG_EXPAND_SZ = 2;
inline constexpr quint32 REG_BINARY = 3;
inline constexpr quint32 REG_DWORD = 4;

// Access rights.
inline constexpr quint32 KEY_QUERY_VALUE = 0x0001;
inline constexpr quint32 KEY_SET_VALUE = 0x0002;
inline constexpr quint32 KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr quint32 KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr quint32 KEY_NOTIFY = 0x0010;
inline constexpr quint32 KEY_CREATE_LINK = 0x0020;
inline constexpr quint32 DELETE_ACCESS = 0x00010000;
inline constexpr quint32 READ_CONTROL = 0x00020000;
inline constexpr quint32 WRITE_DAC = 0x00040000;
inline constexpr quint32 WRITE_OWNER = 0x00080000;
inline constexpr quint32 KEY_READ = 0x00020019;
inline constexpr quint32 KEY_WRITE = 0x00020006;
inline constexpr quint32 KEY_ALL_ACCESS = 0x000F003F;

// Results (Win32 error codes).
inline constexpr long ERROR_SUCCESS = 0;
inline constexpr long ERROR_FILE_NOT_FOUND = 2;
inline constexpr long ERROR_ACCESS_DENIED = 5;
inline constexpr long ERROR_INVALID_HANDLE = 6;
inline constexpr long ERROR_WRITE_FAULT = 29;
inline constexpr long ERROR_INVALID_PARAMETER = 87;
inline constexpr long ERROR_MORE_DATA = 234;
inline constexpr long ERROR_KEY_DELETED = 1018;

// Opens `subKey` ("\" between levels; "" for `key` itself) under a root or an
// opened key. ERROR_FILE_NOT_FOUND when missing, ERROR_ACCESS_DENIED when
// `access` asks to change a read-only key.
long RegOpenKeyEx(HKEY key, const QString& subKey, quint32 access, HKEY* result);
// Opens `subKey`, creating it and any missing level first. `created` tells
// whether the key was new.
long RegCreateKeyEx(HKEY key, const QString& subKey, quint32 access, HKEY* result,
                    bool* created = nullptr);
long RegCloseKey(HKEY key);

// Reads a value into `data` of `*size` bytes (`data` may be null to ask for the
// size). `*size` becomes the value's size; ERROR_MORE_DATA when it does not fit
// (nothing copied). `type` (may be null) gets the kind.
long RegQueryValueEx(HKEY key, const QString& valueName, quint32* type, char* data, quint32* size);
long RegSetValueEx(HKEY key, const QString& valueName, quint32 type, const char* data,
                   quint32 size);
long RegDeleteValue(HKEY key, const QString& valueName);
// Deletes `subKey` under `key`; only a key without subkeys can be deleted
// (ERROR_ACCESS_DENIED otherwise, as for a read-only key).
long RegDeleteKey(HKEY key, const QString& subKey);

// Marks an existing key read-only for the user, or clears the mark. The mark
// holds for the key and everything below it, and is kept in the file.
long RegSetUserReadOnly(HKEY key, const QString& subKey, bool readOnly);

// The store's file: Registry.json in the program folder unless another file
// was chosen.
QString RegStoreFile();
// Works on `file` from now on ("" returns to the program folder's file); open
// handles become invalid. For tests and tools.
void RegUseStoreFile(const QString& file);
// Forgets what is in memory, so that the next call reads the file again.
void RegReloadStore();

}  // namespace win
