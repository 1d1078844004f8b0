#pragma once
// A host for in-place editors in tests: a container that allows editing,
// records the keys that reach it and sits in a window next to another control,
// so that an editor can be entered and left.
#include "treelist/editors/editcontainer.h"

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>
#include <vector>

class TestEditHost : public TCustomuxContainer
{
public:
    using TCustomuxContainer::TCustomuxContainer;

    bool canModify = true;
    bool validChars = true;
    bool immediate = false;
    bool tabNavigation = false;
    bool ignoreKeys = false;
    std::vector<Word> keys;
    std::vector<QChar> presses;
    int dblClicks = 0;

    bool CanEditModify() override { return canModify; }
    bool IsEditValidChar(QChar) override { return validChars; }
    bool IsImmediateEditor() override { return immediate; }
    bool IsTabNavigation() override { return tabNavigation; }
    bool IgnoreEditorKeys() override { return ignoreKeys; }

protected:
    void KeyDown(Word &key, TShiftState) override { keys.push_back(key); }
    void KeyPress(QChar &key) override
    {
        presses.push_back(key);
    }
    void DblClick() override { ++dblClicks; }
};

// A shown, active window with the host (300 x 200) and another focusable control.
class TestEditWindow
{
public:
    TestEditWindow()
    {
        window.resize(320, 260);
        auto *layout = new QVBoxLayout(&window);
        host = new TestEditHost(&window);
        host->setMinimumSize(300, 200);
        host->setFocusPolicy(Qt::StrongFocus);
        other = new QLineEdit(&window);
        layout->addWidget(host);
        layout->addWidget(other);
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        QApplication::processEvents();
    }

    QWidget window;
    TestEditHost *host = nullptr;
    QLineEdit *other = nullptr;
};

#include <QKeyEvent>

// Types a key into the widget that has the focus (or the given one) as the
// keyboard would: press and release.
inline void typeKey(Qt::Key key, const QString &text = QString(), Qt::KeyboardModifiers mods = Qt::NoModifier,
                    QWidget *target = nullptr)
{
    QWidget *w = target ? target : QApplication::focusWidget();
    if (!w)
        return;
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(w, &release);
}

inline void typeText(const QString &text)
{
    for (QChar c : text) {
        const Qt::Key key = c.isDigit() ? Qt::Key(Qt::Key_0 + c.digitValue())
                          : c.isLetter() ? Qt::Key(Qt::Key_A + (c.toUpper().unicode() - u'A'))
                                         : Qt::Key(c.unicode());
        typeKey(key, QString(c), c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier);
    }
}

// An editor of class E on the host of a test window, shown at the given bounds;
// load() sets a value the way the container loads one.
template <class E>
struct EditFixture
{
    explicit EditFixture(const TRect &bounds)
    {
        edit = new E(w.host);
        edit->ShowAt(bounds);
        QApplication::processEvents();
    }
    void load(const Variant &v)
    {
        w.host->BeginLoadEditValue();
        edit->SetEditValue(v);
        w.host->EndLoadEditValue();
    }
    TestEditWindow w;
    E *edit = nullptr;
};
