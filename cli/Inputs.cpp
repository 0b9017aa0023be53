#include "cli/Inputs.h"

#include "cli/Messages.h"
#include "data/ListFile.h"
#include "platform/Gbk.h"
#include "platform/MessageText.h"
#include "res/Strings.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryFile>

#include <cstdio>

namespace inputs {
namespace {

constexpr qint64 kMaxListFile =
    static_cast<qint64>(qsd::kHeaderSize + (qsd::kMaxPrograms + 1) * qsd::kRecordSize);
// More than any text the editor stores, in any form of UTF-8.
constexpr qint64 kMaxText = 64 * 1024;
constexpr std::size_t kMaxTextBytes = 509;

// Standard input, up to `limit` bytes; false on a read error.
bool ReadStdin(qint64 limit, QByteArray& data) {
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return false;
    while (data.size() < limit) {
        const QByteArray piece = in.read(limit - data.size());
        if (piece.isEmpty())
            return in.error() == QFileDevice::NoError;
        data += piece;
    }
    return true;
}

int StdinFailed() {
    return say::Failure(kExitInput, Text(str::kSenderStdinFailed));
}

} // namespace

int ReadList(const QString& operand, qsd::Header& header, ProgramSlots& programs) {
    qsd::Result result;
    if (IsStdin(operand)) {
        QByteArray data;
        if (!ReadStdin(kMaxListFile, data))
            return StdinFailed();
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        result = qsd::ReadList(buffer, header, programs);
    } else {
        result = qsd::ReadList(QFile::encodeName(operand).constData(), header, programs);
    }
    switch (result) {
    case qsd::Result::Ok:
        return kExitDone;
    case qsd::Result::CannotOpen:
        return say::Failure(kExitInput, WithPath(str::kReadFailed, QFile::encodeName(operand)));
    default:
        return say::Failure(kExitInput, operand + QStringLiteral(": ") + Text(str::kNotValid));
    }
}

int ProgramText(const QString& operand, std::string& gbk) {
    QString text = operand;
    if (IsStdin(operand)) {
        QByteArray data;
        if (!ReadStdin(kMaxText, data))
            return StdinFailed();
        if (data.endsWith('\n'))
            data.chop(data.endsWith("\r\n") ? 2 : 1);
        text = QString::fromUtf8(data);
    }
    for (const char32_t c : text.toUcs4()) {
        if (c == 0xFFFD) // what a byte that is no UTF-8 becomes
            return say::Failure(kExitInput, Text(str::kSenderNotUtf8));
        if (c < 0x20 || c == 0x7F)
            return say::Failure(kExitInput,
                                QString::asprintf(str::kSenderControlChar, unsigned(c)));
        if (!gbk::CanEncode(c))
            return say::Failure(kExitInput,
                                QString::asprintf(str::kSenderNoGbk,
                                                  qUtf8Printable(QString::fromUcs4(&c, 1)),
                                                  unsigned(c)));
    }
    gbk = gbk::Encode(text);
    if (gbk.empty())
        return say::Failure(kExitInput, Text(str::kSenderNoText));
    if (gbk.size() > kMaxTextBytes)
        return say::Failure(kExitInput,
                            QString::asprintf(str::kSenderTextTooLong, int(gbk.size())));
    return kExitDone;
}

int CopyStdin(QTemporaryFile& copy) {
    QFile in;
    if (!copy.open() || !in.open(stdin, QIODevice::ReadOnly))
        return StdinFailed();
    for (;;) {
        const QByteArray piece = in.read(64 * 1024);
        if (piece.isEmpty())
            break;
        if (copy.write(piece) != piece.size())
            return StdinFailed();
    }
    if (in.error() != QFileDevice::NoError || !copy.flush())
        return StdinFailed();
    return kExitDone;
}

} // namespace inputs
