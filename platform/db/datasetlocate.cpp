// Locating rows: the check of a row against the search values, shared by
// Locate and by LocateNext, the search that starts beside the current row.
#include "platform/db/dataset.h"
#include "platform/db/datasetcursor.h"
#include "platform/db/locatetext.h"

std::function<bool(const QList<Variant> &)> TDataSet::locateMatcher(const QString &keyFields,
                                                                   const QList<Variant> &keyValues,
                                                                   TLocateOptions options,
                                                                   QList<TLocateTerm> &terms) const
{
    const QStringList names = keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (names.isEmpty() || names.size() != keyValues.size())
        throw EDatabaseError(QStringLiteral("Die Anzahl der Suchfelder und Suchwerte stimmt nicht überein."));
    struct Column
    {
        int column;
        TFieldType type;
        Variant want;
    };
    QList<Column> columns;
    terms.clear();
    for (int i = 0; i < names.size(); ++i) {
        TField *f = FieldByName(names[i]);
        if (f->FieldKind() != fkData)
            throw EDatabaseError(QStringLiteral("Nach dem Lookup-Feld '%1' kann nicht gesucht werden.").arg(f->FieldName()));
        columns << Column{f->FieldNo() - 1, f->DataType(), keyValues[i]};
        terms << TLocateTerm{f->FieldNo() - 1, keyValues[i]};
    }
    return [columns, options](const QList<Variant> &row) {
        if (row.isEmpty())
            return false;
        for (const Column &c : columns) {
            const Variant &have = row.value(c.column);
            if (c.want.isEmptyOrNull() || have.isEmptyOrNull()) {
                if (c.want.isEmptyOrNull() != have.isEmptyOrNull())
                    return false;
                continue;
            }
            const TFieldType t = c.type;
            if (t == ftString || t == ftFixedChar || t == ftWideString || IsTextBlobType(t)) {
                if (!LocateTextMatches(have.toString(), c.want.toString(), options))
                    return false;
            } else {
                Variant conv;
                try {
                    conv = FieldValueFromSql(c.want.toQVariant(), t);
                } catch (const Exception &) {
                    return false;
                }
                if (Variant::compare(conv, have) != 0)
                    return false;
            }
        }
        return true;
    };
}

bool TDataSet::LocateNext(const QString &keyFields, const QList<Variant> &keyValues, TLocateOptions options,
                          bool backward)
{
    checkActive();
    CheckBrowseMode();
    QList<TLocateTerm> terms;
    const auto confirm = locateMatcher(keyFields, keyValues, options, terms);
    const int current = m_pos;
    if (current < 0)
        return false;
    // Positions grow in the order the candidates come (shrink when backward):
    // the first one beyond the current row is the answer, the first one of
    // all the answer after wrapping round.
    int beyond = -1, first = -1;
    QString beyondId, firstId;
    auto consider = [&](int pos, const QString &id) {
        if (pos < 0)
            return true;
        if (first < 0) {
            first = pos;
            firstId = id;
        }
        if (backward ? pos < current : pos > current) {
            beyond = pos;
            beyondId = id;
            return false;
        }
        return true;
    };
    if (!m_pending.empty()) {
        const int n = virtualCount();
        for (int i = 0; i < n; ++i) {
            const int p = backward ? n - 1 - i : i;
            if (confirm(rowValues(p)) && !consider(p, QString()))
                break;
        }
    } else {
        m_cursor->locateCandidates(terms, options, backward, [&](const QString &id, const QList<Variant> &values) {
            return !confirm(values) || consider(m_cursor->positionOfId(id), id);
        });
    }
    const int pos = beyond >= 0 ? beyond : first;
    if (pos < 0 || pos == current)
        return false;
    doBefore(BeforeScroll);
    m_bof = m_eof = false;
    moveTo(pos, false, beyond >= 0 ? beyondId : firstId);
    doAfter(AfterScroll);
    return true;
}

bool TDataSet::FindRow(const QString &keyFields, const QList<Variant> &keyValues, TLocateOptions options,
                       QList<Variant> &values, TBookmark &bookmark)
{
    checkActive();
    CheckBrowseMode();
    QList<TLocateTerm> terms;
    const auto confirm = locateMatcher(keyFields, keyValues, options, terms);
    if (m_pending.empty() && m_cursor->isLazy()) {
        QString id;
        QList<Variant> order;
        if (!m_cursor->locateFirst(terms, options, confirm, id, values, order))
            return false;
        bookmark = MakeBookmark(order, id);
        return true;
    }
    if (!Locate(keyFields, keyValues, options))
        return false;
    values = rowValues(m_pos);
    bookmark = GetBookmark();
    return true;
}

int TDataSet::keystrokeColumn(const QString &fieldName) const
{
    if (!Active() || !m_cursor || !m_pending.empty() || !m_cursor->isLazy())
        return -1;
    const TField *f = FindField(fieldName);
    return f && f->FieldKind() == fkData ? f->FieldNo() - 1 : -1;
}

void TDataSet::PrepareKeystrokeSearch(const QString &fieldName, qint64 budgetMs)
{
    const int column = keystrokeColumn(fieldName);
    if (column < 0)
        return;
    try {
        m_cursor->prepareKeystrokeSearch(column, budgetMs);
    } catch (const Exception &) {
        // Only a head start: the search itself meets the fault again.
    }
}

