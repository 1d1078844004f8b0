// Mails dropped on the window (message/rfc822 or Outlook data, ".eml" and
// ".msg" files) become mail documents with the values of the drop point.
#include "mainwindow/window/formmain.h"
#include "capture/dialogs/mail/maildrop.h"
#include "capture/dialogs/mail/mailview.h"
#include "capture/dialogs/mail/outlookmail.h"
#include "capture/tools/dmcomps.h"
#include "documents/handling/docexec.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/db/dataset.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/textcodec.h"

namespace {

bool mailDropShowsEditor(TDModul &dm)
{
    return AdminCfg.ShowPropDlg && dm.Host().HasRecordEditor();
}

} // namespace


int TFormMain::ImportDroppedMails(const TStringList &presets)
{
    if (!m_oleDropTarget || !m_dm.DokSQL.Active())
        return 0;
    const QString format = m_oleDropTarget->CustomFormats.value(m_oleDropTarget->MatchedCustomFormat);
    const QByteArray data = m_oleDropTarget->GetFormatData(format);
    const TStringList values = BuildImportValues(presets, QString());
    bool added = false;
    try {
        if (format == MailDropFormatRfc822)
            added = ImportRawMail(m_dm, data, values, mailDropShowsEditor(m_dm));
        else if (format == MailDropFormatOutlook)
            added = ImportOutlookMessageData(m_dm, data, values, mailDropShowsEditor(m_dm));
        else
            throw Exception(MailNotReadableText());
    } catch (const Exception &e) {
        if (e.message() != MailNotReadableText())
            throw;
        MessageDlg(MailNotReadableText(), mtError, TMsgDlgButtons{mbOK}, 0);
    }
    return added ? 1 : 0;
}

QStringList TFormMain::ImportDroppedMailFiles(const QStringList &files, const TStringList &presets)
{
    QStringList others;
    for (const QString &file : files) {
        if (!IsMailFileName(file)) {
            others << file;
            continue;
        }
        if (!m_dm.DokSQL.Active())
            break;
        const TStringList values = BuildImportValues(presets, file);
        try {
            if (file.endsWith(QLatin1String(".msg"), Qt::CaseInsensitive)) {
                ImportOutlookMessageFile(m_dm, file, values, mailDropShowsEditor(m_dm));
            } else {
                QByteArray raw;
                try {
                    raw = ReadBinaryFile(file);
                } catch (const Exception &) {
                    throw Exception(MailNotReadableText());
                }
                ImportRawMail(m_dm, raw, values, mailDropShowsEditor(m_dm));
            }
        } catch (const Exception &e) {
            // A mail that cannot be read is told and the next one follows;
            // any other failure ends the drop.
            if (e.message() != MailNotReadableText())
                throw;
            MessageDlg(MailNotReadableText() + QStringLiteral("\r") + file, mtError, TMsgDlgButtons{mbOK}, 0);
        }
    }
    return others;
}
