#pragma once
// Translations from a compiled gettext catalogue (".mo") that another package
// installed, such as the scanner drivers' German texts. Read without the
// process's locale: the program speaks German whatever the desktop's language.
#include <QByteArray>
#include <QHash>
#include <QString>

namespace shell {

class TMessageCatalogue
{
public:
    // The catalogue in these bytes; empty when they are no catalogue or any
    // string lies outside them. Texts with a context or a plural form are
    // left out; a catalogue that is not UTF-8 is read as Latin-1.
    static TMessageCatalogue fromData(const QByteArray &data);
    // The catalogue file (at most 16 MB, a regular file only); empty when
    // it is missing or damaged.
    static TMessageCatalogue fromFile(const QString &fileName);
    // The German texts of the scanner drivers (sane-backends), read once.
    static const TMessageCatalogue &scannerGerman();

    // The translation of text, or text itself when the catalogue has none.
    QString translate(const QByteArray &text) const;
    qsizetype size() const { return m_texts.size(); }

private:
    QHash<QByteArray, QString> m_texts;
};

} // namespace shell
