#pragma once

#include "platform/SettingsFile.h"

// The store of the program's settings. The Windows program kept them in the registry key
// SOFTWARE\Korvo\<subkey> of the current user; here the key is the file Korvo/<subkey>.conf
// of SettingsFile, with the same values, types and data sizes. Every operation returns a
// result code that the program does not look at: a store that cannot be opened gives the
// defaults and takes no writes, and never stops the program.
class CRegSettings {
public:
    static constexpr int kTextSize = 256;  // data size of a text value (a path field)
    static constexpr int kNumberSize = 20; // data size of a number value

    CRegSettings() : m_bOpen(0) {}
    // A key still open is left as it is, as the registry would; the values written to it
    // still reach the file (SettingsFile writes them when it goes away).
    ~CRegSettings() {}

    // `create`: as SettingsFile::Open takes it.
    SettingsResult Open(const char* subkey, bool create = true);
    // Writes the field's text as REG_SZ of always 256 bytes: the text, a zero, zeros.
    SettingsResult SetString(const char* name, const char (&field)[kTextSize]);
    // Replaces the field's text by the stored one; leaves the field as it was when the value
    // is missing, longer than 256 bytes or the key not open.
    SettingsResult GetString(const char* name, char (&field)[kTextSize]);
    // Writes the number's "%u" text as REG_SZ of always 20 bytes.
    SettingsResult SetUInt(const char* name, unsigned value);
    // The stored text read the way atoi reads it, or `deflt` when the value is missing,
    // longer than 20 bytes or the key not open.
    unsigned GetUInt(const char* name, unsigned deflt);
    // Puts the values written since Open into the file, in one replacement.
    SettingsResult Close();

    SettingsFile m_hKey; // the open key, valid while m_bOpen is 1
    int m_bOpen;
};
