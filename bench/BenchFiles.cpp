#include "BenchFiles.h"

#include <algorithm>
#include <stdexcept>

CBenchDir::CBenchDir()
{
    wchar_t wszTemp[MAX_PATH];
    const DWORD cch = GetTempPathW(MAX_PATH, wszTemp);
    if (cch == 0 || cch >= MAX_PATH)
        throw std::runtime_error("GetTempPathW failed");
    m_strDir = std::wstring(wszTemp) + L"marker_bench_" + std::to_wstring(GetCurrentProcessId());
    if (!CreateDirectoryW(m_strDir.c_str(), nullptr))
        throw std::runtime_error("cannot create the scratch directory");
}

CBenchDir::~CBenchDir()
{
    for (const std::wstring& strFile : m_rgstrFiles)
        DeleteFileW(strFile.c_str());
    RemoveDirectoryW(m_strDir.c_str());
}

std::wstring CBenchDir::Create(const std::wstring& strName, size_t cMiB, const ChunkFiller& fill,
                               const std::string& strTail)
{
    const std::wstring strPath = m_strDir + L"\\" + strName;
    m_rgstrFiles.push_back(strPath);
    CBenchHandle file(CreateFileW(strPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    if (!file.Valid())
        throw std::runtime_error("cannot create a bench file");
    std::vector<unsigned char> rgb(1u << 20);
    for (size_t iChunk = 0; iChunk < cMiB; ++iChunk)
    {
        fill(rgb, iChunk);
        if (iChunk + 1 == cMiB && !strTail.empty())
            std::copy(strTail.begin(), strTail.end(), rgb.end() - static_cast<std::ptrdiff_t>(strTail.size()));
        DWORD cbWritten = 0;
        if (!WriteFile(file.Get(), rgb.data(), static_cast<DWORD>(rgb.size()), &cbWritten, nullptr) ||
            cbWritten != rgb.size())
            throw std::runtime_error("cannot write a bench file");
    }
    return strPath;
}

void CBenchDir::Remove(const std::wstring& strPath)
{
    DeleteFileW(strPath.c_str());
    m_rgstrFiles.erase(std::remove(m_rgstrFiles.begin(), m_rgstrFiles.end(), strPath), m_rgstrFiles.end());
}

ChunkFiller FillRandom(uint64_t qwSeed)
{
    return [qwSeed](std::vector<unsigned char>& rgb, size_t iChunk) {
        uint64_t qw = qwSeed ^ (0x9E3779B97F4A7C15ull * (iChunk + 1));
        for (size_t i = 0; i < rgb.size(); i += 8)
        {
            qw ^= qw << 13;
            qw ^= qw >> 7;
            qw ^= qw << 17;
            for (size_t k = 0; k < 8; ++k)
                rgb[i + k] = static_cast<unsigned char>(qw >> (8 * k));
        }
    };
}

ChunkFiller FillByte(unsigned char b)
{
    return [b](std::vector<unsigned char>& rgb, size_t) { std::fill(rgb.begin(), rgb.end(), b); };
}

ChunkFiller FillRepeated(const std::string& strUnit)
{
    return [strUnit](std::vector<unsigned char>& rgb, size_t iChunk) {
        const size_t ibStart = iChunk * rgb.size();
        for (size_t i = 0; i < rgb.size(); ++i)
            rgb[i] = static_cast<unsigned char>(strUnit[(ibStart + i) % strUnit.size()]);
    };
}
