#pragma once
// Tests that need a real X display (the clipboard other programs read, other
// programs' windows): the test runs again as a second program on an Xvfb
// display of its own, with a D-Bus session of its own when asked (the
// accessibility bus lives there). The first program starts Xvfb and that
// program and checks that its test passed.
//
//   QV_ON_OWN_X_DISPLAY(false, {"xclip"});   // the first program: checked, returns
//   ... the test's body, on the xcb platform ...
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

// True in the second program. False in the first one, after the second one
// ran (its failure fails the test), or when Xvfb or a needed program is
// missing (skipReason says which).
bool onOwnXDisplay(bool sessionBus, const QStringList &neededPrograms, QString *skipReason);

#define QV_ON_OWN_X_DISPLAY(sessionBus, ...)                                         \
    do {                                                                              \
        QString skipReason_;                                                          \
        if (!onOwnXDisplay(sessionBus, QStringList __VA_ARGS__, &skipReason_)) {      \
            if (!skipReason_.isEmpty())                                               \
                GTEST_SKIP() << skipReason_.toStdString();                            \
            return;                                                                   \
        }                                                                             \
    } while (false)
