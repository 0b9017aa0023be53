#pragma once

#include <QFileIconProvider>
#include <QMimeDatabase>

// Icons and type names for the lists of the file dialogs, found from the names alone. Qt's
// own provider asks QMimeDatabase, which reads a file whose name does not settle its type:
// in /proc such a read can block for good (kmsg), and the program with it.
class CNameIconProvider : public QFileIconProvider {
public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;

private:
    QMimeType TypeByName(const QFileInfo& info) const;

    QMimeDatabase m_types;
};
