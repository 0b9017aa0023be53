/*
 * Keeps text and number settings as fixed-size, zero-padded text in a settings file. Open must
 * succeed first, since the m_bOpen flag it raises gates the other calls. Both setters pack their
 * text with TextValue and hand it to m_hKey, which holds it until Close. The getters fetch the
 * bytes from m_hKey and check their size before copying or parsing them.
 */
#include "platform/RegSettings.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// `length` must not exceed `size`, or the copy would run past the buffer; the bytes after the text
// stay zero.
SettingsValue TextValue(const char* text, qsizetype length, qsizetype size) {
    QByteArray data(size, '\0');
    std::memcpy(data.data(), text, length);
    return {SettingsType::Sz, data};
}

// atoi's reading, with a number beyond int's range held at its end rather than undefined.
int ReadDecimal(const QByteArray& data) {
    // One byte more than a full value, so strtol meets a zero even when all 20 bytes are digits.
    char text[CRegSettings::kNumberSize + 1] = {};
    std::memcpy(text, data.constData(),
                std::min<qsizetype>(data.size(), CRegSettings::kNumberSize));
    return int(std::clamp<long>(std::strtol(text, nullptr, 10), INT_MIN, INT_MAX));
}

} // namespace

SettingsResult CRegSettings::Open(const char* subkey, bool create) {
    const SettingsResult result = m_hKey.Open(subkey, create);
    if (result == SettingsResult::Ok)
        m_bOpen = 1;
    return result;
}

SettingsResult CRegSettings::SetString(const char* name, const char (&field)[kTextSize]) {
    if (!m_bOpen)
        return SettingsResult::NotOpen;
    // strnlen stops at the field's end, so a field without a zero is stored as its full 256 bytes.
    return m_hKey.Write(name, TextValue(field, qsizetype(strnlen(field, kTextSize)), kTextSize));
}

SettingsResult CRegSettings::GetString(const char* name, char (&field)[kTextSize]) {
    if (!m_bOpen)
        return SettingsResult::NotOpen;
    const std::optional<QByteArray> data = m_hKey.Value(name);
    if (!data)
        return SettingsResult::Missing;
    if (data->size() > kTextSize)
        return SettingsResult::TooLong;
    // At most 255 bytes are taken, which leaves room for the zero when all 256 stored bytes are
    // text.
    const qsizetype length = std::min<qsizetype>(
        qsizetype(strnlen(data->constData(), size_t(data->size()))), kTextSize - 1);
    std::memcpy(field, data->constData(), length);
    field[length] = '\0';
    return SettingsResult::Ok;
}

SettingsResult CRegSettings::SetUInt(const char* name, unsigned value) {
    if (!m_bOpen)
        return SettingsResult::NotOpen;
    char text[kNumberSize];
    const int length = std::snprintf(text, sizeof text, "%u", value);
    return m_hKey.Write(name, TextValue(text, length, kNumberSize));
}

unsigned CRegSettings::GetUInt(const char* name, unsigned deflt) {
    if (!m_bOpen)
        return deflt;
    const std::optional<QByteArray> data = m_hKey.Value(name);
    if (!data || data->size() > kNumberSize)
        return deflt;
    return unsigned(ReadDecimal(*data));
}

SettingsResult CRegSettings::Close() {
    if (!m_bOpen)
        return SettingsResult::NotOpen;
    m_bOpen = 0;
    return m_hKey.Close();
}
