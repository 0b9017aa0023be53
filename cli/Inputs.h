#pragma once

#include "data/QsdFile.h"

#include <QByteArray>
#include <QString>

#include <string>

class ProgramSlots;
class QFile;

// The operands of the commands: files named on the command line ("-" for standard input) and
// the text of a program. Each returns the exit status, the fault said when it is not 0.
namespace inputs {

inline bool IsStdin(const QString& operand) {
    return operand == QLatin1String("-");
}

// Up to `limit` bytes of the file `operand` ("-": standard input) into `data`. A pipe is read
// as a file is (process substitution, a FIFO, opened without waiting for a writer); a folder
// or a device is refused, and every failure says the system's reason.
int ReadBytes(const QString& operand, qint64 limit, QByteArray& data);

// The data file `operand` read into `programs`, as Open reads it.
int ReadList(const QString& operand, qsd::Header& header, ProgramSlots& programs);

// The bytes of the data file `operand`, checked to be one as Open checks it, with a screen
// number and a width a screen can take.
int ReadListBytes(const QString& operand, QByteArray& bytes);

// The text of a program, `operand` itself or standard input without its line end, as the
// GBK bytes the screen is sent. A character without a GBK form or a control character is
// refused by name, a text longer than the editor stores (509 bytes) refused, never cut.
int ProgramText(const QString& operand, std::string& gbk);

// `operand` open for reading in `file`, as ReadBytes opens it.
int Open(const QString& operand, QFile& file);

} // namespace inputs
