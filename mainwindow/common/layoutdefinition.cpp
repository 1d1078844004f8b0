#include "mainwindow/common/layoutdefinition.h"
#include "mainwindow/common/layoutvalue.h"
#include "foundation/base/globals.h"
#include "foundation/base/qvdbfields.h"
#include "platform/runtime/inifile.h"
#include "platform/runtime/paths.h"

namespace {

const QString searchPanelSection = QStringLiteral("FormMain.PanelSearchFields");

struct TControlKind
{
    QString Kind;          // class name and type number: "TEdit,10"
    QString LookupTable;
    QString LookupField;
};

// The control kind of a field by its edit style; an empty kind for a style
// that has none.
TControlKind kindFor(const QString &field, int editStyle, bool onSearchPanel)
{
    if (onSearchPanel) {
        if (field == QLatin1String("APPLNAME"))
            return {QStringLiteral("TLookUpComboBox,40"), QStringLiteral("APPL"), QStringLiteral("APPLNAME")};
        switch (editStyle) {
        case esEdit: return {QStringLiteral("TEdit,10"), {}, {}};
        case esEditList:
        case esListOnly: return {QStringLiteral("TComboBox,30"), {}, {}};
        case esEditTreeList:
        case esTreeListOnly: return {QStringLiteral("TTreeComboBox,50"), {}, {}};
        case esCheckBox: return {QStringLiteral("TCheckBox,70"), {}, {}};
        case esMemo:
        case esRichMemo: return {QStringLiteral("TMemo,20"), {}, {}};
        case esDate:
        case esDateTime: return {QStringLiteral("TDateTimePicker,90"), {}, {}};
        case esTime: return {QStringLiteral("TDateTimePicker,91"), {}, {}};
        case esGraphic: return {QStringLiteral("TImage,80"), {}, {}};
        default: return {};
        }
    }
    if (field == QLatin1String("DOCID") || field == QLatin1String("USERNAME"))
        return {QStringLiteral("TDBText,101"), {}, {}};
    if (field == QLatin1String("APPLNAME"))
        return {QStringLiteral("TDBLookUpComboBox,141"), QStringLiteral("APPL"), QStringLiteral("APPLNAME")};
    if (field == QLatin1String("TEMPLATE"))
        return {QStringLiteral("TDBLookUpComboBox,141"), QStringLiteral("TEMPLATE"), QStringLiteral("TEMPLATENAME")};
    switch (editStyle) {
    case esEdit: return {QStringLiteral("TDBEdit,110"), {}, {}};
    case esEditList: return {QStringLiteral("TDBComboBox,130"), {}, {}};
    case esListOnly: return {QStringLiteral("TDBComboBox,131"), {}, {}};
    case esEditTreeList: return {QStringLiteral("TDBTreeComboBox,150"), {}, {}};
    case esTreeListOnly: return {QStringLiteral("TDBTreeComboBox,151"), {}, {}};
    case esCheckBox: return {QStringLiteral("TDBCheckBox,170"), {}, {}};
    case esMemo:
    case esRichMemo: return {QStringLiteral("TDBMemo,120"), {}, {}};
    case esDate:
    case esDateTime: return {QStringLiteral("TDBDateTimePicker,190"), {}, {}};
    case esTime: return {QStringLiteral("TDBDateTimePicker,191"), {}, {}};
    case esGraphic: return {QStringLiteral("TDBImage,180"), {}, {}};
    default: return {};
    }
}

const TQvDBField *visibleField(const TQvDBFields &fields, const QString &name)
{
    const TQvDBField *d = name.isEmpty() ? nullptr : fields.GetDBField(name.toUpper());
    return d && d->Visible ? d : nullptr;
}

} // namespace

QString BuildLayoutDefinition(const TQvDBFields &fields, int type, const QString &text, const QString &position,
                              bool onSearchPanel, bool transparent)
{
    const QString t = transparent ? QStringLiteral("1") : QStringLiteral("0");
    const QString field = text.toUpper();
    if (type == 1) {
        const TQvDBField *d = visibleField(fields, field);
        if (!d)
            return QString();
        return QStringLiteral("TLabel,1,") + position + QLatin1Char(',')
               + BuildLayoutValue({d->Caption, QStringLiteral("Doc"), field, QString(), QString(), t});
    }
    if ((type >= 10 && type <= 99) || (type >= 110 && type <= 199)) {
        const TQvDBField *d = visibleField(fields, field);
        if (!d)
            return QString();
        const TControlKind kind = kindFor(field, d->EditStyle, onSearchPanel);
        if (kind.Kind.isEmpty())
            return QString();
        return kind.Kind + QLatin1Char(',') + position + QLatin1Char(',')
               + BuildLayoutValue({d->Caption, QStringLiteral("Doc"), field}) + QLatin1Char(',')
               + BuildLayoutValue({kind.LookupTable}) + QLatin1Char(',') + BuildLayoutValue({kind.LookupField})
               + QLatin1Char(',') + t;
    }
    if (type == 101) {
        if (!visibleField(fields, field))
            return QString();
        // The transparency goes where the reader takes it (the last item).
        return QStringLiteral("TDBText,101,") + position + QStringLiteral(",,Doc,") + BuildLayoutValue({field})
               + QStringLiteral(",,,") + t;
    }
    if (type == 501)
        return QStringLiteral("TLabel,501,") + position + QLatin1Char(',')
               + BuildLayoutValue({text, QString(), QString(), QString(), QString(), t});
    if (type >= 520 && type <= 524)
        return QStringLiteral("TBevel,") + QString::number(type) + QLatin1Char(',') + position + QStringLiteral(",,,,")
               + t;
    if (type == 540)
        return QStringLiteral("TGroupBox,540,") + position + QLatin1Char(',')
               + BuildLayoutValue({text, QString(), QString(), QString(), QString(), t});
    if (type == 550)
        return QStringLiteral("TImage,550,") + position + QLatin1Char(',')
               + BuildLayoutValue({text, QString(), QString(), QString(), QString(), t});
    return QStringLiteral("TLabel,501,") + position + QLatin1Char(',')
           + BuildLayoutValue({QStringLiteral("Fehler, ungültige Typ-Nummer: ") + QString::number(type), QString(),
                               QString(), t});
}

bool UpdateLayoutFile(const QString &fileName, const TQvDBFields &fields)
{
    if (!FileExists(fileName)) {
        writeErrorLogQuietly(QStringLiteral("UpdateLayoutFile: Layoutdatei nicht gefunden"));
        return false;
    }
    TMemIniFile ini(fileName);
    for (const QString &section : ini.ReadSections()) {
        if (section.compare(QLatin1String("Options"), Qt::CaseInsensitive) == 0
            || section.compare(QLatin1String("DesignedPixelsPerInch"), Qt::CaseInsensitive) == 0)
            continue;
        const bool onSearchPanel = section.compare(searchPanelSection, Qt::CaseInsensitive) == 0;
        for (const QString &key : ini.ReadSection(section)) {
            TQvLayCompo entry;
            ParseLayoutValue(entry, ini.ReadString(section, key, QString()));
            if (entry.Type < 1 || entry.Type > 499)
                continue;
            const QString position = QStringList{entry.LeftText, entry.TopText, entry.WidthText, entry.HeightText}.join(u',');
            const QString value = BuildLayoutDefinition(fields, entry.Type, entry.Field, position, onSearchPanel,
                                                        entry.Transparent);
            if (value.isEmpty())
                ini.DeleteKey(section, key);
            else
                ini.WriteString(section, key, value);
        }
    }
    ini.UpdateFile();
    return true;
}
