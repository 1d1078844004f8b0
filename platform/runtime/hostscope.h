#pragma once
// The way up from a lower library to the one that uses it: the lower library
// declares what it needs as an interface (a "host"), the upper one implements
// it and installs it while it lives:
//
//     class TExecutorHost { public: virtual void ShowPreviewWindow() = 0; ... };
//     const THostScope<TExecutorHost> installed(windowAdapter);   // the window
//     if (TExecutorHost *host = THostScope<TExecutorHost>::Current()) ...   // the executor
//
// A scope installed inside another gives the outer host back when it ends.
template <class Host>
class THostScope
{
public:
    explicit THostScope(Host &host) : m_previous(current()) { current() = &host; }
    ~THostScope() { current() = m_previous; }
    THostScope(const THostScope &) = delete;
    THostScope &operator=(const THostScope &) = delete;

    // The host installed last (nullptr while none is).
    static Host *Current() { return current(); }

private:
    static Host *&current()
    {
        static Host *host = nullptr;
        return host;
    }
    Host *m_previous;
};
