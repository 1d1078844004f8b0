#pragma once
// A scope object for BeginUpdate/EndUpdate brackets: the update ends with the
// scope, also when an exception leaves it. An EndUpdate that fails while an
// exception is already on its way is swallowed so that the first error is the
// one reported; otherwise its error passes on.
#include <exception>

template <typename T>
class TUpdateBracket
{
public:
    explicit TUpdateBracket(T &object) : m_object(object), m_exceptions(std::uncaught_exceptions())
    {
        m_object.BeginUpdate();
    }
    ~TUpdateBracket() noexcept(false)
    {
        if (std::uncaught_exceptions() > m_exceptions) {
            try {
                m_object.EndUpdate();
            } catch (...) {
            }
        } else {
            m_object.EndUpdate();
        }
    }
    TUpdateBracket(const TUpdateBracket &) = delete;
    TUpdateBracket &operator=(const TUpdateBracket &) = delete;

private:
    T &m_object;
    int m_exceptions;
};
