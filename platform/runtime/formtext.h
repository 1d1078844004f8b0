#pragma once
// Form text: the readable text in which controls store their design-time
// properties and child objects:
//
//   object Grid1: TSomeControl
//     RowCount = 2
//     Options = [goEditing, goTabs]
//     Caption = 'Eintr'#228'ge'
//     Items = <
//       item
//         Width = 40
//       end>
//     object Grid1Column1: TSomeColumn
//       Visible = False
//     end
//   end
//
// Values are identifiers (also True/False and enumeration names), integers,
// floating-point numbers (12.5, 1E-3), strings (quoted parts with '' for a
// quote and #n character codes, joined by "+" across lines), sets of
// identifiers, lists of plain values in parentheses and collections of items:
//
//     Items.Strings = (
//       'Rechnung'
//       'Mahnung') This
// unit reads and writes the text; what the properties mean is the business
// of each control.
#include "platform/runtime/exception.h"

#include <QString>
#include <QStringList>
#include <cstddef>
#include <utility>
#include <vector>

// One property value of a form text.
struct TFormValue
{
    enum Kind { vkIdent, vkInteger, vkString, vkSet, vkCollection, vkFloat, vkList };
    Kind ValueKind = vkIdent;
    QString Text;                 // identifier or string
    long long Number = 0;
    double Float = 0;             // vkFloat
    std::vector<TFormValue> ListItems;   // vkList: identifiers, numbers and strings
    QStringList Items;            // set elements
    // Collection items: each a list of (name, value).
    std::vector<std::vector<std::pair<QString, TFormValue>>> CollectionItems;

    // Readers that raise EReadError ("Ungültiger Eigenschaftswert") on the
    // wrong kind or an out-of-range number.
    QString AsString() const;
    int AsInteger() const;
    bool AsBoolean() const;
    QString AsIdent() const;
    double AsFloat() const;       // a float or an integer

    static TFormValue Ident(const QString &s);
    static TFormValue Integer(long long n);
    static TFormValue String(const QString &s);
    static TFormValue Set(const QStringList &items);
    static TFormValue Boolean(bool b);
    static TFormValue Collection();
    static TFormValue FloatNumber(double d);
    static TFormValue List(std::vector<TFormValue> items = {});
};

// The properties of one object as written, in order.
using TFormProperties = std::vector<std::pair<QString, TFormValue>>;

// One object of a form text with its properties and child objects.
struct TFormObject
{
    QString Name;
    QString ClassName;
    TFormProperties Properties;
    std::vector<TFormObject> Children;
};

// Reads the text of one object (raises EReadError) and writes it back.
TFormObject ParseFormText(const QString &text);
QString FormatFormText(const TFormObject &object);

// The errors a property mapping raises.
[[noreturn]] void RaiseInvalidPropertyValue();                       // "Ungültiger Eigenschaftswert"
[[noreturn]] void RaiseUnknownProperty(const QString &name);         // "Eigenschaft <name> existiert nicht"
[[noreturn]] void RaiseClassNotFound(const QString &className);      // "Klasse <name> nicht gefunden"

// A property name compared as form texts do: without regard to case.
bool SameFormName(const QString &name, const char *expected);

// Enumerations written by name: the names are listed in the order of the
// enumeration's values.
template <typename E, std::size_t N>
QString FormEnumName(E value, const char *const (&names)[N])
{
    const std::size_t i = std::size_t(value);
    return i < N ? QString::fromLatin1(names[i]) : QString();
}

template <typename E, std::size_t N>
E FormEnumValue(const TFormValue &v, const char *const (&names)[N])
{
    const QString ident = v.AsIdent();
    for (std::size_t i = 0; i < N; ++i)
        if (SameFormName(ident, names[i]))
            return E(i);
    RaiseInvalidPropertyValue();
}
