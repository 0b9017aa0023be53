#include "cli/Inputs.h"

#include "cli/Messages.h"
#include "comm/protocol/ListFit.h"
#include "data/ListFile.h"
#include "data/ProgramSlots.h"
#include "platform/MessageText.h"
#include "res/Strings.h"
#include "tools/ProgramText.h"

#include <QBuffer>
#include <QFile>
#include <QStringDecoder>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace inputs {
namespace {

constexpr qint64 kMaxListFile =
    static_cast<qint64>(qsd::kHeaderSize + (qsd::kMaxPrograms + 1) * qsd::kRecordSize);
// More than any text the editor stores, in any form of UTF-8.
constexpr qint64 kMaxText = 64 * 1024;

int Unreadable(const QString& operand, const std::string& reason) {
    if (IsStdin(operand))
        return say::Failure(kExitInput, Text(str::kSenderStdinFailed), reason);
    return say::Failure(kExitInput, WithPath(str::kReadFailed, QFile::encodeName(operand)), reason);
}

int NotAList(const QString& operand) {
    return say::Failure(kExitInput, operand + QStringLiteral(": ") + Text(str::kNotValid));
}

// The file descriptor of `path` open for reading, or -1 with `reason` set.
int OpenFd(const QString& path, std::string& reason) {
    // Not waiting for a FIFO's writer: with none, it reads as empty.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        reason = std::strerror(errno);
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        reason = std::strerror(errno);
    else if (S_ISDIR(info.st_mode))
        reason = std::strerror(EISDIR);
    else if (!S_ISREG(info.st_mode) && !S_ISFIFO(info.st_mode))
        reason = str::kSenderNotAFile;
    else
        return fd;
    ::close(fd);
    return -1;
}

// The bytes of the data file `operand`, and the list they hold.
int ReadListFrom(const QString& operand, QByteArray& bytes, qsd::Header& header,
                 ProgramSlots& programs) {
    // A byte past the largest list, so that a longer file is refused as a file is.
    if (const int status = ReadBytes(operand, kMaxListFile + 1, bytes))
        return status;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return qsd::ReadList(buffer, header, programs) == qsd::Result::Ok ? kExitDone
                                                                      : NotAList(operand);
}

} // namespace

int Open(const QString& operand, QFile& file) {
    std::string reason;
    const int fd = IsStdin(operand) ? ::dup(STDIN_FILENO) : OpenFd(operand, reason);
    if (fd < 0)
        return Unreadable(operand, reason.empty() ? std::strerror(errno) : reason);
    if (!file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return Unreadable(operand, file.errorString().toStdString());
    }
    return kExitDone;
}

int ReadBytes(const QString& operand, qint64 limit, QByteArray& data) {
    QFile file;
    if (const int status = Open(operand, file))
        return status;
    while (data.size() < limit) {
        const QByteArray piece = file.read(limit - data.size());
        if (piece.isEmpty())
            break;
        data += piece;
    }
    if (file.error() != QFileDevice::NoError)
        return Unreadable(operand, file.errorString().toStdString());
    return kExitDone;
}

int ReadList(const QString& operand, qsd::Header& header, ProgramSlots& programs) {
    QByteArray bytes;
    return ReadListFrom(operand, bytes, header, programs);
}

int ReadListBytes(const QString& operand, QByteArray& bytes) {
    qsd::Header header{};
    ProgramSlots programs;
    if (const int status = ReadListFrom(operand, bytes, header, programs))
        return status;
    // Published, it would be refused by every screen it reaches.
    if (const ListFit fit = ListFitsScreen(header.screenNo, header.width); fit != ListFit::Fits)
        return say::Failure(kExitInput, operand + QStringLiteral(": ") +
                                            QString::fromStdString(ListFitMessage(
                                                fit, header.screenNo, header.width)));
    return kExitDone;
}

int ProgramText(const QString& operand, std::string& gbk) {
    QString text = operand;
    if (IsStdin(operand)) {
        QByteArray data;
        // A byte more than is taken tells a longer text, which is not measured further.
        if (const int status = ReadBytes(operand, kMaxText + 1, data))
            return status;
        if (data.size() > kMaxText)
            return say::Failure(kExitInput, QString::asprintf(str::kSenderTextFar, int(kMaxText)));
        if (data.endsWith('\n'))
            data.chop(data.endsWith("\r\n") ? 2 : 1);
        // Bytes that are no UTF-8 are said as such where they are decoded: a U+FFFD in the
        // text itself is a character without a GBK form, as any other.
        QStringDecoder utf8(QStringDecoder::Utf8);
        text = utf8.decode(data);
        if (utf8.hasError())
            return say::Failure(kExitInput, QString::fromUtf8(str::kSenderNotUtf8));
    }
    QString error;
    if (!textconv::ProgramTextBytes(text, gbk, error))
        return say::Failure(kExitInput, error);
    return kExitDone;
}

} // namespace inputs
