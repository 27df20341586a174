#pragma once
// The calling thread's locale for a while: the locale it had comes back however the scope ends.
#include <windows.h>

class CThreadLocaleScope
{
public:
    CThreadLocaleScope() : m_lcid(GetThreadLocale()) {}
    ~CThreadLocaleScope() { SetThreadLocale(m_lcid); }
    CThreadLocaleScope(const CThreadLocaleScope&) = delete;
    CThreadLocaleScope& operator=(const CThreadLocaleScope&) = delete;

private:
    LCID m_lcid;
};
