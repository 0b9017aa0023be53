#pragma once

#include <QString>
#include <QStringList>

// The framework's one-string filter form "Text|pattern|Text|pattern||" in Qt's form. Each
// entry keeps its display text exactly; "*.*" becomes "*", which is what it means there
// (every file, also one without a dot). Use with QFileDialog::HideNameFilterDetails, which
// shows only the display text, and a case-insensitive dialog filter, so that "*.qsd" finds
// "a.QSD" on a case-sensitive file system.
QStringList ToQtNameFilters(const QString& oneString);
