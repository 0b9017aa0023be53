#pragma once

#include <QByteArray>
#include <QFileDevice>

namespace textconv {

// A stream (standard input, a pipe) that can be read again from its start: what is read from
// `source` is kept, so that the conversion's second reading as GBK finds it, and the stream is
// read no further than the conversion reads it.
class RecordedInput : public QIODevice {
public:
    explicit RecordedInput(QFileDevice& source) : m_source(source) {}
    bool isSequential() const override { return false; }
    // What has been read so far: the stream's end is known only once it is reached.
    qint64 size() const override { return m_kept.size(); }
    bool atEnd() const override { return m_end && pos() >= m_kept.size(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QFileDevice& m_source;
    QByteArray m_kept;
    bool m_end = false;
};

} // namespace textconv
