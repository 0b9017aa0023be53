#pragma once

#include <QString>
#include <QStringList>

// The framework's one-string filter form "Text|pattern|Text|pattern||" in Qt's form. Each
// entry keeps its display text exactly; its patterns match in both letter cases, so that
// "*.qsd" finds "a.QSD" on a case-sensitive file system. Use with
// QFileDialog::HideNameFilterDetails, which shows only the display text.
QStringList ToQtNameFilters(const QString& oneString);
