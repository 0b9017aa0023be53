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
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>

namespace inputs {
namespace {

constexpr qint64 kMaxListFile =
    static_cast<qint64>(qsd::kHeaderSize + (qsd::kMaxPrograms + 1) * qsd::kRecordSize);
// More than any text the editor stores, in any form of UTF-8.
constexpr qint64 kMaxText = 64 * 1024;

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

int ReadListBytes(const QString& operand, QByteArray& bytes) {
    if (IsStdin(operand)) {
        if (!ReadStdin(kMaxListFile, bytes))
            return StdinFailed();
    } else {
        QFile file(operand);
        if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly))
            return say::Failure(kExitInput, WithPath(str::kReadFailed, QFile::encodeName(operand)));
        bytes = file.read(kMaxListFile);
    }
    qsd::Header header{};
    ProgramSlots programs;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    if (qsd::ReadList(buffer, header, programs) != qsd::Result::Ok)
        return say::Failure(kExitInput, operand + QStringLiteral(": ") + Text(str::kNotValid));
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
        if (!ReadStdin(kMaxText, data))
            return StdinFailed();
        if (data.endsWith('\n'))
            data.chop(data.endsWith("\r\n") ? 2 : 1);
        text = QString::fromUtf8(data);
    }
    QString error;
    if (!textconv::ProgramTextBytes(text, gbk, error))
        return say::Failure(kExitInput, error);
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
