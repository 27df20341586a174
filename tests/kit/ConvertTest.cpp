// The kit's wide-to-narrow conversion on its own: exact bytes, or null when the code page cannot
// hold the text as itself, for code pages that take the no-best-fit flags and for those that
// refuse them.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "kit/Convert.h"
#include "win32/Text.h"

namespace {

struct ConvertCase
{
    const char* name;
    UINT cp;
    const wchar_t* text;
    const char* bytes; // null: no conversion
};

const ConvertCase kConvertCases[] = {
    {"Latin1Held", 1252, L"caf\u00E9 \u20AC\u201C", "caf\xE9 \x80\x93"},
    {"Latin1Empty", 1252, L"", ""},
    {"Latin1LookAlikeQuotationMark", 1252, L"a\uFF02b", nullptr},
    {"Latin1LookAlikeReverseSolidus", 1252, L"a\uFF3Cb", nullptr},
    {"Latin1NoForm", 1252, L"\u8868", nullptr},
    {"Latin1LoneSurrogate", 1252, L"a\xD800z", nullptr},
    {"UsAsciiLookAlikeQuotationMark", 20127, L"\uFF02", nullptr},
    {"ShiftJisHeld", 932, L"a\u8868", "a\x95\x5C"},
    {"ShiftJisNoForm", 932, L"\u00E9", nullptr},
    {"Utf8Held", CP_UTF8, L"\uFF02\u8868", "\xEF\xBC\x82\xE8\xA1\xA8"},
    {"Utf8LoneSurrogate", CP_UTF8, L"a\xD800z", nullptr},
    {"Utf7Held", CP_UTF7, L"a\uFF02", "a+/wI-"},
};

void PrintTo(const ConvertCase& c, std::ostream* os) { *os << c.name; }

class ConvertTest : public ::testing::TestWithParam<ConvertCase>
{
};

TEST_P(ConvertTest, ExactOrNull)
{
    const ConvertCase& c = GetParam();
    CW2AExact psz(c.text, c.cp);
    EXPECT_EQ(Hex(c.bytes), Hex(psz)) << "code page " << c.cp << ": expected, then seen";
}

INSTANTIATE_TEST_SUITE_P(Kit, ConvertTest, ::testing::ValuesIn(kConvertCases),
                         [](const ::testing::TestParamInfo<ConvertCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
