#pragma once
// Small helpers on the registry store and the desktop outside the program's own
// settings: a key's default text, the file type of access files, the MegaCAD
// part files, "New" entries (the desktop's templates folder), the automatic
// start at log-on (XDG autostart) and fonts kept as 64-byte binary values.
#include "platform/runtime/registry.h"
#include <QString>

class TFont;

bool ReadRegistryDefault(HKEY rootKey, const QString &keyPath, QString &value);
bool WriteRegistryDefault(HKEY rootKey, const QString &keyPath, const QString &value);
bool DeleteRegistryKey(HKEY rootKey, const QString &keyPath);

// Access files (*.qvp) open with the program: a MIME type with its program entry.
bool RegisterAccessFileType(const QString &programFile, const QString &description);
// MegaCAD part files (*.prt) open with command.
bool RegisterMegaCadFileType(const QString &description, const QString &command);

// The "New" entry of an extension (given with its point): a file of that
// extension in the desktop's templates folder. kind is "FileName" and value the
// template file; false when there is none.
bool GetShellNewEntry(const QString &ext, QString &kind, QString &value);

// There is no quick viewer on this desktop: the command stays empty.
void GetQuickViewCommand(QString &command);

// The program's entry in the user's autostart folder.
bool SetAutoStart(bool enable, const QString &command);
bool IsAutoStartSet();

// A font as the 64-byte value (height, width, escapement, orientation, weight,
// italic, underline, strike-out, character set, precisions, quality, pitch,
// 32-byte face name, colour) under HKEY_CURRENT_USER.
void LoadFontFromRegistry(const QString &keyPath, const QString &valueName, TFont &font);
void SaveFontToRegistry(const QString &keyPath, const QString &valueName, const TFont &font);
// The two conversions by themselves.
QByteArray FontToRegistryValue(const TFont &font);
bool FontFromRegistryValue(const QByteArray &value, TFont &font);  // false unless exactly 64 bytes
