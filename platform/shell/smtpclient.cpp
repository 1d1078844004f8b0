#include "platform/shell/smtpclient.h"

#include "platform/shell/curlapi.h"

#include <cstring>
#include <memory>

namespace shell {
namespace {

// What the conversation showed so far: the last command sent, the last reply
// code, whether the envelope was begun and the first recipient refused.
struct SmtpTrace
{
    QByteArray lastCommand;
    QByteArray refusedRecipient;   // the RCPT TO the server answered with an error
    int refusedReply = 0;
    int lastReply = 0;
    QByteArray lastReplyText;      // the server's own words of its last reply
    bool envelopeBegun = false;
    bool mailSent = false;         // every byte of the mail was handed over
    int replyToMail = 0;           // the answer to the mail's end, 0 while none came
};

int smtpTraceCallback(CURL *, curl_infotype type, char *data, size_t size, void *user)
{
    auto *trace = static_cast<SmtpTrace *>(user);
    const QByteArray line(data, int(size));
    if (type == CURLINFO_HEADER_OUT) {
        trace->lastCommand = line.trimmed();
        if (line.startsWith("MAIL FROM"))
            trace->envelopeBegun = true;
    } else if (type == CURLINFO_HEADER_IN && line.size() >= 3) {
        bool ok = false;
        const int code = line.left(3).toInt(&ok);
        if (ok) {
            trace->lastReply = code;
            trace->lastReplyText = line.trimmed();
            if (trace->mailSent && !trace->replyToMail)
                trace->replyToMail = code;
        }
        if (ok && code >= 400 && trace->lastCommand.startsWith("RCPT TO") && trace->refusedRecipient.isEmpty()) {
            trace->refusedRecipient = trace->lastCommand;
            trace->refusedReply = code;
        }
    }
    return 0;
}

struct SmtpPayload
{
    const QByteArray *mail = nullptr;
    qsizetype offset = 0;
    SmtpTrace *trace = nullptr;
    const SmtpProgressFn *progress = nullptr;
};

size_t smtpReadCallback(char *buffer, size_t size, size_t count, void *user)
{
    auto *payload = static_cast<SmtpPayload *>(user);
    const qsizetype left = payload->mail->size() - payload->offset;
    const size_t n = std::min<size_t>(size * count, size_t(left));
    std::memcpy(buffer, payload->mail->constData() + payload->offset, n);
    payload->offset += qsizetype(n);
    if (payload->offset == payload->mail->size() && !payload->trace->mailSent) {
        // The last byte is handed over: the end of the mail goes out with it,
        // and what the server answers next is its answer to the mail.
        payload->trace->mailSent = true;
        payload->trace->replyToMail = 0;
    }
    if (payload->progress && *payload->progress)
        (*payload->progress)(payload->offset, payload->mail->size());
    return n;
}

QByteArray smtpUrl(const SmtpServer &server)
{
    QString host = server.host.trimmed();
    if (host.contains(u':') && !host.startsWith(u'['))
        host = u'[' + host + u']';
    const QString scheme = server.encryption == SmtpEncryption::Tls ? QStringLiteral("smtps") : QStringLiteral("smtp");
    return QStringLiteral("%1://%2:%3/").arg(scheme, host).arg(server.port).toUtf8();
}

QString serverName(const SmtpServer &server)
{
    return server.host.trimmed() + u':' + QString::number(server.port);
}

bool unreachableCode(CURLcode code)
{
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_LOGIN_DENIED:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_URL_MALFORMAT:
    case CURLE_USE_SSL_FAILED:
        return true;
    default:
        return false;
    }
}

long useSslOf(SmtpEncryption encryption)
{
    switch (encryption) {
    case SmtpEncryption::None: return CURLUSESSL_NONE;
    case SmtpEncryption::Offered: return CURLUSESSL_TRY;
    case SmtpEncryption::StartTls:
    case SmtpEncryption::Tls: break;
    }
    return CURLUSESSL_ALL;
}

// Why a connection did not come about, in the user's words where libcurl's
// are only technical.
QString connectionCause(CURLcode code, const QString &words)
{
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST: return QStringLiteral("der Rechnername ist unbekannt");
    case CURLE_COULDNT_CONNECT: return QStringLiteral("die Verbindung wird abgewiesen");
    case CURLE_OPERATION_TIMEDOUT: return QStringLiteral("keine Antwort in der Wartezeit");
    default: return words;
    }
}

