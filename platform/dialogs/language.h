#pragma once
// The language of Qt's own texts: the file dialogs, the calendars of date
// fields, the standard buttons and the context menus of edit fields speak
// German, and every widget formats with the German locale, whatever locale
// the machine runs with.
#include <QString>

class QCoreApplication;

// Sets the German locale as every widget's default and installs Qt's German
// translations (Debian package qt6-translations-l10n). Call it once, after the
// application object exists and before the first window is made. Returns an
// empty text when all is in place, else what is missing (the texts then stay
// in English).
QString UseGermanLanguage(QCoreApplication &app);
