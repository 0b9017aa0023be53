#pragma once

#include <QFile>
#include <QJsonObject>

#include <string>

// The --log file: one JSON object a line, flushed as it is written so that a test or a
// person can follow it while the screen runs. It is a stream, not a document: it is
// appended to line by line rather than replaced whole.
class EventLog {
public:
    bool Open(const std::string& path, std::string& error);
    void Write(const QJsonObject& entry);

private:
    QFile m_file;
};
