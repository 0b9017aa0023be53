#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <vector>

// The console's library of lists: a folder of data files, NAME.qsd, each written with the
// no-loss writer and given back byte for byte.
class ListLibrary {
public:
    enum class Result { Ok, BadName, NotFound, NotValid, CannotWrite };
    struct Entry {
        QString name;
        qint64 size = 0;
        QDateTime modified;
    };
    // The largest data file: the header, the power-on program and 222 more.
    static constexpr qsizetype kMaxFile = 23 + 223 * 1024;

    explicit ListLibrary(QString folder) : m_folder(std::move(folder)) {}

    // 1-64 letters, digits, spaces and . _ - , not starting with a dot: no path, no control
    // character, nothing a file system could take for more than a name.
    static bool ValidName(const QString& name);
    // True when the bytes are a data file as Open reads one, and no larger than one can be.
    static bool IsList(const QByteArray& bytes);

    std::vector<Entry> Lists() const;
    Result Read(const QString& name, QByteArray& bytes) const;
    Result Write(const QString& name, const QByteArray& bytes);
    Result Remove(const QString& name);

private:
    QString PathOf(const QString& name) const;

    QString m_folder;
};
