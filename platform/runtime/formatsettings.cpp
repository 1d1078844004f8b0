#include "platform/runtime/formatsettings.h"

TFormatSettings::TFormatSettings()
    : ShortMonthNames{QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mrz"), QStringLiteral("Apr"),
                      QStringLiteral("Mai"), QStringLiteral("Jun"), QStringLiteral("Jul"), QStringLiteral("Aug"),
                      QStringLiteral("Sep"), QStringLiteral("Okt"), QStringLiteral("Nov"), QStringLiteral("Dez")},
      LongMonthNames{QStringLiteral("Januar"), QStringLiteral("Februar"), QString::fromUtf8("M\xC3\xA4rz"),
                     QStringLiteral("April"), QStringLiteral("Mai"), QStringLiteral("Juni"), QStringLiteral("Juli"),
                     QStringLiteral("August"), QStringLiteral("September"), QStringLiteral("Oktober"),
                     QStringLiteral("November"), QStringLiteral("Dezember")},
      ShortDayNames{QStringLiteral("So"), QStringLiteral("Mo"), QStringLiteral("Di"), QStringLiteral("Mi"),
                    QStringLiteral("Do"), QStringLiteral("Fr"), QStringLiteral("Sa")},
      LongDayNames{QStringLiteral("Sonntag"), QStringLiteral("Montag"), QStringLiteral("Dienstag"),
                   QStringLiteral("Mittwoch"), QStringLiteral("Donnerstag"), QStringLiteral("Freitag"),
                   QStringLiteral("Samstag")}
{
}

TFormatSettings FormatSettings;
