#include "platform/runtime/exception.h"
#include "platform/runtime/variant.h"
#include <gtest/gtest.h>

TEST(Variant, EmptyAndNullStayApart)
{
    EXPECT_TRUE(Variant().isEmpty());
    EXPECT_TRUE(Variant::Null().isNull());
    EXPECT_NE(Variant(), Variant::Null());
    EXPECT_TRUE(Variant::fromQVariant(QVariant()).isEmpty());
    EXPECT_TRUE(Variant::fromQVariant(QVariant(QMetaType(QMetaType::Int))).isNull());
    EXPECT_THROW(Variant::Null().toInt(), EVariantError);
    EXPECT_EQ(Variant::Null().toString(), QString());
}

TEST(Variant, CompareIsATotalOrder)
{
    const std::vector<Variant> ordered = {Variant(), Variant::Null(), Variant(-2.5), Variant(1),
                                          Variant(1.5), Variant(QStringLiteral("A")),
                                          Variant(QStringLiteral("a")), Variant(QByteArray("x"))};
    for (size_t i = 0; i < ordered.size(); ++i)
        for (size_t j = 0; j < ordered.size(); ++j) {
            const int c = Variant::compare(ordered[i], ordered[j]);
            EXPECT_EQ(c, i < j ? -1 : (i > j ? 1 : 0)) << i << " vs " << j;
        }
    EXPECT_EQ(Variant(1), Variant(1.0));
}

TEST(Variant, TextConversionsRaiseOnGarbage)
{
    EXPECT_EQ(Variant(QStringLiteral(" 42 ")).toInt(), 42);
    EXPECT_DOUBLE_EQ(Variant(QStringLiteral("1,5")).toDouble(), 1.5);
    EXPECT_THROW(Variant(QStringLiteral("abc")).toInt(), EVariantError);
}

#include "platform/runtime/datetime.h"

TEST(Variant, TextFollowsTheFormatSettings)
{
    EXPECT_EQ(Variant(1.5).toString(), QStringLiteral("1,5"));
    EXPECT_EQ(Variant(0.1 + 0.2).toString(), QStringLiteral("0,3"));
    EXPECT_EQ(Variant::fromDate(EncodeDateTime(2026, 3, 5, 14, 7, 9, 0)).toString(),
              QStringLiteral("05.03.2026 14:07:09"));
    EXPECT_EQ(Variant::fromDate(EncodeDate(2026, 3, 5)).toString(), QStringLiteral("05.03.2026"));
    EXPECT_DOUBLE_EQ(Variant(QStringLiteral("05.03.2026")).toDate(), EncodeDate(2026, 3, 5));
    EXPECT_DOUBLE_EQ(Variant(QStringLiteral("1.5")).toDouble(), 1.5);
    EXPECT_THROW(Variant(QStringLiteral("1.234,5")).toDouble(), EVariantError);
    EXPECT_THROW(Variant(QStringLiteral("morgen")).toDate(), EVariantError);
}
