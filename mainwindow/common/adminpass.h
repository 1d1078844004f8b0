#pragma once
// The administrator password of admin.ini. It is stored as a salted
// PBKDF2-SHA256 hash ("$pbkdf2-sha256$<iterations>$<salt>$<hash>", both in
// base64); files of older versions hold the reversible scrambled form, which
// is still read and replaced by the hash at the next write. Passwords compare
// without regard to case (they are kept in upper case).
#include <QString>

// The old reversible transform: characters last to first, each code +2 (or -2)
// modulo 256. "abc" <-> "edc".
QString ScrambleAdminPassword(const QString &text);
QString UnscrambleAdminPassword(const QString &text);

bool IsAdminPasswordHash(const QString &stored);
// The iteration count this program writes, and the counts it accepts in a
// stored hash: a hash outside that range never matches, so that a planted
// file cannot make a password check run for seconds.
constexpr int AdminPasswordIterations = 100000;
constexpr int AdminPasswordMinIterations = 1000;
constexpr int AdminPasswordMaxIterations = 2 * AdminPasswordIterations;
// A new salted hash of the upper-cased password.
QString HashAdminPassword(const QString &password, int iterations = AdminPasswordIterations);
// typed against a stored hash (or, for a plain password read from an old
// file, against that text); an empty stored value matches only an empty entry.
bool AdminPasswordMatches(const QString &stored, const QString &typed);

// The password state of the running program: AdminCfg.AdminPass holds a plain
// password (read from an old file, or just changed) until the next write of
// admin.ini turns it into AdminPassHash.
extern QString AdminPassHash;
bool AdminPasswordSet();
bool CheckAdminPasswordText(const QString &typed);
// The value admin.ini gets for [Secure] AdminPass ("" when no password is set):
// the kept hash, or a new hash of a plain password, which is kept from then on.
QString AdminPasswordForWrite();
// Takes the [Secure] AdminPass value read from a file.
void SetStoredAdminPassword(const QString &value);
