#pragma once

#include <QString>

#include <functional>

class QIODevice;

// Puts what `write` writes in place of the file at `path`, never losing the old one: the
// bytes go to a new file beside it, which is renamed over the old one only once every byte
// is written. A link is written through to the file it names. Refused before anything is
// written when the path exists and names no regular file (a folder, a pipe, a device):
// such a node is never replaced. `write` returns false when one of its writes failed.
// True once the new file is in place; on false the old file is as it was, and `reason`, when
// given, says why in the system's words (empty when the path names no regular file).
bool ReplaceFile(const QString& path, const std::function<bool(QIODevice&)>& write,
                 QString* reason = nullptr);
