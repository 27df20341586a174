#pragma once
#include <windows.h>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Owns a file handle.
class CBenchHandle
{
public:
    explicit CBenchHandle(HANDLE h) : m_h(h) {}
    CBenchHandle(const CBenchHandle&) = delete;
    CBenchHandle& operator=(const CBenchHandle&) = delete;
    ~CBenchHandle()
    {
        if (Valid())
            CloseHandle(m_h);
    }
    HANDLE Get() const { return m_h; }
    bool Valid() const { return m_h != INVALID_HANDLE_VALUE; }

private:
    HANDLE m_h;
};

// Fills one 1 MiB chunk; called with the chunk's index.
using ChunkFiller = std::function<void(std::vector<unsigned char>&, size_t)>;

// A scratch directory whose files are removed when it goes.
class CBenchDir
{
public:
    CBenchDir();
    CBenchDir(const CBenchDir&) = delete;
    CBenchDir& operator=(const CBenchDir&) = delete;
    ~CBenchDir();

    // Writes cMiB chunks of 1 MiB; an empty strTail leaves the end as filled.
    std::wstring Create(const std::wstring& strName, size_t cMiB, const ChunkFiller& fill, const std::string& strTail);
    void Remove(const std::wstring& strPath);

private:
    std::wstring m_strDir;
    std::vector<std::wstring> m_rgstrFiles;
};

ChunkFiller FillRandom(uint64_t qwSeed);
ChunkFiller FillByte(unsigned char b);
ChunkFiller FillRepeated(const std::string& strUnit);
