#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/stat.h>

#include "TempFiles.h"
#include "win32/ImportPatch.h"
#include "plugin/MarkerCheck.h"
#include "win32/Text.h"

namespace {

constexpr unsigned long long MarkerSizeLimit = 314572800ULL;
const std::string kMarker = "$dravlin";

class MarkerPathTest : public ::testing::Test
{
protected:
    CTempFolder m_dir = ScratchFolder();
};

TEST_F(MarkerPathTest, NullUrlIsUnmarked)
{
    EXPECT_FALSE(CheckMarkedFile(nullptr));
}

TEST_F(MarkerPathTest, UrlsThatCannotBeOpenedAreUnmarked)
{
    const std::wstring strMissing = m_dir.Path() + L"\\missing.wmv";
    for (const std::wstring& strUrl : {std::wstring(L"http://example.invalid/a.wmv"), std::wstring(L""), strMissing,
                                       m_dir.Path()}) {
        EXPECT_FALSE(CheckMarkedFile(strUrl.c_str())) << "url \"" << std::string(strUrl.begin(), strUrl.end()) << "\"";
    }
}

TEST_F(MarkerPathTest, FileThatIsLockedAgainstReadingIsUnmarked)
{
    const std::wstring strPath = m_dir.Write(L"locked.bin", kMarker);
    ASSERT_TRUE(CheckMarkedFile(strPath.c_str())) << "the fixture itself must be marked";
    CFile lock(CreateFileW(strPath.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(lock);
    EXPECT_FALSE(CheckMarkedFile(strPath.c_str())) << "open refused by a sharing violation must answer unmarked";
}

TEST_F(MarkerPathTest, NameOutsideTheAnsiCodePageIsUnmarked)
{
    const std::wstring strName = L"marked_\u4E2D\u6587.bin";
    BOOL fLossy = FALSE;
    char szIgnored[MAX_PATH];
    WideCharToMultiByte(CP_THREAD_ACP, 0, strName.c_str(), -1, szIgnored, MAX_PATH, nullptr, &fLossy);
    if (!fLossy)
        GTEST_SKIP() << "the thread's code page " << GetACP() << " holds the name";

    const std::wstring strPath = m_dir.Write(strName, kMarker);
    const std::wstring strPlain = m_dir.Write(L"marked_plain.bin", kMarker);
    ASSERT_EQ(INVALID_FILE_ATTRIBUTES != GetFileAttributesW(strPath.c_str()), true) << "fixture not created";
    EXPECT_TRUE(CheckMarkedFile(strPlain.c_str())) << "same bytes under a plain name";
    EXPECT_FALSE(CheckMarkedFile(strPath.c_str())) << "the converted name cannot be opened";
}

struct SizeCase
{
    unsigned long long cbFile;
    bool fExpected;
};

// Sparse files: only the marker's bytes are really written.
TEST_F(MarkerPathTest, SizeLimitIsInclusive)
{
    const SizeCase rgCases[] = {
        {MarkerSizeLimit, true},
        {MarkerSizeLimit + 1, false},
    };
    for (const SizeCase& sizeCase : rgCases) {
        const std::wstring strPath =
            WriteSized(m_dir, L"sized_" + std::to_wstring(sizeCase.cbFile) + L".bin", sizeCase.cbFile, kMarker);
        WIN32_FILE_ATTRIBUTE_DATA data;
        ASSERT_TRUE(GetFileAttributesExW(strPath.c_str(), GetFileExInfoStandard, &data));
        ASSERT_EQ(sizeCase.cbFile, (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
        EXPECT_EQ(sizeCase.fExpected, CheckMarkedFile(strPath.c_str()))
            << sizeCase.cbFile << " bytes with the marker in its last eight: expected "
            << (sizeCase.fExpected ? "marked" : "refused");
        DeleteFileW(strPath.c_str());
    }
}

// The status query under-reports every file as 4 KiB: only the cap on bytes read can then refuse
// a file above the limit.
void* g_pfnStat64 = nullptr;

int __cdecl UnderReportingStat64(const char* pszPath, struct _stat64* pStat)
{
    const int iResult = reinterpret_cast<int(__cdecl*)(const char*, struct _stat64*)>(g_pfnStat64)(pszPath, pStat);
    if (iResult == 0)
        pStat->st_size = 4096;
    return iResult;
}

TEST_F(MarkerPathTest, TheReadCapRefusesAFileAboveTheLimitThatTheSizeQueryUnderReports)
{
    CImportPatch patch(GetModuleHandleW(nullptr), "_stat64", reinterpret_cast<void*>(&UnderReportingStat64));
    ASSERT_TRUE(patch.Applied()) << "this program imports no _stat64";
    g_pfnStat64 = patch.Original();
    const SizeCase rgCases[] = {
        {MarkerSizeLimit, true},
        {MarkerSizeLimit + 1, false},
        {MarkerSizeLimit + 4096, false},
    };
    for (const SizeCase& sizeCase : rgCases) {
        const std::wstring strPath =
            WriteSized(m_dir, L"underreported_" + std::to_wstring(sizeCase.cbFile) + L".bin", sizeCase.cbFile, kMarker);
        EXPECT_EQ(sizeCase.fExpected, CheckMarkedFile(strPath.c_str()))
            << sizeCase.cbFile << " bytes with the marker in its last eight, reported as 4096: expected "
            << (sizeCase.fExpected ? "marked" : "refused");
        DeleteFileW(strPath.c_str());
    }
}

// Names given as the player would give them: a look-alike of a character
// that the code page lacks must not lead the check to another file.
struct HostileFile
{
    std::wstring strPath; // relative to the scratch folder; folders end in a backslash
    bool fMarked;
};

struct HostileNameCase
{
    const char* pszName;
    std::vector<HostileFile> rgFiles;
    std::wstring strUrl;       // relative to the scratch folder
    std::wstring strLookAlike; // the path the best-fit conversion makes of strUrl; empty for exact names
    bool fExpected;
};

std::vector<HostileNameCase> HostileNameCases()
{
    return {
        {"fullwidth letter beside the real name", {{L"a.wmv", true}, {L"\uFF41.wmv", false}}, L"\uFF41.wmv", L"a.wmv", false},
        {"fullwidth full stop", {{L"a.wmv", true}, {L"a\uFF0Ewmv", false}}, L"a\uFF0Ewmv", L"a.wmv", false},
        {"fullwidth name throughout",
         {{L"a.wmv", true}, {L"\uFF41\uFF0E\uFF57\uFF4D\uFF56", false}},
         L"\uFF41\uFF0E\uFF57\uFF4D\uFF56",
         L"a.wmv",
         false},
        {"fullwidth dots as a parent folder",
         {{L"a.wmv", true}, {L"sub\\", false}, {L"sub\\\uFF0E\uFF0E\\", false}, {L"sub\\\uFF0E\uFF0E\\a.wmv", false}},
         L"sub\\\uFF0E\uFF0E\\a.wmv",
         L"sub\\..\\a.wmv",
         false},
        {"fullwidth reverse solidus",
         {{L"sub\\", false}, {L"sub\\a.wmv", true}, {L"sub\uFF3Ca.wmv", false}},
         L"sub\uFF3Ca.wmv",
         L"sub\\a.wmv",
         false},
        {"fullwidth quotation marks around a marked name",
         {{L"\uFF02a.wmv\uFF02", true}},
         L"\uFF02a.wmv\uFF02",
         L"\"a.wmv\"",
         false},
        {"marked file whose name the code page lacks", {{L"\uFF41.wmv", true}}, L"\uFF41.wmv", L"a.wmv", false},
        {"plain name, marked", {{L"a.wmv", true}}, L"a.wmv", L"", true},
        {"plain name, unmarked", {{L"a.wmv", false}}, L"a.wmv", L"", false},
        {"Latin-1 letters and the euro sign, marked", {{L"caf\u00E9 \u00F1 \u20AC.wmv", true}}, L"caf\u00E9 \u00F1 \u20AC.wmv", L"", true},
        {"Latin-1 name, unmarked, beside a marked plain one",
         {{L"cafe.wmv", true}, {L"caf\u00E9.wmv", false}},
         L"caf\u00E9.wmv",
         L"",
         false},
        {"real parent folder", {{L"a.wmv", true}, {L"sub\\", false}}, L"sub\\..\\a.wmv", L"", true},
    };
}

TEST(MarkerHostileNameTest, LookAlikesOfOtherFilesAreUnmarkedExactNamesAsBefore)
{
    if (GetACP() != 1252)
        GTEST_SKIP() << "the table is written for code page 1252, this thread has " << GetACP();
    int iCase = 0;
    for (const HostileNameCase& nameCase : HostileNameCases()) {
        CTempFolder dir = ScratchFolder();
        for (const HostileFile& file : nameCase.rgFiles) {
            if (file.strPath.back() == L'\\')
                dir.MakeFolder(file.strPath.substr(0, file.strPath.size() - 1));
            else
                dir.Write(file.strPath, file.fMarked ? kMarker : std::string(100, 'x'));
        }
        const std::wstring strUrl = dir.Path() + L"\\" + nameCase.strUrl;
        if (!nameCase.strLookAlike.empty()) {
            // The case shows the fault only if the platform's best fit really makes the look-alike.
            ASSERT_EQ(Narrow(dir.Path() + L"\\" + nameCase.strLookAlike, CP_THREAD_ACP), Narrow(strUrl, CP_THREAD_ACP))
                << nameCase.pszName << ": the best-fit conversion does not give the look-alike";
        }
        EXPECT_EQ(nameCase.fExpected, CheckMarkedFile(strUrl.c_str()))
            << "case " << iCase << ", " << nameCase.pszName << ": expected "
            << (nameCase.fExpected ? "marked" : "unmarked") << ", seen " << (nameCase.fExpected ? "unmarked" : "marked");
        ++iCase;
    }
}

} // namespace
