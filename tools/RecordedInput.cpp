/*
 * Serves reads from a growing copy of the source, and goes to the source only when the position
 * has reached the copy's end.
 */
#include "tools/RecordedInput.h"

#include <algorithm>
#include <cstring>

namespace textconv {

qint64 RecordedInput::readData(char* data, qint64 maxSize) {
    const qint64 at = pos();
    if (at >= m_kept.size() && !m_end) {
        const QByteArray more = m_source.read(maxSize);
        if (more.isEmpty()) {
            if (m_source.error() != QFileDevice::NoError)
                return -1;
            m_end = true;
        }
        m_kept += more;
    }
    // A read that begins inside the copy stops at its end, so it may return less than was asked.
    const qint64 n = std::min<qint64>(maxSize, m_kept.size() - at);
    if (n <= 0)
        return 0;
    std::memcpy(data, m_kept.constData() + at, static_cast<std::size_t>(n));
    return n;
}

} // namespace textconv
