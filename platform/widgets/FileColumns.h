#pragma once

#include <QIdentityProxyModel>

// The file dialogs' list as Qt's file system model gives it, with the sizes and dates in
// Chinese: the model writes them in the process's locale, English under C.
class CFileColumns : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override;
};
