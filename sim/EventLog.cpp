/*
 * Writes the log to a text file that Open empties first; each entry becomes one compact JSON line,
 * and entries written while no file is open are silently dropped.
 */
#include "sim/EventLog.h"

#include <QJsonDocument>

bool EventLog::Open(const std::string& path, std::string& error) {
    m_file.setFileName(QString::fromStdString(path));
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        error = "cannot write the log " + path + ": " + m_file.errorString().toStdString();
        return false;
    }
    return true;
}

void EventLog::Write(const QJsonObject& entry) {
    if (!m_file.isOpen())
        return;
    m_file.write(QJsonDocument(entry).toJson(QJsonDocument::Compact));
    m_file.write("\n");
    m_file.flush();
}
