// Fuzzes the settings file's text form: any bytes parse without harm, a parsed file
// written back reads as the same values, and the values written afresh line by line
// read back exactly (names, types and bytes).
#include "platform/SettingsFormat.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView text(reinterpret_cast<const char*>(data), qsizetype(size));
    const SettingsDocument parsed = SettingsDocument::Parse(text);
    const QList<SettingsEntry> values = parsed.Values();

    if (SettingsDocument::Parse(parsed.Serialize()).Values() != values)
        std::abort();

    SettingsDocument fresh;
    for (const SettingsEntry& entry : values)
        fresh.Set(entry.name, entry.value);
    const QByteArray written = fresh.Serialize();
    if (SettingsDocument::Parse(written).Values() != values)
        std::abort();
    // Written values never spill over lines of their own.
    if (written.count('\n') != values.size())
        std::abort();
    return 0;
}
