#include "platform/shell/httpfetch.h"

#include "platform/shell/curlapi.h"

#include <QUrl>

#include <algorithm>
#include <memory>

namespace shell {
namespace {

struct FetchSink
{
    QByteArray *content = nullptr;
    qint64 maxBytes = 0;
    bool tooLarge = false;
};

// Takes what arrives while it fits into the size limit; a byte more ends the
// transfer (libcurl then reports a write error).
size_t fetchWriteCallback(char *data, size_t size, size_t count, void *user)
{
    auto *sink = static_cast<FetchSink *>(user);
    const size_t n = size * count;
    if (qint64(sink->content->size()) + qint64(n) > sink->maxBytes) {
        sink->tooLarge = true;
        return 0;
    }
    sink->content->append(data, qsizetype(n));
    return n;
}

QString megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', bytes % (1024 * 1024) == 0 ? 0 : 1);
}

} // namespace

HttpFetchResult httpFetch(const QString &url, const HttpFetchLimits &limits)
{
    HttpFetchResult result;
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || parsed.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        result.kind = HttpFetchResult::BadAddress;
        result.message = QStringLiteral("Die Adresse \"%1\" kann nicht geladen werden: nur http- und https-Adressen werden unterstützt.")
                             .arg(url);
        return result;
    }
    if (!curlReady()) {
        result.kind = HttpFetchResult::Failed;
        result.message = QStringLiteral("Die Adresse \"%1\" kann nicht geladen werden: libcurl lässt sich nicht einrichten (%2).")
                             .arg(url, curl().error);
        return result;
    }
    const CurlApi &api = curl();
    std::unique_ptr<CURL, CurlEasyDeleter> easy(api.easyInit());
    if (!easy) {
        result.kind = HttpFetchResult::Failed;
        result.message = QStringLiteral("Nicht genug Speicher.");
        return result;
    }
    CURL *c = easy.get();
    QByteArray content;
    FetchSink sink{&content, std::max<qint64>(0, limits.maxBytes), false};
    char errorText[CURL_ERROR_SIZE] = {};
    const QByteArray address = parsed.toEncoded();
    const long timeoutMs = std::max(1, limits.timeoutMs);
    api.easySetopt(c, CURLOPT_URL, address.constData());
    api.easySetopt(c, CURLOPT_ERRORBUFFER, errorText);
    api.easySetopt(c, CURLOPT_NOSIGNAL, 1L);
    api.easySetopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    api.easySetopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    api.easySetopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    api.easySetopt(c, CURLOPT_MAXREDIRS, 10L);
    api.easySetopt(c, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    api.easySetopt(c, CURLOPT_TIMEOUT_MS, timeoutMs);
    // A declared length above the limit is refused before anything is read.
    api.easySetopt(c, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(sink.maxBytes));
    api.easySetopt(c, CURLOPT_WRITEFUNCTION, fetchWriteCallback);
    api.easySetopt(c, CURLOPT_WRITEDATA, &sink);
    const QByteArray caFile = qgetenv("SSL_CERT_FILE");
    if (!caFile.isEmpty())
        api.easySetopt(c, CURLOPT_CAINFO, caFile.constData());
    const CURLcode code = api.easyPerform(c);
    long status = 0;
    api.easyGetinfo(c, CURLINFO_RESPONSE_CODE, &status);
    result.httpStatus = int(status);
    const char *type = nullptr;
    if (api.easyGetinfo(c, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type)
        result.contentType = QString::fromLatin1(type);
    const QString words = QString::fromUtf8(errorText[0] ? errorText : api.easyStrerror(code));
    if (sink.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        result.kind = HttpFetchResult::TooLarge;
        result.message = QStringLiteral("Der Inhalt der Adresse \"%1\" ist größer als %2 MB und wird nicht geladen.")
                             .arg(url, megabytes(sink.maxBytes));
    } else if (code == CURLE_OPERATION_TIMEDOUT) {
        result.kind = HttpFetchResult::TimedOut;
        result.message = QStringLiteral("Der Server der Adresse \"%1\" hat nicht innerhalb der Frist von %2 s geantwortet.")
                             .arg(url, QString::number(double(timeoutMs) / 1000.0, 'g', 3));
    } else if (code == CURLE_COULDNT_RESOLVE_HOST || code == CURLE_COULDNT_CONNECT || code == CURLE_COULDNT_RESOLVE_PROXY) {
        result.kind = HttpFetchResult::Unreachable;
        result.message = QStringLiteral("Der Server der Adresse \"%1\" ist nicht erreichbar (%2).").arg(url, words);
    } else if (code == CURLE_UNSUPPORTED_PROTOCOL) {
        result.kind = HttpFetchResult::BadAddress;
        result.message = QStringLiteral("Die Adresse \"%1\" leitet auf eine Adresse weiter, die nicht geladen wird (%2).").arg(url, words);
    } else if (code != CURLE_OK) {
        result.kind = HttpFetchResult::Failed;
        result.message = QStringLiteral("Die Adresse \"%1\" kann nicht geladen werden (%2).").arg(url, words);
    } else if (status >= 400) {
        result.kind = HttpFetchResult::HttpError;
        result.message = QStringLiteral("Der Server meldet für die Adresse \"%1\" den Fehler %2.").arg(url).arg(status);
    } else {
        result.content = std::move(content);
    }
    return result;
}

} // namespace shell
