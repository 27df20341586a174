// Reads the version resource of every shipped file of this tree's bitness (and, in the x86 tree, of
// the setup program) with the platform's own reader, as Explorer's Details tab and an installer
// that bundles the plug-in do.
#include <windows.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "WinePath.h"
#include "win32/Text.h"

namespace {

// The company is the vendor of the companion's registry key Software\Orbanek\Vistrel.
const wchar_t kCompany[] = L"Orbanek";

struct ShippedFile
{
    const char* name; // below DIST_DIR
    const wchar_t* product;
    const wchar_t* internalName;
};

void PrintTo(const ShippedFile& file, std::ostream* os) { *os << file.name; }

// The files of this tree's folder of dist/, from the release manifest (cmake/release/Manifest.cmake):
// the partner is a 64-bit program; the setup program, one for both bitnesses, lies in the x86 tree's.
const ShippedFile kFiles[] = {
#include "ShippedFiles.inc"
};

std::wstring ExpectedVersionText() { return Wide(DRAVLIN_VERSION) + L".0"; }

class VersionResource
{
public:
    explicit VersionResource(const std::wstring& path)
    {
        DWORD dwHandle = 0;
        DWORD cb = ::GetFileVersionInfoSizeW(path.c_str(), &dwHandle);
        if (cb == 0)
            return;
        m_data.resize(cb);
        if (!::GetFileVersionInfoW(path.c_str(), 0, cb, m_data.data()))
            m_data.clear();
    }
    bool Present() const { return !m_data.empty(); }

    const VS_FIXEDFILEINFO* Fixed() const
    {
        void* pv = nullptr;
        UINT cb = 0;
        if (!::VerQueryValueW(m_data.data(), L"\\", &pv, &cb) || cb < sizeof(VS_FIXEDFILEINFO))
            return nullptr;
        return static_cast<const VS_FIXEDFILEINFO*>(pv);
    }

    // The language and code page pairs of \VarFileInfo\Translation.
    std::vector<std::pair<WORD, WORD>> Translations() const
    {
        std::vector<std::pair<WORD, WORD>> result;
        void* pv = nullptr;
        UINT cb = 0;
        if (!::VerQueryValueW(m_data.data(), L"\\VarFileInfo\\Translation", &pv, &cb))
            return result;
        const WORD* pw = static_cast<const WORD*>(pv);
        for (UINT i = 0; i + 1 < cb / sizeof(WORD); i += 2)
            result.emplace_back(pw[i], pw[i + 1]);
        return result;
    }

    // A string of the block named by a translation pair, or "<missing>".
    std::wstring String(std::pair<WORD, WORD> translation, const wchar_t* name) const
    {
        wchar_t szPath[128];
        std::swprintf(szPath, 128, L"\\StringFileInfo\\%04x%04x\\%ls", translation.first, translation.second, name);
        void* pv = nullptr;
        UINT cch = 0;
        if (!::VerQueryValueW(m_data.data(), szPath, &pv, &cch) || pv == nullptr)
            return L"<missing>";
        return static_cast<const wchar_t*>(pv);
    }

private:
    std::vector<BYTE> m_data;
};

std::string Version(DWORD ms, DWORD ls)
{
    char sz[64];
    std::snprintf(sz, sizeof sz, "%lu.%lu.%lu.%lu", static_cast<unsigned long>(HIWORD(ms)),
                  static_cast<unsigned long>(LOWORD(ms)), static_cast<unsigned long>(HIWORD(ls)),
                  static_cast<unsigned long>(LOWORD(ls)));
    return sz;
}

class ShippedFileVersionTest : public ::testing::TestWithParam<ShippedFile>
{
};

TEST_P(ShippedFileVersionTest, ThePlatformReadsTheProjectVersionAndNames)
{
    const ShippedFile& file = GetParam();
    const std::wstring path = WinePath((std::string(DRAVLIN_DIST_DIR "/") + file.name).c_str());
    ASSERT_NE(::GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES) << "no file " << Utf8(path);

    VersionResource resource(path);
    ASSERT_TRUE(resource.Present()) << Utf8(path) << " has no version resource (error " << ::GetLastError() << ")";

    const VS_FIXEDFILEINFO* pFixed = resource.Fixed();
    ASSERT_NE(pFixed, nullptr) << "no fixed version block";
    EXPECT_EQ(pFixed->dwSignature, 0xFEEF04BDu);
    const std::string expected = Utf8(ExpectedVersionText());
    EXPECT_EQ(Version(pFixed->dwFileVersionMS, pFixed->dwFileVersionLS), expected) << "fixed file version";
    EXPECT_EQ(Version(pFixed->dwProductVersionMS, pFixed->dwProductVersionLS), expected) << "fixed product version";
    const bool bProgram = std::string(file.name).rfind(".exe") == std::strlen(file.name) - 4;
    EXPECT_EQ(pFixed->dwFileType, bProgram ? static_cast<DWORD>(VFT_APP) : static_cast<DWORD>(VFT_DLL))
        << "file type (" << VFT_APP << ": a program, " << VFT_DLL << ": a DLL)";

    // The reader finds the strings only through a block that the Translation entry names.
    const auto translations = resource.Translations();
    ASSERT_FALSE(translations.empty()) << "no \\VarFileInfo\\Translation";
    const auto translation = translations.front();
    EXPECT_EQ(translation.first, 0x0409) << "language";
    EXPECT_EQ(translation.second, 1200) << "code page (1200: Unicode)";

    const std::wstring original = Wide(file.name);
    const struct
    {
        const wchar_t* name;
        std::wstring expected; // empty: any text but none
    } strings[] = {
        {L"FileVersion", ExpectedVersionText()},
        {L"ProductVersion", ExpectedVersionText()},
        {L"CompanyName", kCompany},
        {L"ProductName", file.product},
        {L"OriginalFilename", original},
        {L"InternalName", file.internalName},
        {L"LegalCopyright", L"Copyright (C) 2026 Orbanek"},
        {L"FileDescription", L""},
    };
    for (const auto& s : strings) {
        const std::wstring seen = resource.String(translation, s.name);
        if (s.expected.empty()) {
            EXPECT_NE(seen, L"<missing>") << s.name;
            EXPECT_NE(seen, L"") << s.name;
        } else {
            EXPECT_EQ(Utf8(seen), Utf8(s.expected)) << s.name << " of " << file.name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Dist, ShippedFileVersionTest, ::testing::ValuesIn(kFiles),
                         [](const ::testing::TestParamInfo<ShippedFile>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

} // namespace
