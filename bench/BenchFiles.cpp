#include "BenchFiles.h"

#include <algorithm>
#include <stdexcept>

CTempFolder BenchFolder()
{
    CTempFolder folder = CTempFolder::Create(L"marker_bench");
    if (!folder)
        throw std::runtime_error("cannot create the scratch directory");
    return folder;
}

std::wstring CreateBenchFile(const CTempFolder& folder, const std::wstring& strName, size_t cMiB,
                             const ChunkFiller& fill, const std::string& strTail)
{
    const std::wstring strPath = folder.File(strName);
    CFile file(CreateFileW(strPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    if (!file)
        throw std::runtime_error("cannot create a bench file");
    std::vector<unsigned char> rgb(1u << 20);
    for (size_t iChunk = 0; iChunk < cMiB; ++iChunk) {
        fill(rgb, iChunk);
        if (iChunk + 1 == cMiB && !strTail.empty())
            std::copy(strTail.begin(), strTail.end(), rgb.end() - static_cast<std::ptrdiff_t>(strTail.size()));
        DWORD cbWritten = 0;
        if (!WriteFile(file.Get(), rgb.data(), static_cast<DWORD>(rgb.size()), &cbWritten, nullptr) || cbWritten != rgb.size())
            throw std::runtime_error("cannot write a bench file");
    }
    return strPath;
}

ChunkFiller FillRandom(uint64_t qwSeed)
{
    return [qwSeed](std::vector<unsigned char>& rgb, size_t iChunk) {
        uint64_t qw = qwSeed ^ (0x9E3779B97F4A7C15ull * (iChunk + 1));
        for (size_t i = 0; i < rgb.size(); i += 8) {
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
