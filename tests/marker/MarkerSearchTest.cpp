#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ReadCases.h"
#include "plugin/MarkerSearch.h"

namespace {

const std::string kMarkerText = "$dravlin";

// Backgrounds that keep the filters busy: every byte a first letter, every
// byte a last letter, near misses, or nothing of the marker at all.
struct Background
{
    const char* pszName;
    std::string strUnit;
};

const Background rgBackgrounds[] = {
    {"x", "x"},
    {"dollars", "$"},
    {"n", "n"},
    {"near misses", "$dravli"},
    {"dollar, newline", "$\n"},
};

std::string Fill(const std::string& strUnit, size_t cb)
{
    std::string str;
    while (str.size() < cb)
        str += strUnit;
    str.resize(cb);
    return str;
}

class MarkerSearchTest : public ::testing::TestWithParam<MarkerFilter>
{
protected:
    // Copies the bytes to ibAlign bytes past a 64-byte boundary and searches them there.
    bool Search(const std::string& strBytes, size_t ibAlign)
    {
        m_rgb.assign(strBytes.size() + 128, 0xCC);
        unsigned char* pbAligned = m_rgb.data() + (64 - reinterpret_cast<uintptr_t>(m_rgb.data()) % 64) % 64;
        unsigned char* pb = pbAligned + ibAlign;
        std::copy(strBytes.begin(), strBytes.end(), pb);
        return ContainsMarker(pb, strBytes.size(), GetParam());
    }

    std::vector<unsigned char> m_rgb;
};

// Every start position in buffers of every length up to a few vector steps:
// the first and the last positions, the overlapping last step and the byte
// tail are where a filter goes wrong.
TEST_P(MarkerSearchTest, FindsTheMarkerAtEveryPosition)
{
    if (!IsMarkerFilterAvailable(GetParam()))
        GTEST_SKIP() << "the processor has no " << MarkerFilterName(GetParam());
    for (size_t ibAlign : {0u, 1u, 7u, 31u, 32u, 63u}) {
        for (const Background& background : rgBackgrounds) {
            for (size_t cb = kMarkerText.size(); cb <= 600; cb += (cb < 300 ? 1 : 37)) {
                const std::string strBackground = Fill(background.strUnit, cb);
                for (size_t iStart = 0; iStart + kMarkerText.size() <= cb; ++iStart) {
                    std::string strBytes = strBackground;
                    strBytes.replace(iStart, kMarkerText.size(), kMarkerText);
                    ASSERT_TRUE(Search(strBytes, ibAlign))
                        << "marker at " << iStart << " of " << cb << " bytes of " << background.pszName << ", "
                        << ibAlign << " bytes past a 64-byte boundary: seen unmarked";
                }
            }
        }
    }
}

// Near misses at every position, including case changes (a vector compare that
// ignores case, or a filter that trusts its two letters, fails here) and the
// marker cut off by the end of the buffer.
TEST_P(MarkerSearchTest, RejectsNearMissesAtEveryPosition)
{
    if (!IsMarkerFilterAvailable(GetParam()))
        GTEST_SKIP() << "the processor has no " << MarkerFilterName(GetParam());
    using namespace std::string_literals;
    const std::string rgstrMisses[] = {"$Dravlin"s, "$dRavlin"s, "$drAvlin"s, "$draVlin"s, "$dravLin"s,
                                       "$dravlIn"s, "$dravliN"s, "$DRAVLIN"s, "$dravl\0n"s, "$xravlin"s,
                                       "#dravlin"s, "$drav\nlin"s, "$dravli\0"s};
    for (size_t ibAlign : {0u, 5u, 32u}) {
        for (const Background& background : rgBackgrounds) {
            for (size_t cb : {8u, 40u, 263u, 300u, 520u, 777u}) {
                const std::string strBackground = Fill(background.strUnit, cb);
                ASSERT_FALSE(Search(strBackground, ibAlign))
                    << cb << " bytes of " << background.pszName << " alone: seen marked";
                for (const std::string& strMiss : rgstrMisses) {
                    for (size_t iStart = 0; iStart + strMiss.size() <= cb; ++iStart) {
                        std::string strBytes = strBackground;
                        strBytes.replace(iStart, strMiss.size(), strMiss);
                        ASSERT_FALSE(Search(strBytes, ibAlign))
                            << "\"" << strMiss << "\" at " << iStart << " of " << cb << " bytes of "
                            << background.pszName << ": seen marked";
                    }
                }
                std::string strCut = strBackground;
                strCut.replace(cb - 7, 7, kMarkerText.substr(0, 7));
                ASSERT_FALSE(Search(strCut, ibAlign))
                    << "seven marker bytes ending " << cb << " bytes of " << background.pszName << ": seen marked";
            }
        }
    }
}

TEST_P(MarkerSearchTest, BuffersShorterThanTheMarkerHoldNone)
{
    if (!IsMarkerFilterAvailable(GetParam()))
        GTEST_SKIP() << "the processor has no " << MarkerFilterName(GetParam());
    for (size_t cb = 0; cb < kMarkerText.size(); ++cb)
        EXPECT_FALSE(Search(kMarkerText.substr(0, cb), 0)) << cb << " marker bytes: seen marked";
}

INSTANTIATE_TEST_SUITE_P(EveryFilter, MarkerSearchTest,
                         ::testing::Values(MarkerFilter::Bytes, MarkerFilter::Sse2, MarkerFilter::Avx2),
                         [](const ::testing::TestParamInfo<MarkerFilter>& info) {
                             return std::string(MarkerFilterName(info.param));
                         });

// The widest filter the processor and the system support, as the compiler's own detection sees them.
TEST(MarkerFilterChoiceTest, ChoosesTheWidestFilterTheProcessorHas)
{
    __builtin_cpu_init();
    const MarkerFilter expected = __builtin_cpu_supports("avx2")   ? MarkerFilter::Avx2
                                  : __builtin_cpu_supports("sse2") ? MarkerFilter::Sse2
                                                                   : MarkerFilter::Bytes;
    EXPECT_EQ(MarkerFilterName(expected), std::string(MarkerFilterName(ProcessMarkerFilter())));
    EXPECT_TRUE(IsMarkerFilterAvailable(MarkerFilter::Bytes));
    EXPECT_EQ(expected == MarkerFilter::Avx2, IsMarkerFilterAvailable(MarkerFilter::Avx2));
}

} // namespace
