#pragma once
// The current user's application settings, addressed by application name,
// section and key (as VB's GetSetting/SaveSetting). Kept in UserSettings.ini
// of the program folder (a per-user folder in an installed program).
//
// A connection string may hold a password: SaveConnectionSetting stores the
// value of its Password/Pwd keys encrypted with the user's own key (a file in
// the user's configuration folder that only the user may read), and
// GetConnectionSetting restores it; a string saved in plain text earlier is
// read as it is.

#include <QString>

QString GetSetting(const QString& AppName, const QString& Section, const QString& Key,
                   const QString& Default = QString());
bool SaveSetting(const QString& AppName, const QString& Section, const QString& Key,
                 const QString& Setting);

QString GetConnectionSetting(const QString& AppName, const QString& Section, const QString& Key);
bool SaveConnectionSetting(const QString& AppName, const QString& Section, const QString& Key,
                           const QString& connectionString);
