#pragma once
// A claim on a watched file: before a program takes a file over it creates a
// claim in the hidden folder ".quarvo/" beside the file (in a fallback folder
// when that one cannot be written), which appears only whole and locked (it
// is written under a temporary name, locked, then linked to its name, which
// fails when the claim exists). The program records each step in the claim
// before it does it; the lock (an open file description lock, so that it
// belongs to this claim and not to the process) goes with the program, also
// when it is killed. A claim whose lock can be taken was left behind by a
// program that ended: its steps tell what was done.
// Claims of files that stay where they are (copied, or left in place) stay
// too, marked done with the file's identity, so that the file is not taken
// again while it is the same file.
// A file found waiting is announced at once: a claim that nobody holds, with
// the one step "queued". A program that ends (or is killed) before it takes
// the file leaves it to the next one, which finds it among the claims; the
// program that claims it next begins it as its own.
#include <QString>
#include <QStringList>

namespace shell {

class FileClaim
{
public:
    enum class State {
        None,       // no claim made
        Claimed,    // a new claim, ours
        Busy,       // another program is working on the file
        Abandoned,  // left by a program that ended: ours now, steps() tells how far it came
        Done,       // the file was taken and is still the same file
    };

    FileClaim() = default;
    ~FileClaim();
    FileClaim(const FileClaim &) = delete;
    FileClaim &operator=(const FileClaim &) = delete;

    // Claims file. fallbackFolder holds the claim when the file's own folder
    // cannot be written. error: why no claim could be made (State None).
    State claim(const QString &file, const QString &fallbackFolder, QString *error = nullptr);

    // The steps recorded so far, oldest first.
    QStringList steps() const;
    // The value of the last step that begins with key + ' ' (empty: none).
    QString step(const QString &key) const;
    // Records a step on disk (synced) before the caller does it.
    bool record(const QString &step);
    // The file stays: the claim stays, marked done with the file's identity.
    bool markDone();
    // The file was taken away (or given up): the claim goes.
    void remove();
    // Lets the claim go without removing it (it stays for a later look).
    void release();

    QString claimPath() const { return m_path; }
    State state() const { return m_state; }

    // Where the claim of file lives (beside it, or in fallbackFolder).
    static QString claimPathFor(const QString &file, const QString &fallbackFolder, bool besideFile);
    // Announces that file waits to be taken (nothing when it has a claim).
    // Not synced: a power cut loses the waiting file's own bytes as well.
    static void announce(const QString &file, const QString &fallbackFolder);
    // Takes back the announcement of a file that is not to be taken, unless
    // a program holds it.
    static void withdrawAnnouncement(const QString &file, const QString &fallbackFolder);
    // Removes the claim of a file that is gone (no lock needed: nobody works
    // on a file that is not there any more, unless it is locked).
    static void removeClaimOfGoneFile(const QString &file, const QString &fallbackFolder);
    // Claims in the folder of claims beside files of folder, and in the
    // fallback folder: the watched files they name (Unfinished: not those
    // marked done).
    enum class Claims { All, Unfinished };
    static QStringList claimedFiles(const QString &folder, const QString &fallbackFolder, Claims which = Claims::All);
    // Removes the temporary files of claims and announcements that a program
    // killed while it made them left in those folders (older than the age).
    static void removeLeftTemporaries(const QString &folder, const QString &fallbackFolder, int minimumAgeSeconds = 60);

private:
    State open(const QString &path, const QString &file);
    static QStringList claimFoldersOf(const QString &folder, const QString &fallbackFolder);
    // Removes the claims of file (beside it and in fallbackFolder) that nobody
    // holds and whose content passes removable.
    static void removeUnheldClaims(const QString &file, const QString &fallbackFolder,
                                   bool (*removable)(const QByteArray &content));
    QString identityOf(const QString &file) const;

    int m_fd = -1;
    QString m_path;
    QString m_file;
    State m_state = State::None;
};

} // namespace shell
