// A library opened on first use: the first of its names that opens is
// taken, its entry points are bound by name, and what is missing is named
// in the words the user is shown.
#include "platform/runtime/loadedlibrary.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using ZlibVersion = const char *();

const char *notBound()
{
    return "";
}

} // namespace

TEST(LoadedLibrary, TheFirstNameThatOpensIsBoundAndCalled)
{
    TLoadedLibrary library({"libquarvo-not-there.so.9", "libz.so.1"});
    ZlibVersion *version = nullptr;
    library.bind(version, "zlibVersion");
    ASSERT_TRUE(library.ok()) << library.error().toStdString();
    EXPECT_TRUE(library.error().isEmpty());
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(std::strncmp(version(), "1.", 2), 0);
}

TEST(LoadedLibrary, WhatIsMissingIsNamed)
{
    struct Case
    {
        std::initializer_list<const char *> names;
        const char *entry;
        const char *said;      // in the error
        const char *notSaid;   // not in it
    };
    const Case cases[] = {
        // No name opens: the first one is named, with the loader's words.
        {{"libquarvo-not-there.so.9", "libquarvo-nor-this.so.1"}, "zlibVersion",
         "Die Bibliothek libquarvo-not-there.so.9 lässt sich nicht laden (libquarvo-not-there.so.9", "nor-this"},
        // It opens but lacks an entry point: the entry point is named.
        {{"libz.so.1"}, "quarvoNoSuchFunction", "Der Bibliothek libz.so.1 fehlen die Funktionen quarvoNoSuchFunction.",
         "lässt sich nicht laden"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.said);
        TLoadedLibrary library(c.names);
        ZlibVersion *entry = &notBound;   // a missing one is reset
        library.bind(entry, c.entry);
        EXPECT_FALSE(library.ok());
        EXPECT_EQ(entry, nullptr);
        const QString error = library.error();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.said))) << error.toStdString();
        EXPECT_FALSE(error.contains(QString::fromUtf8(c.notSaid))) << error.toStdString();
    }
}

TEST(LoadedLibrary, EveryMissingEntryPointIsNamedOnce)
{
    TLoadedLibrary library({"libz.so.1"});
    ZlibVersion *a = nullptr, *b = nullptr, *found = nullptr;
    library.bind(a, "quarvoFirst");
    library.bind(found, "zlibVersion");
    library.bind(b, "quarvoSecond");
    EXPECT_NE(found, nullptr);
    EXPECT_EQ(library.error(), QStringLiteral("Der Bibliothek libz.so.1 fehlen die Funktionen quarvoFirst, quarvoSecond."));
}
