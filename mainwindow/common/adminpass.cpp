#include "mainwindow/common/adminpass.h"
#include "foundation/base/config.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

QString AdminPassHash;

namespace {

const QString hashPrefix = QStringLiteral("$pbkdf2-sha256$");
constexpr int saltBytes = 16;
constexpr int hashBytes = 32;

QString shifted(const QString &text, int delta)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        const ushort code = text.at(i).unicode();
        // Codes above 255 never came out of the old transform; they keep
        // their high byte and shift the low one as it did.
        result.append(QChar(ushort((code & 0xFF00) | ((code + delta) & 0xFF))));
    }
    return result;
}

QByteArray derive(const QString &password, const QByteArray &salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUpper().toUtf8(), salt,
                                              iterations, hashBytes);
}

// Compares without stopping at the first difference.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return diff == 0;
}

} // namespace

QString ScrambleAdminPassword(const QString &text) { return shifted(text, 2); }
QString UnscrambleAdminPassword(const QString &text) { return shifted(text, -2); }

bool IsAdminPasswordHash(const QString &stored) { return stored.startsWith(hashPrefix); }

QString HashAdminPassword(const QString &password, int iterations)
{
    QByteArray salt(saltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), saltBytes / 4);
    return hashPrefix + QString::number(iterations) + QLatin1Char('$') + QString::fromLatin1(salt.toBase64())
           + QLatin1Char('$') + QString::fromLatin1(derive(password, salt, iterations).toBase64());
}

bool AdminPasswordMatches(const QString &stored, const QString &typed)
{
    if (!IsAdminPasswordHash(stored))
        return stored.compare(typed, Qt::CaseInsensitive) == 0;
    const QStringList parts = stored.mid(hashPrefix.size()).split(QLatin1Char('$'));
    if (parts.size() != 3)
        return false;
    bool ok = false;
    const int iterations = parts.at(0).toInt(&ok);
    // A damaged value never matches, nor a count this program does not write:
    // a file with a huge count would make every login (and the start) wait.
    if (!ok || iterations < AdminPasswordMinIterations || iterations > AdminPasswordMaxIterations)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts.at(1).toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts.at(2).toLatin1());
    if (salt.isEmpty() || expected.size() != hashBytes)
        return false;
    return sameBytes(derive(typed, salt, iterations), expected);
}

bool AdminPasswordSet() { return !AdminCfg.AdminPass.isEmpty() || !AdminPassHash.isEmpty(); }

bool CheckAdminPasswordText(const QString &typed)
{
    if (!AdminCfg.AdminPass.isEmpty())
        return AdminPasswordMatches(AdminCfg.AdminPass, typed);
    return AdminPasswordMatches(AdminPassHash, typed);
}

QString AdminPasswordForWrite()
{
    if (!AdminCfg.AdminPass.isEmpty()) {
        AdminPassHash = HashAdminPassword(AdminCfg.AdminPass);
        AdminCfg.AdminPass.clear();
    }
    return AdminPassHash;
}

void SetStoredAdminPassword(const QString &value)
{
    if (IsAdminPasswordHash(value)) {
        AdminPassHash = value;
        AdminCfg.AdminPass.clear();
    } else {
        AdminPassHash.clear();
        AdminCfg.AdminPass = UnscrambleAdminPassword(value).left(TAdminCfgRec::AdminPassMaxLength);
    }
}
