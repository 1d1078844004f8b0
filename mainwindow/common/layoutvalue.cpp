#include "mainwindow/common/layoutvalue.h"
#include "platform/runtime/inifile.h"
#include "platform/runtime/stringlist.h"

#include <QtGlobal>
#include <algorithm>
#include <vector>

TLayoutOptions LayoutOptions;

namespace {

int numberOr(const QString &text, int fallback)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : fallback;
}

// Where each item of a comma list stands in its text, by the rules of the
// reader (TStringList::SetCommaText): blanks around items are skipped, a
// quoted item runs to its closing quote, blanks also end an item that is not
// quoted.
// openQuote: the last item is a quote that the text ends without closing.
std::vector<std::pair<qsizetype, qsizetype>> itemSpans(const QString &text, bool &openQuote)
{
    std::vector<std::pair<qsizetype, qsizetype>> spans;
    openQuote = false;
    const qsizetype n = text.size();
    qsizetype i = 0;
    const auto skipBlanks = [&] {
        while (i < n && text[i].unicode() <= ' ')
            ++i;
    };
    skipBlanks();
    while (i < n) {
        const qsizetype start = i;
        if (text[i] == QLatin1Char('"')) {
            ++i;
            openQuote = true;
            while (i < n) {
                if (text[i] != QLatin1Char('"')) {
                    ++i;
                } else if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                    i += 2;
                } else {
                    ++i;
                    openQuote = false;
                    break;
                }
            }
        } else {
            while (i < n && text[i].unicode() > ' ' && text[i] != QLatin1Char(','))
                ++i;
        }
        spans.emplace_back(start, i - start);
        skipBlanks();
        if (i < n && text[i] == QLatin1Char(',')) {
            ++i;
            skipBlanks();
            if (i >= n)
                spans.emplace_back(n, 0);
        }
    }
    return spans;
}

// One item as written: in quotes when the reader would otherwise split it;
// an empty item as nothing.
QString itemText(const QString &item)
{
    return item.isEmpty() ? QString() : BuildLayoutValue({item});
}

} // namespace

void ReadLayoutOptionsFor(const TCustomIniFile &ini, const QString &section, int screenPixelsPerInch)
{
    LayoutOptions.LabelAutoSize = ini.ReadBool(QStringLiteral("Options"), QStringLiteral("LabelAutoSize"), false);
    int designed = ini.ReadInteger(QStringLiteral("DesignedPixelsPerInch"), section, 100);
    // A damaged value would divide by zero or blow every length up.
    if (designed < 24 || designed > 1200)
        designed = 100;
    LayoutOptions.DesignedPixelsPerInch = designed;
    LayoutOptions.ScreenPixelsPerInch = screenPixelsPerInch > 0 ? screenPixelsPerInch : 96;
}

int ScaleLayoutLength(int value)
{
    const qint64 scaled = qint64(value) * LayoutOptions.ScreenPixelsPerInch;
    const int designed = LayoutOptions.DesignedPixelsPerInch;
    const qint64 rounded = scaled >= 0 ? (scaled + designed / 2) / designed : -((-scaled + designed / 2) / designed);
    return int(qBound(qint64(-100000), rounded, qint64(100000)));
}

void ParseLayoutValue(TQvLayCompo &e, const QString &value)
{
    TStringList items;
    items.SetCommaText(value);
    auto item = [&](int i) { return i < items.Count() ? items[i] : QString(); };
    e.ClassName = item(0);
    e.Type = numberOr(item(1), 501);
    e.LeftText = item(2);
    e.TopText = item(3);
    e.WidthText = item(4);
    e.HeightText = item(5);
    e.Left = ScaleLayoutLength(numberOr(e.LeftText, 0));
    e.Top = ScaleLayoutLength(numberOr(e.TopText, 0));
    e.Width = ScaleLayoutLength(numberOr(e.WidthText, 0));
    e.Height = ScaleLayoutLength(numberOr(e.HeightText, 0));
    e.Caption = item(6);
    e.Table = item(7);
    e.Field = item(8).toUpper();
    e.LookupTable = item(9);
    e.LookupField = item(10);
    e.Transparent = item(11) == QLatin1String("1");
}

QString BuildLayoutValue(const QStringList &items)
{
    TStringList list(items);
    return list.CommaText();
}

QString ReplaceLayoutItems(const QString &value, const QList<std::pair<int, QString>> &items)
{
    bool openQuote = false;
    const std::vector<std::pair<qsizetype, qsizetype>> spans = itemSpans(value, openQuote);
    int count = int(spans.size());
    for (const auto &[index, text] : items)
        count = qMax(count, index + 1);
    QString result = value;
    // Replaced from the end, so that the earlier spans stay where they are.
    QList<std::pair<int, QString>> sorted = items;
    std::sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QString added;
    for (int i = int(spans.size()); i < count; ++i) {
        added += QLatin1Char(',');
        for (const auto &[index, text] : items)
            if (index == i)
                added += itemText(text);
    }
    if (spans.empty() && !added.isEmpty())
        added.remove(0, 1);   // the first item needs no separator
    else if (openQuote && !added.isEmpty()
             && std::none_of(items.cbegin(), items.cend(), [&](const auto &item) { return size_t(item.first) + 1 == spans.size(); }))
        added.prepend(QLatin1Char('"'));   // else the added items would belong to the open one
    const auto separator = [&](qsizetype at) {
        return at < 0 || at >= value.size() || value[at].unicode() <= ' ' || value[at] == QLatin1Char(',');
    };
    // Whether the first character beyond the blanks from at on (step -1:
    // before it) is a comma or the text's end: only between two of these is
    // an item written as nothing still read as an item.
    const auto commaBeyondBlanks = [&](qsizetype at, int step) {
        while (at >= 0 && at < value.size() && value[at].unicode() <= ' ')
            at += step;
        return at < 0 || at >= value.size() || value[at] == QLatin1Char(',');
    };
    for (const auto &[index, text] : sorted) {
        if (index < 0 || size_t(index) >= spans.size())
            continue;
        const auto [start, length] = spans[size_t(index)];
        // An item that touches its neighbour (after a closing quote, or one
        // before a text the reader takes as the next item) is set apart by
        // blanks; an empty one is written as "" unless commas stand on both
        // sides, so that it stays an item of its own.
        const bool apartBefore = separator(start - 1), apartAfter = separator(start + length);
        QString item = itemText(text);
        if (item.isEmpty() && !(commaBeyondBlanks(start - 1, -1) && commaBeyondBlanks(start + length, 1)))
            item = QStringLiteral("\"\"");
        if (!apartBefore)
            item.prepend(QLatin1Char(' '));
        if (!apartAfter)
            item.append(QLatin1Char(' '));
        result.replace(start, length, item);
    }
    return result + added;
}
