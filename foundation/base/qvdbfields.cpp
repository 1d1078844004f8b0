#include "foundation/base/qvdbfields.h"
#include "foundation/base/globals.h"

#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/inifile.h"
#include "platform/runtime/paths.h"

namespace {

const QString KeyCaption = QStringLiteral("Caption");
const QString KeyVisible = QStringLiteral("Visible");
const QString KeyShowInSearchMenu = QStringLiteral("ShowInSearchMenu");
const QString KeyTabSheet = QStringLiteral("DBEditTabSh");
const QString KeyEditStyle = QStringLiteral("EditStyle");

void WriteSection(TCustomIniFile &ini, const QString &name, const QString &caption, int editStyle, int tabSheet,
                  bool showInSearchMenu, bool visible)
{
    ini.WriteString(name, KeyCaption, caption);
    ini.WriteBool(name, KeyVisible, visible);
    ini.WriteBool(name, KeyShowInSearchMenu, showInSearchMenu);
    ini.WriteInteger(name, KeyTabSheet, tabSheet);
    ini.WriteInteger(name, KeyEditStyle, editStyle);
}

} // namespace

QString EditStyleCaption(int editStyle)
{
    static const char *const captions[] = {
        "Eingabefeld", "Eingabefeld mit Liste", "Nur Auswahl aus Liste", "Eingabefeld mit strukturierter Liste",
        "Nur Auswahl aus strukturierter Liste", "Optionsfeld", "Mehrzeiliges Eingabefeld",
        "Formatiertes mehrzeiliges Eingabefeld", "Datum", "Zeit", "Datum und Zeit", "Grafik", "OLE-Container"};
    if (editStyle < 0 || editStyle > esLastEditStyle)
        return QString();
    return QString::fromUtf8(captions[editStyle]);
}

void TQvDBFields::Clear()
{
    m_names.clear();
    m_items.clear();
}

int TQvDBFields::IndexOfField(const QString &name) const
{
    for (int i = 0; i < m_names.size(); ++i)
        if (m_names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

TQvDBField *TQvDBFields::GetDBField(const QString &name) const
{
    const int i = IndexOfField(name);
    return i < 0 ? nullptr : m_items.at(size_t(i)).get();
}

QString TQvDBFields::GetFieldCaption(const QString &name) const
{
    const TQvDBField *f = GetDBField(name);
    return f ? f->Caption : name;
}

void TQvDBFields::AddDBField(const QString &name, const QString &caption, int editStyle, int tabSheet,
                             bool showInSearchMenu, bool visible)
{
    auto f = std::make_unique<TQvDBField>();
    f->Id = m_nextId++;
    f->FieldName = name.toUpper();
    f->ComponentName = QStringLiteral("QvDBField_") + f->FieldName;
    f->Caption = caption;
    f->Visible = visible;
    f->ShowInSearchMenu = showInSearchMenu;
    f->DBEditTabSh = tabSheet;
    f->EditStyle = quint8(editStyle);
    m_names.append(f->FieldName);
    m_items.push_back(std::move(f));
}

void TQvDBFields::SetDBField(int index, const QString &name, int editStyle, int tabSheet, bool showInSearchMenu,
                             bool visible, const QString &caption)
{
    if (index < 0 || index >= Count())
        return;
    TQvDBField *f = m_items.at(size_t(index)).get();
    f->FieldName = name.toUpper();
    f->ComponentName = QStringLiteral("QvDBField_") + f->FieldName;
    f->Caption = caption;
    f->Visible = visible;
    f->ShowInSearchMenu = showInSearchMenu;
    f->DBEditTabSh = tabSheet;
    f->EditStyle = quint8(editStyle);
    m_names[index] = f->FieldName;
}

void TQvDBFields::DeleteDBField(const QString &name)
{
    const int i = m_names.indexOf(name.toUpper());
    if (i < 0)
        return;
    m_names.removeAt(i);
    m_items.erase(m_items.begin() + i);
}

bool TQvDBFields::LoadFromFile(const QString &fileName)
{
    if (!FileExists(fileName))
        return false;
    TMemIniFile ini(fileName);
    Clear();
    for (const QString &section : ini.ReadSections()) {
        AddDBField(section, ini.ReadString(section, KeyCaption, section), ini.ReadInteger(section, KeyEditStyle, esEdit),
                   ini.ReadInteger(section, KeyTabSheet, 6), ini.ReadBool(section, KeyShowInSearchMenu, false),
                   ini.ReadBool(section, KeyVisible, true));
    }
    return true;
}

void TQvDBFields::SaveToFile(const QString &fileName) const
{
    TMemIniFile ini(fileName);
    ini.SetStrings(QStringList());
    // Whatever fails while collecting the sections, what was collected reaches
    // the disk before the error goes on.
    try {
        for (const auto &f : m_items)
            WriteSection(ini, f->FieldName, f->Caption, f->EditStyle, f->DBEditTabSh, f->ShowInSearchMenu, f->Visible);
    } catch (...) {
        ini.UpdateFile();
        throw;
    }
    ini.UpdateFile();
}

bool TQvDBFields::BuildFromDocumentTable(bool ask, const QString &fileName, const TDataSet &documentQuery)
{
    if (ask && FileExists(fileName)) {
        const QString question =
            QStringLiteral("Die Feldbeschreibungsdatei \"%1\" ist bereits vorhanden. Soll sie überschrieben werden ?").arg(fileName);
        if (MessageDlg(question, mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0) != mrYes)
            return false;
    }
    Clear();
    for (int i = 0; i < documentQuery.FieldCount(); ++i) {
        const QString name = documentQuery.Fields(i)->FieldName();
        AddDBField(name, name, esEdit, 6, false, true);
    }
    return true;
}

void TQvDBFields::AddMissingDescriptions(const TDataSet &documentQuery)
{
    for (int i = 0; i < documentQuery.FieldCount(); ++i) {
        const QString name = documentQuery.Fields(i)->FieldName();
        if (GetDBField(name))
            continue;
        WriteErrorLog(QStringLiteral("Fehler: Für das Datenbankfeld \"") + name
                      + QStringLiteral("\" wurde keine Feldbeschreibung gefunden. Es wurde eine Feldbeschreibung mit Standardwerten erstellt."));
        AddDBField(name, name, esEdit, 6, false, true);
    }
}

void WriteFieldDescription(const QString &fileName, const QString &name, const QString &caption, int editStyle,
                           int tabSheet, bool showInSearchMenu, bool visible)
{
    // Written in place: the other sections, and this one's position, stay.
    TMemIniFile ini(fileName);
    WriteSection(ini, name.toUpper(), caption, editStyle, tabSheet, showInSearchMenu, visible);
    ini.UpdateFile();
}
