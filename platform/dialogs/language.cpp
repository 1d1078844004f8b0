#include "platform/dialogs/language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

QString UseGermanLanguage(QCoreApplication &app)
{
    const QLocale german(QLocale::German, QLocale::Germany);
    QLocale::setDefault(german);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // qt_de is the catalogue of Qt's modules (qtbase_de for the widgets).
    auto *translator = new QTranslator(&app);
    if (!translator->load(german, QStringLiteral("qt"), QStringLiteral("_"), folder)) {
        delete translator;
        return QStringLiteral("Die deutschen Texte von Qt (qt_de.qm) fehlen in ") + folder
            + QStringLiteral(": Dateiauswahl und Kalender erscheinen englisch. Abhilfe: Paket qt6-translations-l10n installieren.");
    }
    app.installTranslator(translator);
    return QString();
}
