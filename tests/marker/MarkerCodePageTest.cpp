// The marker check with the thread's code page (1251, the thread's locale set to Russian) split from
// the system's (1252), as on a machine whose format setting differs from its system locale. The
// runtime opens a narrow name in the system code page: a name whose thread bytes read there as
// other text must not lead the check to the file of that other name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempFiles.h"
#include "plugin/MarkerCheck.h"
#include "win32/Text.h"
#include "win32/ThreadLocale.h"

namespace {

const std::string kMarker = "$dravlin";
const LCID kRussian = MAKELCID(MAKELANGID(LANG_RUSSIAN, SUBLANG_DEFAULT), SORT_DEFAULT);

struct SplitFile
{
    std::wstring strName;
    bool fMarked;
};

struct SplitCase
{
    const char* pszName;
    std::vector<SplitFile> rgFiles;
    std::wstring strUrl;      // a name in the scratch folder
    std::wstring strSeenName; // how the system code page reads the thread's bytes of strUrl; empty: not at all
    bool fExpected;
};

const wchar_t kPrivet[] = L"\u041F\u0440\u0438\u0432\u0435\u0442.bin";       // Привет.bin
const wchar_t kPrivetIn1252[] = L"\u00CF\u00F0\u00E8\u00E2\u00E5\u00F2.bin"; // its 1251 bytes read in 1252

std::vector<SplitCase> SplitCases()
{
    return {
        {"plain name, marked", {{L"a.bin", true}}, L"a.bin", L"a.bin", true},
        {"plain name, unmarked", {{L"a.bin", false}}, L"a.bin", L"a.bin", false},
        {"punctuation both code pages hold alike, marked",
         {{L"\u00AB\u2014\u201Ca\u201D\u00BB.bin", true}},
         L"\u00AB\u2014\u201Ca\u201D\u00BB.bin",
         L"\u00AB\u2014\u201Ca\u201D\u00BB.bin",
         true},
        {"Cyrillic name, unmarked, beside the marked file its bytes name in 1252",
         {{kPrivet, false}, {kPrivetIn1252, true}},
         kPrivet,
         kPrivetIn1252,
         false},
        {"Cyrillic name, marked", {{kPrivet, true}}, kPrivet, kPrivetIn1252, false},
        {"euro sign, unmarked, beside the marked file its byte names in 1252",
         {{L"10 \u20AC.bin", false}, {L"10 \u02C6.bin", true}},
         L"10 \u20AC.bin",
         L"10 \u02C6.bin",
         false},
        {"Latin-1 letter the thread's code page lacks, marked", {{L"caf\u00E9.bin", true}}, L"caf\u00E9.bin", L"", false},
        {"the 1252 reading itself, marked", {{kPrivetIn1252, true}}, kPrivetIn1252, L"", false},
        {"fullwidth letter beside the real name",
         {{L"a.bin", true}, {L"\uFF41.bin", false}},
         L"\uFF41.bin",
         L"",
         false},
    };
}

// The name as the system code page reads the thread's exact bytes of it; empty when the thread's
// code page has no exact form.
std::wstring SeenBySystem(const std::wstring& strName)
{
    BOOL fUsedDefault = FALSE;
    char szNarrow[MAX_PATH * 2] = {};
    if (!WideCharToMultiByte(CP_THREAD_ACP, WC_NO_BEST_FIT_CHARS, strName.c_str(), -1, szNarrow, sizeof(szNarrow),
                             nullptr, &fUsedDefault)
        || fUsedDefault)
        return L"";
    WCHAR wszSeen[MAX_PATH * 2] = {};
    if (!MultiByteToWideChar(CP_ACP, 0, szNarrow, -1, wszSeen, MAX_PATH * 2))
        return L"";
    return wszSeen;
}

TEST(MarkerCodePageTest, NameOpenedOnlyWhenTheSystemCodePageReadsItAsItself)
{
    if (GetACP() != 1252)
        GTEST_SKIP() << "the table is written for system code page 1252, this one has " << GetACP();
    int iCase = 0;
    for (const SplitCase& c : SplitCases()) {
        CTempFolder dir = ScratchFolder();
        for (const SplitFile& file : c.rgFiles)
            dir.Write(file.strName, file.fMarked ? kMarker : std::string(100, 'x'));
        const std::wstring strUrl = dir.File(c.strUrl);
        bool fSeen = false;
        {
            CThreadLocaleScope scope;
            ASSERT_TRUE(SetThreadLocale(kRussian));
            CPINFOEXW info = {};
            ASSERT_TRUE(GetCPInfoExW(CP_THREAD_ACP, 0, &info));
            ASSERT_EQ(1251u, info.CodePage) << "the thread's code page did not change";
            // The case shows what it claims only if the two code pages really read it so.
            ASSERT_EQ(Utf8(c.strSeenName), Utf8(SeenBySystem(c.strUrl))) << c.pszName << ": expected, then seen";
            fSeen = CheckMarkedFile(strUrl.c_str());
        }
        EXPECT_EQ(c.fExpected, fSeen) << "case " << iCase << ", " << c.pszName << ": expected "
                                      << (c.fExpected ? "marked" : "unmarked") << ", seen "
                                      << (fSeen ? "marked" : "unmarked");
        ++iCase;
    }
}

// A host that has set the file calls to the OEM code page (437 here) makes the runtime read narrow
// names there: é (0xE9 in 1252) names Θ.bin. Wine's runtime opens narrow names in the ANSI code
// page whatever the host asked, so without the check this would open the marked é.bin.
TEST(MarkerCodePageTest, NameOpenedOnlyWhenTheOemCodePageOfTheFileCallsReadsItAsItself)
{
    if (GetACP() != 1252 || GetOEMCP() != 437)
        GTEST_SKIP() << "written for code pages 1252 and 437, these are " << GetACP() << " and " << GetOEMCP();
    CTempFolder dir = ScratchFolder();
    const std::wstring strPlain = dir.Write(L"plain.bin", kMarker);
    const std::wstring strLatin = dir.Write(L"caf\u00E9.bin", kMarker);
    dir.Write(L"caf\u0398.bin", std::string(100, 'x'));
    ASSERT_TRUE(CheckMarkedFile(strLatin.c_str())) << "with ANSI file calls the fixture is marked";
    struct OemFileApis
    {
        OemFileApis() { SetFileApisToOEM(); }
        ~OemFileApis() { SetFileApisToANSI(); }
    } oem;
    ASSERT_FALSE(AreFileApisANSI());
    EXPECT_TRUE(CheckMarkedFile(strPlain.c_str())) << "a name both code pages hold alike";
    EXPECT_FALSE(CheckMarkedFile(strLatin.c_str())) << "its bytes name caf\u0398.bin for the file calls";
}

} // namespace
