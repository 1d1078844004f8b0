#pragma once
// The check of the documents of the current search against their files
// ("Verknüpfungen prüfen"): records and versions whose files are gone are
// offered for deletion, files whose names hold invalid characters for
// renaming; at the end a search shows the faulty records the user kept.
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;
class TDModul;
class TField;

// Moves the file named in field to newName (without asking) unless both name
// the same file, then stores newName in the field, posting the row when it
// was browsing. A failed move changes nothing; a failed post moves the file
// back and leaves the field as it was. True when nothing had to be moved or
// the file and the field both have the new name.
bool SetFieldFileName(TField &field, const QString &newName);

// The name a file gets when its name holds invalid characters: the folder
// kept, the characters removed from the name, a number added while that name
// is taken. Equal to fileName when its name is valid.
QString CleanedFileName(const QString &fileName);

struct TCheckRecordsResult
{
    int Seen = 0;
    int Removed = 0;
    int Fixed = 0;
    QList<int> KeptIds;   // answered No, in order (twice when answered twice)
};

// Walks the rows of the data module's DokSQL. runSearch runs the final search
// of the kept records in the main window (unset: none).
TCheckRecordsResult CheckDocumentRecords(TDModul &dm, QWidget *parent,
                                         const std::function<void(const QStringList &lines)> &runSearch);
