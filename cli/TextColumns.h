#pragma once

#include <QString>

// Text laid out in the columns of a terminal, where a Chinese character takes two.
namespace columns {

// The columns `text` takes.
int Width(const QString& text);
// `text` followed by spaces up to `width` columns.
QString Padded(const QString& text, int width);
// As much of `text` as fits `width` columns.
QString Cut(const QString& text, int width);

} // namespace columns
