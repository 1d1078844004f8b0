#pragma once
// Field descriptions of the document table: caption, visibility, search-menu
// flag, record-editor page and edit style of every DOCUMENT column, kept in the
// description file "document.fld" beside the document database.
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class TDataSet;

// Edit styles of a field.
enum : quint8 {
    esEdit = 0, esEditList = 1, esListOnly = 2, esEditTreeList = 3, esTreeListOnly = 4,
    esCheckBox = 5, esMemo = 6, esRichMemo = 7, esDate = 8, esTime = 9, esDateTime = 10,
    esGraphic = 11, esOleContainer = 12,
    esLastEditStyle = esOleContainer
};

// The captions the field definition dialog offers, by edit style.
QString EditStyleCaption(int editStyle);

class TQvDBField
{
public:
    int Id = 0;
    QString ComponentName;   // "QvDBField_" + field name
    QString FieldName;       // upper case
    QString Caption;
    bool Visible = true;
    bool ShowInSearchMenu = false;
    int DBEditTabSh = 6;     // record-editor page: -1 the main part, 0.. the tab pages
    quint8 EditStyle = esEdit;
};

class TQvDBFields
{
public:
    TQvDBFields() = default;

    int Count() const { return int(m_items.size()); }
    TQvDBField *Items(int index) const { return m_items.at(size_t(index)).get(); }
    const QStringList &Names() const { return m_names; }

    void Clear();
    int IndexOfField(const QString &name) const;
    TQvDBField *GetDBField(const QString &name) const;
    QString GetFieldCaption(const QString &name) const;
    void AddDBField(const QString &name, const QString &caption, int editStyle, int tabSheet,
                    bool showInSearchMenu, bool visible);
    void SetDBField(int index, const QString &name, int editStyle, int tabSheet, bool showInSearchMenu,
                    bool visible, const QString &caption);
    void DeleteDBField(const QString &name);

    // Replaces the list by the sections of the file; false (list untouched) when it is missing.
    bool LoadFromFile(const QString &fileName);
    // Rewrites the whole file from the list, written to disk once (atomically).
    void SaveToFile(const QString &fileName) const;
    // One default description per column of the open document query. With ask and
    // an existing file the user is asked first; false when the answer is No.
    bool BuildFromDocumentTable(bool ask, const QString &fileName, const TDataSet &documentQuery);
    // For every column of the document query without a description: an
    // error-log line and a default description (caption = name, style 0, page
    // 6, not in the search menu, visible), kept in memory only.
    void AddMissingDescriptions(const TDataSet &documentQuery);

private:
    QStringList m_names;
    std::vector<std::unique_ptr<TQvDBField>> m_items;
    int m_nextId = 0;
};

// Writes or replaces the section of one field, keeping every other section.
void WriteFieldDescription(const QString &fileName, const QString &name, const QString &caption, int editStyle,
                           int tabSheet, bool showInSearchMenu, bool visible);
