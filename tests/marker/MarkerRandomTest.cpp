#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "ReadCases.h"
#include "TempFiles.h"
#include "plugin/MarkerCheck.h"
#include "plugin/MarkerReadSettings.h"

namespace {

// Pieces of the marker and bytes around it, so that near misses and markers
// formed across pieces are common. The pieces before cPiecesWithoutN hold no
// 'n': files made of them alone are unmarked however long, yet full of near misses.
const char* const rgszPieces[] = {"$", "d", "r", "a", "v", "l", "i", "\n", "x", "$d", "$dra", "$dravli", "$$",
                                  "n", "dravlin", "avlin", "lin\n"};
constexpr size_t cPiecesWithoutN = 13;
constexpr size_t cPieces = sizeof(rgszPieces) / sizeof(rgszPieces[0]);

std::string RandomBytes(std::mt19937& rng)
{
    // Half the files stay near the 1 KiB line reads, the rest span a few 64 KiB blocks.
    std::uniform_int_distribution<size_t> shortLength(0, 2100);
    std::uniform_int_distribution<size_t> longLength(0, 3 * 64 * 1024 + 100);
    const size_t cb = (rng() & 1) ? shortLength(rng) : longLength(rng);
    const size_t cUsed = (rng() % 3 == 0) ? cPiecesWithoutN : cPieces;
    std::uniform_int_distribution<size_t> piece(0, cUsed); // cUsed itself stands for a NUL byte
    std::string str;
    while (str.size() < cb) {
        const size_t i = piece(rng);
        if (i == cUsed)
            str += '\0';
        else
            str += rgszPieces[i];
    }
    str.resize(cb);
    return str;
}

// cFiles files of the seed's corpus, each checked by fnCheck against a substring search. Both answers
// must be well represented (at least cMinEach of each), or the comparison proves little.
void ExpectAgreesWithASubstringSearch(unsigned seed, int cFiles, int cMinEach,
                                      const std::function<bool(const wchar_t*)>& fnCheck)
{
    std::mt19937 rng(seed);
    CTempFolder dir = ScratchFolder();
    int cMarked = 0;
    int cUnmarked = 0;
    for (int iFile = 0; iFile < cFiles; ++iFile) {
        const std::string strBytes = RandomBytes(rng);
        const bool fExpected = strBytes.find("$dravlin") != std::string::npos;
        (fExpected ? cMarked : cUnmarked)++;
        const std::wstring strPath = dir.Write(L"r" + std::to_wstring(iFile) + L".bin", strBytes);
        ASSERT_EQ(fExpected, fnCheck(strPath.c_str()))
            << "file " << iFile << " of seed " << seed << " (" << strBytes.size() << " bytes, first marker at "
            << static_cast<long long>(strBytes.find("$dravlin")) << ")";
        DeleteFileW(strPath.c_str());
    }
    EXPECT_GE(cMarked, cMinEach);
    EXPECT_GE(cUnmarked, cMinEach);
}

TEST(MarkerRandomTest, AgreesWithASubstringSearch)
{
    ExpectAgreesWithASubstringSearch(20261230, 400, 60, [](const wchar_t* pszPath) { return CheckMarkedFile(pszPath); });
}

// The same corpus for every filter and block; blocks of 1000 and 4099 bytes put
// many boundaries into each file.
class MarkerRandomReadCaseTest : public ::testing::TestWithParam<ReadCase>
{
};

TEST_P(MarkerRandomReadCaseTest, AgreesWithASubstringSearch)
{
    SKIP_UNLESS_FILTER_AVAILABLE(GetParam());
    const auto settings = GetParam().Settings();
    ExpectAgreesWithASubstringSearch(20261231, 300, 45,
                                     [&settings](const wchar_t* pszPath) { return CheckMarkedFileWith(pszPath, settings); });
}

INSTANTIATE_TEST_SUITE_P(EveryFilterAndBlock, MarkerRandomReadCaseTest, ::testing::ValuesIn(ReadCases()),
                         [](const ::testing::TestParamInfo<ReadCase>& info) { return ReadCaseName(info.param); });

} // namespace
