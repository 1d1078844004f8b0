#pragma once
// A shared library opened on first use instead of at every start: a library
// the program links is loaded, with everything it needs, before main runs,
// however seldom it is used (libcurl with its TLS libraries costs a start
// about 19 ms here). Such a library is opened once, its entry points bound
// by name, and kept open for the process's life, also once this object is
// gone: handles, callbacks and threads of it may outlive any caller.
#include <QString>

#include <dlfcn.h>
#include <initializer_list>
#include <type_traits>

class TLoadedLibrary
{
public:
    // Opens the first of these file names that opens.
    explicit TLoadedLibrary(std::initializer_list<const char *> fileNames);
    // Closes a library that lacks an entry point asked for; one bound whole
    // stays open.
    ~TLoadedLibrary();
    TLoadedLibrary(const TLoadedLibrary &) = delete;
    TLoadedLibrary &operator=(const TLoadedLibrary &) = delete;

    // Whether the library opened and every entry point asked for was found.
    bool ok() const { return m_handle && m_missing.isEmpty(); }
    // Why not, for the user: the library or the entry points missing.
    QString error() const;

    // Binds entry to the library's entry point of that name (nullptr when
    // it lacks it; ok() is false then).
    template <class F>
    void bind(F *&entry, const char *name)
    {
        static_assert(std::is_function_v<F>);
        void *address = m_handle ? ::dlsym(m_handle, name) : nullptr;
        entry = reinterpret_cast<F *>(address);
        if (!address)
            noteMissing(name);
    }

private:
    void noteMissing(const char *name);

    void *m_handle = nullptr;
    QString m_fileName;     // the name opened, or the first one tried
    QString m_openError;    // the loader's words when none opened
    QString m_missing;      // entry points not found, comma-separated
};
