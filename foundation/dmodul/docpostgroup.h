#pragma once
// Posts of the document query made one after another over many documents
// (the replacement in the found documents) stored a group at a time: the rows
// of a group, their index jobs and what else their posts write are stored by
// one commit instead of one each, and the words their posts hand to the
// index's update thread wait until that commit. A program killed meanwhile
// leaves every document of a group old or new: an old one without its new
// words, a stored one with its index job, which the next start does. A group
// that fails is rolled back whole and its words are dropped. Before any
// dialog the open transaction is committed, so that no other program waits
// for the user; the posts after it are stored one by one until the group ends.
//
//     TDocPostGroup group(dm);
//     group.Begin();
//     ... posts ...
//     group.Commit();
#include <QString>

class TDModul;

class TDocPostGroup
{
public:
    explicit TDocPostGroup(TDModul &dm);
    ~TDocPostGroup();   // an open group is rolled back
    TDocPostGroup(const TDocPostGroup &) = delete;
    TDocPostGroup &operator=(const TDocPostGroup &) = delete;

    // Opens the group's transaction (a transaction open already is joined:
    // its owner commits it) and holds the words of the posts from now on.
    void Begin();
    // Stores the group and hands its words to the update thread. When the
    // commit fails (also the one before a dialog), the group is rolled back
    // and the error raised.
    void Commit();
    // Drops the group's rows and words. Never raises.
    void Rollback() noexcept;
    bool Active() const { return m_active; }

private:
    void commitTransaction();
    void forgetDialogTicket();

    TDModul &m_dm;
    bool m_active = false;
    bool m_ownsTransaction = false;
    int m_dialogTicket = 0;
    QString m_lostError;   // of a commit before a dialog that failed
};
