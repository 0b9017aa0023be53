/*
 * Makes Qt's own texts and the default locale Chinese.
 */
#include "platform/ChineseTexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

QLocale ChineseLocale() {
    return QLocale(QLocale::Chinese, QLocale::China);
}

void UseChineseTexts() {
    auto* qtTexts = new QTranslator(QCoreApplication::instance());
    // When the catalogue does not load, no translator is installed, but the locale below is still
    // set.
    if (qtTexts->load(QStringLiteral("qtbase_zh_CN"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qtTexts);
    // The file types' names (QMimeType::comment) follow the default locale.
    QLocale::setDefault(ChineseLocale());
}
