#include <gtest/gtest.h>

#include <string>

#include "TempFiles.h"
#include "plugin/MarkerCheck.h"

namespace {

constexpr unsigned long long MarkerSizeLimit = 314572800ULL;
const std::string kMarker = "$dravlin";

class MarkerPathTest : public ::testing::Test
{
protected:
    CTempDir m_dir;
};

TEST_F(MarkerPathTest, NullUrlIsUnmarked)
{
    EXPECT_FALSE(CheckMarkedFile(nullptr));
}

TEST_F(MarkerPathTest, UrlsThatCannotBeOpenedAreUnmarked)
{
    const std::wstring strMissing = m_dir.Path() + L"\\missing.wmv";
    for (const std::wstring& strUrl : {std::wstring(L"http://example.invalid/a.wmv"), std::wstring(L""), strMissing,
                                       m_dir.Path()})
    {
        EXPECT_FALSE(CheckMarkedFile(strUrl.c_str())) << "url \"" << std::string(strUrl.begin(), strUrl.end()) << "\"";
    }
}

TEST_F(MarkerPathTest, FileThatIsLockedAgainstReadingIsUnmarked)
{
    const std::wstring strPath = m_dir.Write(L"locked.bin", kMarker);
    ASSERT_TRUE(CheckMarkedFile(strPath.c_str())) << "the fixture itself must be marked";
    CHandle lock(CreateFileW(strPath.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(lock.Valid());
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
    for (const SizeCase& sizeCase : rgCases)
    {
        const std::wstring strPath =
            m_dir.WriteSized(L"sized_" + std::to_wstring(sizeCase.cbFile) + L".bin", sizeCase.cbFile, kMarker);
        WIN32_FILE_ATTRIBUTE_DATA data;
        ASSERT_TRUE(GetFileAttributesExW(strPath.c_str(), GetFileExInfoStandard, &data));
        ASSERT_EQ(sizeCase.cbFile, (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
        EXPECT_EQ(sizeCase.fExpected, CheckMarkedFile(strPath.c_str()))
            << sizeCase.cbFile << " bytes with the marker in its last eight: expected "
            << (sizeCase.fExpected ? "marked" : "refused");
        DeleteFileW(strPath.c_str());
    }
}

} // namespace
