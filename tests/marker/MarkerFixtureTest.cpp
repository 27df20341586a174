#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ReadCases.h"
#include "TempFiles.h"
#include "plugin/MarkerCheck.h"
#include "plugin/MarkerReadSettings.h"

namespace {

const std::string kMarker = "$dravlin";
constexpr size_t cbBlock = cbSmallFileBlock; // the check's read block for these files

std::string Fill(size_t cb, char ch = 'x')
{
    return std::string(cb, ch);
}

// The marker starting at byte iStart of an otherwise plain file of cbTotal bytes.
std::string MarkerAt(size_t iStart, size_t cbTotal)
{
    std::string str = Fill(cbTotal);
    str.replace(iStart, kMarker.size(), kMarker);
    return str;
}

// One split of the marker over a read block boundary: cbBefore of its bytes precede the boundary.
struct BOUNDARYSPLIT
{
    size_t iStart;
    size_t cbBefore;
    size_t ibBoundary;
    std::wstring strName;
};

// Every split over the boundary after the first and after the second read block of cbReadBlock bytes.
std::vector<BOUNDARYSPLIT> BoundarySplits(size_t cbReadBlock)
{
    std::vector<BOUNDARYSPLIT> splits;
    for (size_t cBlocks : {1u, 2u}) {
        const size_t ibBoundary = cBlocks * cbReadBlock;
        for (size_t cbBefore = 0; cbBefore <= kMarker.size(); ++cbBefore)
            splits.push_back({ibBoundary - cbBefore, cbBefore, ibBoundary,
                              L"b" + std::to_wstring(cBlocks) + L"_" + std::to_wstring(cbBefore) + L".bin"});
    }
    return splits;
}

std::string Repeat(const std::string& strUnit, size_t c)
{
    std::string str;
    for (size_t i = 0; i < c; ++i)
        str += strUnit;
    return str;
}

struct Fixture
{
    const char* pszName;
    std::string strBytes;
    bool fExpected;
};

std::vector<Fixture> Fixtures()
{
    using namespace std::string_literals;
    return {
        {"empty file", "", false},
        {"marker alone", kMarker, true},
        {"marker at start", kMarker + Fill(100), true},
        {"marker in the middle", Fill(500) + kMarker + Fill(500), true},
        {"marker at the end", Fill(2000) + kMarker, true},
        {"marker after NULs", std::string(50, '\0') + kMarker + std::string(3, '\0'), true},
        {"marker between NULs in many lines", Repeat("ab\n\0"s, 300) + kMarker + "\n\0\0"s, true},
        {"marker ending at byte 1023", MarkerAt(1016, 3000), true},
        {"marker across bytes 1022/1023", MarkerAt(1020, 3000), true},
        {"marker across bytes 1023/1024", MarkerAt(1021, 3000), true},
        {"marker starting at byte 1023", MarkerAt(1023, 3000), true},
        {"marker across a 1023-byte line read", Fill(1019) + "$dra" + "vlin\n", true},
        {"marker after a second dollar", "$$dravlin", true},
        {"marker after a broken chain", "$dr$dravlin", true},
        {"marker after a run of dollars", Fill(10, '$') + "dravlin", true},
        {"marker in near misses", Repeat("$dravli", 1000) + "n", true},
        {"binary bytes before the marker", "\r\n\x1a\r\x1a"s + kMarker, true},
        {"marker early, garbage after it", kMarker + Repeat("\0$dravli\xff\n"s, 40000), true},
        {"marker in a long line, short lines after", Fill(600) + kMarker + "\nab\nc\n", true},
        {"missed occurrence, short line after", "A$$dravlin\n\n", true},
        {"upper case", "$DRAVLIN", false},
        {"capital first letter", "$Dravlin", false},
        {"no dollar", Fill(20) + "dravlin", false},
        {"NUL inside the marker", "$drav\0lin"s, false},
        {"newline inside the marker", "$drav\nlin", false},
        {"space inside the marker", "$drav lin", false},
        {"seven bytes of it at the end", Fill(100) + "$dravli", false},
        {"near misses only", Repeat("$dravli", 10000), false},
        {"dollars only", Fill(100000, '$'), false},
        {"prefix of a long line, rest after a short one", Fill(10) + "$dravliX\nab\n", false},
        {"marker halves around a newline", Fill(1020) + "$dra\nvlin", false},
    };
}

class MarkerFixtureTest : public ::testing::Test
{
protected:
    CTempFolder m_dir = ScratchFolder();
};

TEST_F(MarkerFixtureTest, AnswersWhetherTheBytesContainTheMarker)
{
    int iFile = 0;
    for (const Fixture& fixture : Fixtures()) {
        const std::wstring strPath = m_dir.Write(L"f" + std::to_wstring(iFile++) + L".bin", fixture.strBytes);
        EXPECT_EQ(fixture.fExpected, CheckMarkedFile(strPath.c_str()))
            << fixture.pszName << " (" << fixture.strBytes.size() << " bytes): expected "
            << (fixture.fExpected ? "marked" : "unmarked");
    }
}

// Every split of the marker over the boundary of the first and of the second read block.
TEST_F(MarkerFixtureTest, FindsTheMarkerAtAndAcrossReadBlockBoundaries)
{
    for (const BOUNDARYSPLIT& split : BoundarySplits(cbBlock)) {
        const std::wstring strPath = m_dir.Write(split.strName, MarkerAt(split.iStart, split.ibBoundary + cbBlock / 2));
        EXPECT_TRUE(CheckMarkedFile(strPath.c_str())) << "marker at byte " << split.iStart << ", " << split.cbBefore
                                                      << " bytes before the boundary at " << split.ibBoundary;
    }
}

// A file ending exactly on the block boundary, with the marker in its last bytes or just short of it.
TEST_F(MarkerFixtureTest, FileEndingOnABlockBoundary)
{
    const std::wstring strMarked = m_dir.Write(L"end_marked.bin", MarkerAt(cbBlock - kMarker.size(), cbBlock));
    EXPECT_TRUE(CheckMarkedFile(strMarked.c_str())) << "marker in the last eight bytes of a one-block file";

    std::string strCut = Fill(cbBlock - 7) + kMarker.substr(0, 7);
    const std::wstring strUnmarked = m_dir.Write(L"end_cut.bin", strCut);
    EXPECT_FALSE(CheckMarkedFile(strUnmarked.c_str())) << "seven marker bytes at the end are no marker";
}

// The last read is shorter than the carried bytes: the marker ends in it.
TEST_F(MarkerFixtureTest, MarkerEndingInAShortLastRead)
{
    for (size_t cbAfter = 1; cbAfter < kMarker.size(); ++cbAfter) {
        const size_t cbTotal = cbBlock + cbAfter;
        const std::wstring strPath =
            m_dir.Write(L"short_" + std::to_wstring(cbAfter) + L".bin", MarkerAt(cbTotal - kMarker.size(), cbTotal));
        EXPECT_TRUE(CheckMarkedFile(strPath.c_str())) << cbAfter << " marker bytes in the last read";
    }
}

// The same cases for every filter and block: the answer must not depend on how the file is read.
class MarkerReadCaseTest : public ::testing::TestWithParam<ReadCase>
{
protected:
    bool Check(const std::wstring& strPath) const { return CheckMarkedFileWith(strPath.c_str(), GetParam().Settings()); }

