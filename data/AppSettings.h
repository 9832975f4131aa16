#pragma once
// The current user's application settings, addressed by application name,
// section and key (as VB's GetSetting/SaveSetting). Kept in UserSettings.ini
// of the program folder (a per-user folder in an installed program).
//
// A connection string may hold a password: SaveConnectionSetting stores the
// value of its Password/Pwd keys sealed (AES-256-GCM, win::SealSecret) with
// the user's own key (a file in the user's configuration folder that only
// the user may read), and GetConnectionSetting restores it. A sealed value
// that was changed, or sealed under another key, refuses the whole string
// (GetConnectionSetting gives ""). A string saved in plain text or with the
// older cipher earlier is read and saved again sealed.

#include <QString>

QString GetSetting(const QString& AppName, const QString& Section, const QString& Key,
                   const QString& Default = QString());
bool SaveSetting(const QString& AppName, const QString& Section, const QString& Key,
                 const QString& Setting);

QString GetConnectionSetting(const QString& AppName, const QString& Section, const QString& Key);
bool SaveConnectionSetting(const QString& AppName, const QString& Section, const QString& Key,
                           const QString& connectionString);
