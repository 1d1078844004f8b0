#pragma once
// INI files with the semantics of the classic Windows profile functions:
// sections and keys compare without regard to case, the file keeps its order,
// comments and unknown lines, section names may hold backslashes, a write
// changes only the line of its key. Files are read as UTF-8 when valid, else as
// Windows-1252, and written as UTF-8 through a temporary file that replaces the
// old one at once. Garbage lines, binary bytes and very long values are kept
// as they are and never break reading.
//
// TIniFile writes every change at once and rereads the file when another
// writer changed it; TMemIniFile reads the file once and writes only in
// UpdateFile. Both raise EInOutError when an existing file cannot be read, and
// EIniFileException when a change cannot be written.
#include "platform/runtime/caselesskey.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/exception.h"
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class EIniFileException : public Exception
{
public:
    using Exception::Exception;
};

class TCustomIniFile
{
public:
    virtual ~TCustomIniFile() = default;
    const QString &FileName() const { return m_fileName; }

    QString ReadString(const QString &section, const QString &key, const QString &def) const;
    // The text of a key, looked up once: false, with the text left alone,
    // when the key is missing (an empty value is there).
    bool FindString(const QString &section, const QString &key, QString &value) const;
    int ReadInteger(const QString &section, const QString &key, int def) const;
    bool ReadBool(const QString &section, const QString &key, bool def) const;   // any integer but 0 is true
    double ReadFloat(const QString &section, const QString &key, double def) const;
    TDateTime ReadDate(const QString &section, const QString &key, TDateTime def) const;
    TDateTime ReadDateTime(const QString &section, const QString &key, TDateTime def) const;
    TDateTime ReadTime(const QString &section, const QString &key, TDateTime def) const;

    void WriteString(const QString &section, const QString &key, const QString &value);
    void WriteInteger(const QString &section, const QString &key, int value);
    void WriteBool(const QString &section, const QString &key, bool value);        // "1" / "0"
    void WriteFloat(const QString &section, const QString &key, double value);
    void WriteDate(const QString &section, const QString &key, TDateTime value);
    void WriteDateTime(const QString &section, const QString &key, TDateTime value);
    void WriteTime(const QString &section, const QString &key, TDateTime value);

    QStringList ReadSection(const QString &section) const;         // key names
    QStringList ReadSections() const;                              // section names, first spelling, in order
    QStringList ReadSectionValues(const QString &section) const;   // raw lines (no blanks, no comments)
    // Calls f with each key of a section and its text, as FindString gives
    // it, in file order (a key written twice: its first line): for a reader
    // that wants most of a section's values and would otherwise look each up.
    // The views hold while the file's text stays as it is. False when the
    // section is not there.
    bool ForEachKey(const QString &section, const std::function<void(QStringView key, QStringView value)> &f) const;
    bool SectionExists(const QString &section) const;
    // Changes whenever the sections may have changed (a write, a reread of
    // the file), and is never the same for two files: what a caller worked
    // out from ReadSections holds while it stays.
    quint64 SectionsVersion() const;
    bool ValueExists(const QString &section, const QString &key) const;
    void EraseSection(const QString &section);
    void DeleteKey(const QString &section, const QString &key);
    virtual void UpdateFile();

    // The whole text as lines (without line ends).
    QStringList GetStrings() const;
    void SetStrings(const QStringList &lines);

    // Writing through can be held for a batch of changes: they reach the
    // file when it is switched on again (or by UpdateFile).
    bool WriteThrough() const { return m_writeThrough; }
    void SetWriteThrough(bool on);

    // The file holds a password or its hash: it is written readable by its
    // owner only (WriteBinaryFile's TFileReaders::OwnerOnly).
    bool OwnerOnly() const { return m_ownerOnly; }
    void SetOwnerOnly(bool on) { m_ownerOnly = on; }

protected:
    TCustomIniFile(const QString &fileName, bool writeThrough);
    void changed();

private:
    struct Section
    {
        QString name;
        qsizetype header = 0;    // line of "[name]"
        qsizetype end = 0;       // first line after the section
        bool first = true;       // the first section of its name (the one read)
        // The keys are found when the section is first read: each key's
        // first occurrence, in file order, with where its name and its value
        // stand on its line (trimmed); a section of many keys also gets a
        // hash by case-folded name (to the index in keys).
        struct Key
        {
            qsizetype line = 0;
            qsizetype nameStart = 0, nameLength = 0;
            qsizetype valueStart = 0, valueLength = 0;
        };
        mutable bool keysIndexed = false;
        mutable std::vector<Key> keys;
        mutable QHash<TCaselessKey, qsizetype> manyKeys;
    };

    void load() const;
    void reloadIfChanged() const;
    void index() const;
    const Section *find(const QString &section) const;
    void indexKeys(const Section &s) const;
    // A key of a section, nullptr when it is not there.
    const Section::Key *findKey(const Section *s, QStringView key) const;
    // The line of a key in a section, -1 when it is not there.
    qsizetype keyLine(const Section *s, QStringView key) const;
    QStringView keyName(const Section::Key &k) const { return line(k.line).mid(k.nameStart, k.nameLength); }
    QStringView keyValue(const Section::Key &k) const { return line(k.line).mid(k.valueStart, k.valueLength); }
    static QString fold(const QString &s) { return s.toCaseFolded(); }

    QString m_fileName;
    bool m_writeThrough;
    bool m_unsaved = false;   // changes not yet in the file
    bool m_ownerOnly = false;
    // The lines: after reading, views into the text read; the list of
    // strings is made only when something changes the lines or asks for them.
    QStringView line(qsizetype i) const
    {
        if (m_linesBuilt)
            return m_lines[i];
        const auto &span = m_spans[size_t(i)];
        return QStringView(m_text.constData() + span.first, span.second);
    }
    qsizetype lineCount() const;
    QStringList &lines() const;
    mutable QString m_text;
    mutable std::vector<std::pair<qsizetype, qsizetype>> m_spans;   // start, length in m_text
    mutable bool m_linesBuilt = true;
    mutable QStringList m_lines;
    mutable QString m_eol = QStringLiteral("\n");
    mutable bool m_bom = false;
    mutable std::vector<Section> m_sections;
    mutable QHash<TCaselessKey, size_t> m_sectionIndex;   // name -> first section of that name, + 1
    mutable bool m_indexed = false;
    // The last section looked up: reads come in runs on one section.
    mutable QString m_lastSection;
    mutable qsizetype m_lastFound = -1;   // index into m_sections, -1 when not there
    mutable quint64 m_indexCount = 0, m_lastIndexCount = 0;
    // What the file looked like when last read or written; a change of any
    // part (a writer replaces the file, so its inode changes) means reread.
    struct Stamp
    {
        quint64 inode = 0;
        qint64 size = -1;
        qint64 mtimeNs = 0;
        bool operator==(const Stamp &o) const { return inode == o.inode && size == o.size && mtimeNs == o.mtimeNs; }
    };
    static Stamp stampOf(const QString &fileName);
    mutable Stamp m_stamp;
};

class TIniFile : public TCustomIniFile
{
public:
    explicit TIniFile(const QString &fileName) : TCustomIniFile(fileName, true) {}
};

class TMemIniFile : public TCustomIniFile
{
public:
    explicit TMemIniFile(const QString &fileName) : TCustomIniFile(fileName, false) {}
};
