/*
 * Keeps at most one toolkit translator installed and swaps it on each call.
 */
#include "app/kit/toolkit_texts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace orvex {

void useToolkitTexts(const QString& locale)
{
    static std::unique_ptr<QTranslator> installed;
    // The old translator goes first, whatever the new locale is, so a switch to English or to a
    // language without a translation leaves no earlier language behind.
    if (installed) {
        QCoreApplication::removeTranslator(installed.get());
        installed.reset();
    }
    if (locale.isEmpty() || locale.startsWith(u"en"))
        return;
    auto translator = std::make_unique<QTranslator>();
    // Missing translations leave the toolkit in English, as before.
    if (!translator->load(QLocale(locale), QStringLiteral("qtbase"), QStringLiteral("_"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return;
    QCoreApplication::installTranslator(translator.get());
    installed = std::move(translator);
}

} // namespace orvex