SmtpResult runSmtp(const SmtpServer &server, const QString *sender, const QStringList &recipients, const QByteArray *mail,
                   const SmtpProgressFn &progress)
{
    SmtpResult result;
    if (server.host.trimmed().isEmpty()) {
        result.kind = SmtpResult::Unreachable;
        result.message = QStringLiteral("Es ist kein SMTP-Server eingestellt.");
        return result;
    }
    if (!curlReady()) {
        result.kind = SmtpResult::Unreachable;
        result.message = QStringLiteral("Die SMTP-Verbindung (libcurl) lässt sich nicht einrichten: ") + curl().error;
        return result;
    }
    const CurlApi &api = curl();
    std::unique_ptr<CURL, CurlEasyDeleter> easy(api.easyInit());
    if (!easy) {
        result.kind = SmtpResult::Failed;
        result.message = QStringLiteral("Nicht genug Speicher.");
        return result;
    }
    std::unique_ptr<curl_slist, CurlListDeleter> rcpt;
    char errorText[CURL_ERROR_SIZE] = {};
    SmtpTrace trace;
    SmtpPayload payload{mail, 0, &trace, &progress};
    CURL *c = easy.get();
    const QByteArray url = smtpUrl(server);
    api.easySetopt(c, CURLOPT_URL, url.constData());
    api.easySetopt(c, CURLOPT_ERRORBUFFER, errorText);
    api.easySetopt(c, CURLOPT_NOSIGNAL, 1L);
    api.easySetopt(c, CURLOPT_USE_SSL, long(useSslOf(server.encryption)));
    api.easySetopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(server.timeoutMs));
    // A server that stops answering for the whole time ends the transfer; a
    // slow but moving one may take as long as a large mail needs.
    api.easySetopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    api.easySetopt(c, CURLOPT_LOW_SPEED_TIME, long(std::max(1, server.timeoutMs / 1000)));
    api.easySetopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(std::max(1, server.timeoutMs / 1000)));
    api.easySetopt(c, CURLOPT_VERBOSE, 1L);
    api.easySetopt(c, CURLOPT_DEBUGFUNCTION, smtpTraceCallback);
    api.easySetopt(c, CURLOPT_DEBUGDATA, &trace);
    // The certificates OpenSSL's own variable names are trusted as well (an
    // own certificate authority of a company's mail server).
    const QByteArray caFile = qgetenv("SSL_CERT_FILE");
    if (!caFile.isEmpty())
        api.easySetopt(c, CURLOPT_CAINFO, caFile.constData());
    const QByteArray user = server.user.toUtf8(), password = server.password.toUtf8();
    if (!user.isEmpty()) {
        api.easySetopt(c, CURLOPT_USERNAME, user.constData());
        api.easySetopt(c, CURLOPT_PASSWORD, password.constData());
    }
    QByteArray from;
    if (mail) {
        from = '<' + sender->toUtf8() + '>';
        api.easySetopt(c, CURLOPT_MAIL_FROM, from.constData());
        for (const QString &r : recipients) {
            const QByteArray address = '<' + r.toUtf8() + '>';
            curl_slist *grown = api.slistAppend(rcpt.get(), address.constData());
            if (!grown) {
                result.kind = SmtpResult::Failed;
                result.message = QStringLiteral("Nicht genug Speicher.");
                return result;
            }
            (void)rcpt.release();
            rcpt.reset(grown);
        }
        api.easySetopt(c, CURLOPT_MAIL_RCPT, rcpt.get());
        api.easySetopt(c, CURLOPT_UPLOAD, 1L);
        api.easySetopt(c, CURLOPT_READFUNCTION, smtpReadCallback);
        api.easySetopt(c, CURLOPT_READDATA, &payload);
        api.easySetopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(mail->size()));
    } else {
        api.easySetopt(c, CURLOPT_CONNECT_ONLY, 1L);
    }
    const CURLcode code = api.easyPerform(c);
    result.replyCode = trace.lastReply;
    result.reply = QString::fromUtf8(trace.lastReplyText);
    if (code == CURLE_OK)
        return result;
    const QString words = QString::fromUtf8(errorText[0] ? errorText : api.easyStrerror(code));
    if (mail && trace.mailSent && trace.replyToMail == 0) {
        // The whole mail went out and the answer to it never came: the server
        // may have delivered it, and sending it again may give it twice.
        result.kind = SmtpResult::Unknown;
        result.message = QStringLiteral("Der SMTP-Server %1 hat nach dem Ende der Mail nicht mehr geantwortet (%2). Ob die Mail "
                                        "zugestellt wurde, ist unbekannt; bitte vor einem erneuten Senden beim Empfänger nachfragen.")
                             .arg(serverName(server), words);
    } else if (mail && !trace.refusedRecipient.isEmpty()) {
        result.kind = SmtpResult::RecipientRefused;
        result.replyCode = trace.refusedReply;
        const QByteArray cmd = trace.refusedRecipient;
        const int open = cmd.indexOf('<'), close = cmd.lastIndexOf('>');
        result.refused = open >= 0 && close > open ? QString::fromUtf8(cmd.mid(open + 1, close - open - 1)) : QString();
        result.message = QStringLiteral("Der SMTP-Server %1 lehnt den Empfänger \"%2\" ab (%3).")
                             .arg(serverName(server), result.refused, words);
    } else if ((!mail || !trace.envelopeBegun) && unreachableCode(code)) {
        result.kind = SmtpResult::Unreachable;
        if (code == CURLE_LOGIN_DENIED)
            result.message = QStringLiteral("Der SMTP-Server %1 lehnt die Anmeldung ab (%2).")
                                 .arg(serverName(server), trace.lastReply >= 400 ? result.reply : words);
        else if (code == CURLE_USE_SSL_FAILED)
            result.message = QStringLiteral("Der SMTP-Server %1 bietet keine verschlüsselte Verbindung (STARTTLS) an; "
                                            "ohne sie werden Anmeldung und Mail nicht gesendet.")
                                 .arg(serverName(server));
        else if (code == CURLE_PEER_FAILED_VERIFICATION)
            result.message = QStringLiteral("Der SMTP-Server %1 weist sich nicht mit einem vertrauenswürdigen Zertifikat aus (%2).")
                                 .arg(serverName(server), words);
        else if (code == CURLE_SSL_CONNECT_ERROR)
            result.message = QStringLiteral("Die verschlüsselte Verbindung zum SMTP-Server %1 kommt nicht zustande (%2).")
                                 .arg(serverName(server), words);
        else
            result.message = QStringLiteral("Der SMTP-Server %1 ist nicht erreichbar (%2).")
                                 .arg(serverName(server), connectionCause(code, words));
    } else {
        result.kind = SmtpResult::Failed;
        // The server's own words say why (a 554 of its spam filter), libcurl's
        // only that the reply was unexpected.
        const QString why = trace.lastReply >= 400 ? QString::fromUtf8(trace.lastReplyText) : words;
        result.message = QStringLiteral("Der SMTP-Server %1 hat die Mail nicht angenommen (%2).").arg(serverName(server), why);
    }
    return result;
}

} // namespace

bool smtpAvailable()
{
    if (!curlReady())
        return false;
    const curl_version_info_data *info = curl().versionInfo(CURLVERSION_NOW);
    for (const char *const *p = info ? info->protocols : nullptr; p && *p; ++p)
        if (std::strcmp(*p, "smtp") == 0)
            return true;
    return false;
}

SmtpResult smtpProbe(const SmtpServer &server)
{
    return runSmtp(server, nullptr, {}, nullptr, {});
}

SmtpResult smtpSend(const SmtpServer &server, const QString &sender, const QStringList &recipients, const QByteArray &mail,
                    const SmtpProgressFn &progress)
{
    return runSmtp(server, &sender, recipients, &mail, progress);
}

} // namespace shell
