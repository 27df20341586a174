#pragma once
// Scratch files for the marker tests, written through the wide file API so
// names outside the ANSI code page and exact sparse sizes are possible.
#include <windows.h>
#include <string>
#include <vector>

class CHandle
{
public:
    explicit CHandle(HANDLE h = INVALID_HANDLE_VALUE) : m_h(h) {}
    CHandle(const CHandle&) = delete;
    CHandle& operator=(const CHandle&) = delete;
    ~CHandle() { Close(); }
    HANDLE Get() const { return m_h; }
    bool Valid() const { return m_h != INVALID_HANDLE_VALUE && m_h != nullptr; }
    void Close()
    {
        if (Valid())
            CloseHandle(m_h);
        m_h = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE m_h;
};

// A directory of its own under the temp path; removes what it made.
class CTempDir
{
public:
    CTempDir();
    CTempDir(const CTempDir&) = delete;
    CTempDir& operator=(const CTempDir&) = delete;
    ~CTempDir();

    const std::wstring& Path() const { return m_strDir; }
    std::wstring Write(const std::wstring& strName, const std::string& strBytes);
    // A folder (relative to this one) that goes with this one.
    std::wstring MakeDir(const std::wstring& strName);
    // Sparse: strTail lands in the last bytes of a file of cbTotal bytes.
    std::wstring WriteSized(const std::wstring& strName, unsigned long long cbTotal, const std::string& strTail);

private:
    std::wstring Track(const std::wstring& strName);

    std::wstring m_strDir;
    std::vector<std::wstring> m_rgstrFiles;
    std::vector<std::wstring> m_rgstrDirs;
};
