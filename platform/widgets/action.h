#pragma once
// TAction: a command that menus, bar items and buttons bind to. It carries the
// properties its clients copy (caption, checked, enabled, help context, hint,
// image index, shortcut, visible) and tells every client when one changes.
// Execute runs OnExecute; Update runs OnUpdate, where the owner sets the state.
#include "platform/runtime/shortcut.h"
#include "platform/widgets/tobject.h"
#include <QString>
#include <functional>
#include <vector>

class TAction : public TObject
{
public:
    TAction() = default;
    ~TAction() override;
    TAction(const TAction &) = delete;
    TAction &operator=(const TAction &) = delete;

    const QString &Caption() const { return m_caption; }
    void SetCaption(const QString &v);
    bool Checked() const { return m_checked; }
    void SetChecked(bool v);
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool v);
    int HelpContext() const { return m_helpContext; }
    void SetHelpContext(int v);
    const QString &Hint() const { return m_hint; }
    void SetHint(const QString &v);
    int ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int v);
    TShortCut ShortCut() const { return m_shortCut; }
    void SetShortCut(TShortCut v);
    bool Visible() const { return m_visible; }
    void SetVisible(bool v);

    // Runs OnExecute; false when none is assigned or the action is disabled.
    bool Execute();
    // Runs OnUpdate; false when none is assigned.
    bool Update();

    TNotifyEvent OnExecute;
    TNotifyEvent OnUpdate;

    // Clients learn of every property change; the id removes them again. A
    // client that goes away must unregister; an action that goes away calls
    // each client's removal callback first.
    int RegisterClient(std::function<void()> changed, std::function<void()> removed = {});
    void UnregisterClient(int id);

private:
    void changed();

    QString m_caption;
    bool m_checked = false;
    bool m_enabled = true;
    int m_helpContext = 0;
    QString m_hint;
    int m_imageIndex = -1;
    TShortCut m_shortCut = 0;
    bool m_visible = true;
    struct Client
    {
        int id;
        std::function<void()> changed;
        std::function<void()> removed;
    };
    std::vector<Client> m_clients;
    int m_nextId = 1;
};