    CTempFolder m_dir = ScratchFolder();
};

// Alone, most cases are shorter than a vector step; with padding around them
// they fall inside the vector filters' steps at several places.
TEST_P(MarkerReadCaseTest, AnswersTheFixtureTableAloneAndPadded)
{
    SKIP_UNLESS_FILTER_AVAILABLE(GetParam());
    const struct
    {
        size_t cbBefore;
        size_t cbAfter;
    } rgPaddings[] = {{0, 0}, {257, 301}, {31, 1000}};
    int iFile = 0;
    for (const auto& padding : rgPaddings) {
        for (const Fixture& fixture : Fixtures()) {
            const std::string strBytes = Fill(padding.cbBefore) + fixture.strBytes + Fill(padding.cbAfter);
            const std::wstring strPath = m_dir.Write(L"p" + std::to_wstring(iFile++) + L".bin", strBytes);
            EXPECT_EQ(fixture.fExpected, Check(strPath))
                << fixture.pszName << " with " << padding.cbBefore << " bytes before and " << padding.cbAfter
                << " after: expected " << (fixture.fExpected ? "marked" : "unmarked") << ", seen "
                << (fixture.fExpected ? "unmarked" : "marked");
            DeleteFileW(strPath.c_str());
        }
    }
}

TEST_P(MarkerReadCaseTest, FindsTheMarkerAtAndAcrossReadBlockBoundaries)
{
    SKIP_UNLESS_FILTER_AVAILABLE(GetParam());
    const size_t cbReadBlock = GetParam().EffectiveBlock();
    for (const BOUNDARYSPLIT& split : BoundarySplits(cbReadBlock)) {
        const std::wstring strPath =
            m_dir.Write(split.strName, MarkerAt(split.iStart, split.ibBoundary + cbReadBlock / 2 + kMarker.size()));
        EXPECT_TRUE(Check(strPath)) << "marker at byte " << split.iStart << ", " << split.cbBefore
                                    << " bytes before the boundary at " << split.ibBoundary << ": seen unmarked";
        DeleteFileW(strPath.c_str());
    }
}

// A marker cut by a boundary must not be completed by the carried bytes of an
// earlier block, and the last seven bytes of a file are no marker.
TEST_P(MarkerReadCaseTest, MarkerPiecesAroundBoundariesAreNoMarker)
{
    SKIP_UNLESS_FILTER_AVAILABLE(GetParam());
    const size_t cbReadBlock = GetParam().EffectiveBlock();
    for (size_t cbBefore = 1; cbBefore < kMarker.size(); ++cbBefore) {
        // The first cbBefore marker bytes end the first block; the rest starts the third.
        std::string strBytes = Fill(3 * cbReadBlock);
        strBytes.replace(cbReadBlock - cbBefore, cbBefore, kMarker.substr(0, cbBefore));
        strBytes.replace(2 * cbReadBlock, kMarker.size() - cbBefore, kMarker.substr(cbBefore));
        const std::wstring strPath = m_dir.Write(L"cut_" + std::to_wstring(cbBefore) + L".bin", strBytes);
        EXPECT_FALSE(Check(strPath)) << cbBefore << " marker bytes before the first boundary, the rest after the "
                                     << "second: seen marked";
        DeleteFileW(strPath.c_str());
    }
    const std::wstring strTail = m_dir.Write(L"tail.bin", Fill(cbReadBlock - 7) + kMarker.substr(0, 7));
    EXPECT_FALSE(Check(strTail)) << "seven marker bytes ending a one-block file: seen marked";
}

TEST_P(MarkerReadCaseTest, FileEndingOnABlockBoundary)
{
    SKIP_UNLESS_FILTER_AVAILABLE(GetParam());
    const size_t cbReadBlock = GetParam().EffectiveBlock();
    for (size_t cBlocks : {1u, 2u}) {
        const size_t cbTotal = cBlocks * cbReadBlock;
        const std::wstring strPath = m_dir.Write(L"end_" + std::to_wstring(cBlocks) + L".bin",
                                                 MarkerAt(cbTotal - kMarker.size(), cbTotal));
        EXPECT_TRUE(Check(strPath)) << "marker in the last eight bytes of a " << cBlocks << "-block file: seen unmarked";
    }
}

// The last read is shorter than the carried bytes: the marker ends in it.
TEST_P(MarkerReadCaseTest, MarkerEndingInAShortLastRead)
{
    SKIP_UNLESS_FILTER_AVAILABLE(GetParam());
    const size_t cbReadBlock = GetParam().EffectiveBlock();
    for (size_t cbAfter = 1; cbAfter < kMarker.size(); ++cbAfter) {
        const size_t cbTotal = cbReadBlock + cbAfter;
        const std::wstring strPath =
            m_dir.Write(L"short_" + std::to_wstring(cbAfter) + L".bin", MarkerAt(cbTotal - kMarker.size(), cbTotal));
        EXPECT_TRUE(Check(strPath)) << cbAfter << " marker bytes in the last read: seen unmarked";
        DeleteFileW(strPath.c_str());
    }
}

INSTANTIATE_TEST_SUITE_P(EveryFilterAndBlock, MarkerReadCaseTest, ::testing::ValuesIn(ReadCases()),
                         [](const ::testing::TestParamInfo<ReadCase>& info) { return ReadCaseName(info.param); });

} // namespace