void TDataSet::PrepareNextKeystroke(const QString &fieldName, const QString &typed, qint64 budgetMs)
{
    const int column = m_state == dsBrowse ? keystrokeColumn(fieldName) : -1;
    if (column < 0)
        return;
    try {
        m_cursor->prepareNextKeystroke(column, typed, budgetMs);
    } catch (const Exception &) {
        // Only a head start: the next key's search meets the fault again.
    }
}

TBookmark TDataSet::ActiveBookmark() const
{
    if (m_activePos == m_pos)
        return GetBookmark();
    if (!Active() || m_activePos < 0)
        return {};
    const int rp = realPosition(m_activePos);
    if (rp == -2)
        return {};   // the row being inserted has no bookmark yet
    const QList<Variant> order = rp >= 0 ? m_cursor->orderValuesAt(rp) : QList<Variant>{Variant(QStringLiteral("+"))};
    return MakeBookmark(order, rowId(m_activePos));
}

void TDataSet::notifyFieldsDestroying()
{
    if (!m_fields.empty())
        dataEvent(deFieldsDestroying);
}

QList<Variant> TDataSet::FieldValuesOfBookmarks(const QList<TBookmark> &bookmarks, const QString &fieldName) const
{
    checkActive();
    const TField *f = FieldByName(fieldName);
    if (f->FieldKind() != fkData)
        throw EDatabaseError(QStringLiteral("Das Lookup-Feld '%1' kann nicht gelesen werden.").arg(f->FieldName()));
    const int column = f->FieldNo() - 1;
    QList<Variant> values(bookmarks.size(), Variant::Null());
    // Rows whose values the dataset itself holds: the row being edited and
    // cached changes. With cached inserts or deletes waiting, every row is
    // looked for by its place, as moving to it would.
    const bool placesShifted = !m_cachedDeleted.empty() || !m_cachedInserted.empty();
    std::vector<QString> unread;
    std::vector<qsizetype> unreadAt;
    for (qsizetype i = 0; i < bookmarks.size(); ++i) {
        QList<Variant> order;
        QString id;
        if (!SplitBookmark(bookmarks[i], order, id) || id.isEmpty())
            continue;
        if (m_state == dsEdit && id == m_editId) {
            values[i] = m_editValues.value(column, Variant::Null());
        } else if (auto cached = m_cachedRows.constFind(id); cached != m_cachedRows.constEnd()) {
            values[i] = cached->value(column, Variant::Null());
        } else if (placesShifted) {
            const int pos = virtualPositionOfId(id, false);
            if (pos >= 0)
                values[i] = rowValues(pos).value(column, Variant::Null());
        } else {
            unread.push_back(id);
            unreadAt.push_back(i);
        }
    }
    if (!unread.empty()) {
        const std::vector<Variant> read = m_cursor->columnOfIds(unread, column);
        for (size_t k = 0; k < read.size(); ++k)
            values[unreadAt[k]] = read[k];
    }
    return values;
}

TUtf8List TDataSet::TextsOfBookmarks(const QList<TBookmark> &bookmarks, const QString &fieldName) const
{
    return TextsOfBookmarks(bookmarks, fieldName, TUtf8ListSieve());
}

TUtf8List TDataSet::TextsOfBookmarks(const QList<TBookmark> &bookmarks, const QString &fieldName,
                                     const std::function<bool(QByteArrayView)> &keep) const
{
    return TextsOfBookmarks(bookmarks, fieldName, keep ? sieveOfEach(keep) : TUtf8ListSieve());
}

TUtf8List TDataSet::TextsOfBookmarks(const QList<TBookmark> &bookmarks, const QString &fieldName,
                                     const TUtf8ListSieve &keep) const
{
    checkActive();
    const TField *f = FieldByName(fieldName);
    if (f->FieldKind() != fkData)
        throw EDatabaseError(QStringLiteral("Das Lookup-Feld '%1' kann nicht gelesen werden.").arg(f->FieldName()));
    // Rows by rowid straight from the table, where the dataset holds no
    // values of its own (a row being edited, cached changes).
    TUtf8List texts;
    if (m_state != dsEdit && m_cachedRows.empty() && m_cachedDeleted.empty() && m_cachedInserted.empty()
        && !bookmarks.isEmpty()) {
        std::vector<qint64> rowids;
        rowids.reserve(size_t(bookmarks.size()));
        qint64 number = 0;
        for (const TBookmark &bookmark : bookmarks) {
            if (!BookmarkIdentityNumber(bookmark, number))
                break;
            rowids.push_back(number);
        }
        if (rowids.size() == size_t(bookmarks.size()) && m_cursor->textsOfRowids(rowids, f->FieldNo() - 1, texts, keep))
            return texts;
    }
    const QList<Variant> values = FieldValuesOfBookmarks(bookmarks, fieldName);
    texts.reserve(values.size(), 0);
    for (const Variant &v : values)
        texts.append(QByteArrayView(v.isEmptyOrNull() ? QByteArray() : v.toString().toUtf8()));
    if (keep) {
        std::vector<bool> kept(size_t(texts.size()), true);
        keep(texts, kept);
        texts.keepOnly(kept);
    }
    return texts;
}
