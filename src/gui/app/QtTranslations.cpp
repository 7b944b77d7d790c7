/*
 * Maps the four language indexes to locales and installs Qt's own translation catalogue for the
 * chosen one. install may be called again when the language changes; it first takes out the
 * catalogue it installed before.
 */
#include "gui/app/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace tessera {

QLocale QtTranslations::localeOfLanguage(int languageIndex) {
    switch (languageIndex) {
        case 1:
            return QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
        case 2:
            return QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan);
        case 3:
            return QLocale(QLocale::French, QLocale::France);
        default:
            return QLocale(QLocale::English, QLocale::UnitedStates);
    }
}

bool QtTranslations::install(int languageIndex, const QString& folder) {
    // The one translator object is reused, so any earlier catalogue is removed before it is
    // reloaded.
    if (installed_) {
        QCoreApplication::removeTranslator(&translator_);
        installed_ = false;
    }
    const QLocale locale = localeOfLanguage(languageIndex);
    QLocale::setDefault(locale);
    // English keeps Qt's untranslated texts, and the old catalogue has already been removed.
    if (locale.language() == QLocale::English) return true;
    const QString from =
        folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
    // "qt_xx" gathers the catalogues of every Qt module; qtbase holds the dialogs.
    if (!translator_.load(locale, QStringLiteral("qt"), QStringLiteral("_"), from) &&
        !translator_.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), from)) {
        return false;
    }
    installed_ = QCoreApplication::installTranslator(&translator_);
    return installed_;
}

}  // namespace tessera
