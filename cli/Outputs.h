#pragma once

#include <QString>

#include <functional>

class QIODevice;

// The files the commands write: "-" for standard output, else a file replaced as a whole.
// Each returns the exit status, the fault said when it is not 0.
namespace outputs {

inline bool IsStdout(const QString& output) {
    return output == QLatin1String("-");
}

// Whether `output` may be written: never the input itself (`input`, "-" for standard
// input; said by `ontoItself`, a message with the path), never a folder or other node that
// is no file, an existing file only with `force`.
int Check(const QString& output, const QString& input, bool force, const char* ontoItself);

// What `write` writes, on standard output or in place of the file `output`.
int Write(const QString& output, const std::function<bool(QIODevice&)>& write);

} // namespace outputs
