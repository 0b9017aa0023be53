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

// The columns and rows of the terminal on standard error; one that does not say is taken as
// 80 by 24.
struct TerminalSize {
    int columns;
    int rows;
};
TerminalSize Terminal();

} // namespace columns
