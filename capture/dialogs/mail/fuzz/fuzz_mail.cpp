// libFuzzer target: a dropped mail of arbitrary bytes read by the mail
// parser. The reading must end, keep within its bounds of parts, and give a
// header of whole CR LF lines.
#include "capture/dialogs/mail/mailmime.h"
#include "capture/dialogs/mail/mailparse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray raw(reinterpret_cast<const char *>(data), qsizetype(size));
    RMailProperties mail;
    ParseMailText(raw, mail);
    if (!mail.Header.isEmpty() && !mail.Header.endsWith(QLatin1String("\r\n")))
        __builtin_trap();
    if (mail.AttachmentNames.size() > MaxMimeParts)
        __builtin_trap();
    if (mail.To.isEmpty() || mail.Mailer.isEmpty())
        __builtin_trap();   // they have their defaults
    // Decoding never grows a text beyond what its bytes can hold.
    const QString subject = DecodeEncodedWords(QString::fromLatin1(raw.left(4096)));
    if (subject.size() > 4 * 4096)
        __builtin_trap();
    return 0;
}
