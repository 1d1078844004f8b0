// Many texts in one buffer: items kept by marks and lists joined keep every
// item's bytes and order, empty items included.
#include "platform/runtime/utf8list.h"

#include <gtest/gtest.h>
#include <vector>

TEST(Utf8List, ItemsKeptByMarksAndListsJoinedKeepTheirBytesAndOrder)
{
    const QStringList texts{QStringLiteral("eins"), QString(), QStringLiteral("drei ä"), QStringLiteral("vier"),
                            QString(), QStringLiteral("sechs")};
    struct Case
    {
        std::vector<bool> keep;
        QStringList want;
    };
    const Case cases[] = {
        {{true, true, true, true, true, true}, texts},
        {{false, false, false, false, false, false}, {}},
        {{false, true, true, false, false, true}, {QString(), QStringLiteral("drei ä"), QStringLiteral("sechs")}},
        {{true, false, false, true, true, false}, {QStringLiteral("eins"), QStringLiteral("vier"), QString()}},
    };
    for (const Case &c : cases) {
        TUtf8List list = TUtf8List::fromStrings(texts);
        const TUtf8List shared = list;   // a copy sharing the buffer is not touched
        list.keepOnly(c.keep);
        EXPECT_EQ(list.strings(), c.want);
        EXPECT_EQ(list.bytes().count('\n'), c.want.size());
        EXPECT_EQ(shared.strings(), texts);
        list.append(QByteArrayView("danach"));
        EXPECT_EQ(list.strings(), c.want + QStringList{QStringLiteral("danach")});
    }

    TUtf8List joined;
    joined.append(TUtf8List::fromStrings(texts.first(2)));   // to an empty list
    joined.append(TUtf8List());
    joined.append(TUtf8List::fromStrings(texts.sliced(2)));
    EXPECT_EQ(joined.strings(), texts);
    EXPECT_EQ(joined.bytes(), TUtf8List::fromStrings(texts).bytes());
}
