#include "platform/widgets/action.h"

TAction::~TAction()
{
    // Copy first: a removal callback may unregister itself.
    const std::vector<Client> clients = m_clients;
    for (const Client &c : clients)
        if (c.removed)
            c.removed();
}

#define QV_ACTION_SETTER(Name, member, Type)                                                       \
    void TAction::Set##Name(Type v)                                                                \
    {                                                                                              \
        if (member == v)                                                                           \
            return;                                                                                \
        member = v;                                                                                \
        changed();                                                                                 \
    }

QV_ACTION_SETTER(Caption, m_caption, const QString &)
QV_ACTION_SETTER(Checked, m_checked, bool)
QV_ACTION_SETTER(Enabled, m_enabled, bool)
QV_ACTION_SETTER(HelpContext, m_helpContext, int)
QV_ACTION_SETTER(Hint, m_hint, const QString &)
QV_ACTION_SETTER(ImageIndex, m_imageIndex, int)
QV_ACTION_SETTER(ShortCut, m_shortCut, TShortCut)
QV_ACTION_SETTER(Visible, m_visible, bool)
#undef QV_ACTION_SETTER

bool TAction::Execute()
{
    if (!OnExecute || !m_enabled)
        return false;
    OnExecute(this);
    return true;
}

bool TAction::Update()
{
    if (!OnUpdate)
        return false;
    OnUpdate(this);
    return true;
}

int TAction::RegisterClient(std::function<void()> changedFn, std::function<void()> removed)
{
    m_clients.push_back({m_nextId, std::move(changedFn), std::move(removed)});
    return m_nextId++;
}

void TAction::UnregisterClient(int id)
{
    for (auto it = m_clients.begin(); it != m_clients.end(); ++it)
        if (it->id == id) {
            m_clients.erase(it);
            return;
        }
}

void TAction::changed()
{
    const std::vector<Client> clients = m_clients;
    for (const Client &c : clients)
        if (c.changed)
            c.changed();
}
