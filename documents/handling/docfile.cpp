// Creating a new document's file.
#include "documents/handling/docfile.h"

#include "documents/placeholders/templates.h"
#include "foundation/dmodul/dmodul.h"
#include "foundation/base/qvfileutil.h"
#include "platform/runtime/paths.h"

namespace {

QString fileFieldText(const TDataSet &ds, const QString &field)
{
    TField *f = ds.FindField(field);
    return f ? f->AsString() : QString();
}

} // namespace

bool CreateDocumentFile(TDModul &dm)
{
    // The templates and the folder come from the document's own type.
    const QString applName = fileFieldText(dm.DokSQL, QStringLiteral("APPLNAME"));
    if (dm.ApplTable.Active() && fileFieldText(dm.ApplTable, QStringLiteral("APPLNAME")) != applName)
        dm.ApplTable.Locate(QStringLiteral("APPLNAME"), Variant(applName));
    const bool fileType = fileFieldText(dm.ApplTable, QStringLiteral("DOCTYPE")).startsWith(u'D', Qt::CaseInsensitive);

    const QString templateFile = GetTemplateFile();
    // A template was asked for (by the document or its type) but could not be
    // found: the lookup has said so, and no file is started from nothing.
    const QString shellNew = fileFieldText(dm.ApplTable, QStringLiteral("SHELLNEWVALUE"));
    const bool templateAsked = !fileFieldText(dm.DokSQL, QStringLiteral("TEMPLATE")).isEmpty()
                               || shellNew.compare(QStringLiteral("FileName"), Qt::CaseInsensitive) == 0;
    const bool templateMissing = templateAsked && templateFile.isEmpty();
    TField *fileName = dm.DokSQL.FindField(QStringLiteral("FILENAME"));
    if (fileName && fileName->AsString() == AutoFileNameTag && fileType && !templateFile.isEmpty())
        fileName->setAsString(AutoFileNameTag + ExtractFileExt(templateFile));

    dm.DokSQL.Post();
    dm.ShowNewDocumentInSearch();
    if (!fileType)
        return false;

    const QString file = dm.GetDocFileName();
    if (file.startsWith(AutoFileNameTag) || templateMissing)   // no name, or nothing to make the file from
        return false;
    const bool result = CreateFileFromTemplate(templateFile, file);
    if (FileExists(file))
        SetReadOnlyAttr(file, 0);
    return result;
}

bool CreateDocumentFile()
{
    return DModul && CreateDocumentFile(*DModul);
}
