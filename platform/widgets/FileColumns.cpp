/*
 * Rewrites the display text of the size and date columns and leaves every other role and column to
 * the base proxy. If the source is not a QFileSystemModel, everything passes through unchanged.
 */
#include "platform/widgets/FileColumns.h"

#include "platform/ChineseTexts.h"

#include <QDateTime>
#include <QFileSystemModel>

namespace {

// The columns of QFileSystemModel.
constexpr int kSizeColumn = 1;
constexpr int kDateColumn = 3;

} // namespace

QVariant CFileColumns::data(const QModelIndex& index, int role) const {
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    const int column = index.column();
    if (!files || role != Qt::DisplayRole || (column != kSizeColumn && column != kDateColumn))
        return QIdentityProxyModel::data(index, role);
    // The file system model understands only its own indexes, so the proxy's index is mapped
    // before it is asked for sizes or dates.
    const QModelIndex source = mapToSource(index);
    if (column == kSizeColumn) {
        // Folders have no size; files in the base of 1024, as the desktop counts them.
        if (files->isDir(source))
            return QIdentityProxyModel::data(index, role);
        // Two decimals: 1536 bytes show as 1.50 in kilobytes.
        return ChineseLocale().formattedDataSize(files->size(source), 2,
                                                 QLocale::DataSizeTraditionalFormat);
    }
    const QDateTime modified = files->lastModified(source);
    return modified.isValid() ? ChineseLocale().toString(modified, QLocale::ShortFormat)
                              : QString();
}
