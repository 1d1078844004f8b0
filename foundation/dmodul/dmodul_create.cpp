// Creating a document database: the document table, the side tables in their
// order and the description files of a new database folder; the private
// scratch table TEMPDOC; the field descriptions of the open database; the
// sample documents of a first start.
#include "foundation/config.h"
#include "foundation/dmodul/dmodul.h"
#include "foundation/dmodul/dmshared.h"
#include "foundation/globals.h"
#include "platform/db/field.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/paths.h"

namespace {

constexpr int HelpContextTempDoc = 1984;

void logQuietly(const QString &message)
{
    try {
        WriteErrorLog(message);
    } catch (const Exception &) {
    }
}

} // namespace

// ---------------------------------------------------------------------------
// TEMPDOC

void TDModul::setupTempDocEvents()
{
    TableTmp.BeforeOpen = [this](TDataSet &) {
        if (!TableTmp.Database() || !TableTmp.Exists()) {
            CreateTempDocTable();
            logQuietly(m_session->PrivateDir() + TableTmp.TableName + QStringLiteral(" erzeugt"));
        }
    };
    TableTmp.BeforePost = [this](TDataSet &ds) {
        TField *id = ds.FindField(QStringLiteral("DOCID"));
        if (!id)
            return;
        if (IsNullOrZero(*id))
            id->setAsInteger(GetNextId(QStringLiteral("tmpDOCID")));
    };
}

void TDModul::CreateTempDocTable()
{
    const QString folder = m_session->PrivateDir();
    try {
        if (!m_privateDatabase)
            m_privateDatabase = std::make_unique<TDatabase>(m_session);
        if (m_privateDatabase->Connected() && m_privateDatabase->paramValue(QStringLiteral("PATH")) != folder)
            m_privateDatabase->Close();
        m_privateDatabase->DatabaseName = QStringLiteral("QVP_Private");
        m_privateDatabase->DriverName = QStringLiteral("STANDARD");
        m_privateDatabase->Params = {QStringLiteral("PATH=") + folder};
        TableTmp.setDatabase(m_privateDatabase.get());
        TTable table(m_privateDatabase.get());
        table.TableName = TableTmp.TableName;
        table.CreateTable(DokSQL.FieldDefs());
    } catch (const Exception &) {
        ShowErrorMessage(QStringLiteral("Tabelle TEMPDOC konnte in \"") + folder
                             + QStringLiteral("\" nicht erzeugt werden.\nStellen Sie sicher, dass jeder Anwender auf "
                                              "ein eigenes temporäres Verzeichnis (PrivateDir) zugreift."),
                         HelpContextTempDoc);
    }
}
