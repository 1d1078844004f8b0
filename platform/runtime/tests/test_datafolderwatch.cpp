#include "platform/runtime/datafolderwatch.h"
#include "platform/runtime/paths.h"

#include <QScopeGuard>
#include <QStandardPaths>
#include <functional>
#include <gtest/gtest.h>

// Whatever the data folder is made of changes, the watch gives the folder of
// now and says when it changed.
TEST(DataFolderWatch, GivesTheFolderOfNowAndTellsWhenItChanged)
{
    const QByteArray savedData = qgetenv("XDG_DATA_HOME");
    const bool dataWasSet = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    const QByteArray savedHome = qgetenv("HOME");
    const auto restore = qScopeGuard([&] {
        if (dataWasSet)
            qputenv("XDG_DATA_HOME", savedData);
        else
            qunsetenv("XDG_DATA_HOME");
        qputenv("HOME", savedHome);
        QStandardPaths::setTestModeEnabled(false);
    });
    TDataFolderWatch watch;
    struct Step
    {
        const char *what;
        std::function<void()> change;
        bool changed;
    };
    const Step steps[] = {
        {"first look", [] { qputenv("XDG_DATA_HOME", "/tmp/qv-daten-a"); }, true},
        {"nothing changed", [] {}, false},
        {"other data home", [] { qputenv("XDG_DATA_HOME", "/tmp/qv-daten-b"); }, true},
        {"same text set again", [] { qputenv("XDG_DATA_HOME", "/tmp/qv-daten-b"); }, false},
        {"data home unset", [] { qunsetenv("XDG_DATA_HOME"); qputenv("HOME", "/tmp/qv-heim-a"); }, true},
        {"other home", [] { qputenv("HOME", "/tmp/qv-heim-b"); }, true},
        {"test mode", [] { QStandardPaths::setTestModeEnabled(true); }, true},
        {"test mode ends", [] { QStandardPaths::setTestModeEnabled(false); }, true},
        {"data home again", [] { qputenv("XDG_DATA_HOME", "/tmp/qv-daten-a"); }, true},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        bool changed = !step.changed;
        EXPECT_EQ(watch.folder(&changed), DataFolder());
        EXPECT_EQ(changed, step.changed);
    }
}
