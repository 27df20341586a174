// The kit's conversion against a strict stand-in of the system's conversions, patched into this
// program's import table. Wine takes WC_NO_BEST_FIT_CHARS and the used-default pointer for every
// code page; the stand-in refuses them exactly where the platform documents the refusal:
//   - UTF-7, Symbol (42), ISO-2022 (50220, 50221, 50222, 50225, 50227, 50229) and ISCII
//     (57002-57011): flags other than 0 fail with ERROR_INVALID_FLAGS;
//   - UTF-8 and GB 18030 (54936): flags other than 0 or WC_ERR_INVALID_CHARS fail likewise;
//   - UTF-7 and UTF-8: a default character or used-default pointer fails with ERROR_INVALID_PARAMETER.
// Wine has no tables for ISO-2022, GB 18030 and ISCII; the stand-in converts them for ASCII text,
// which each of them holds as the same bytes, and fails the test on anything else. It can also
// answer for a system whose ANSI code page is UTF-8 (the platform's "Use Unicode UTF-8" setting):
// GetACP, GetCPInfoExW and both conversions then take CP_ACP and CP_THREAD_ACP for CP_UTF8.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <type_traits>
#include <vector>

#include "kit/Convert.h"
#include "win32/ImportPatch.h"
#include "win32/Text.h"

namespace {

const UINT kIso2022[] = {50220, 50221, 50222, 50225, 50227, 50229};

bool IsIso2022(UINT cp) { return std::find(std::begin(kIso2022), std::end(kIso2022), cp) != std::end(kIso2022); }
bool IsIscii(UINT cp) { return cp >= 57002 && cp <= 57011; }
bool FlagsMustBeZero(UINT cp) { return cp == CP_UTF7 || cp == CP_SYMBOL || IsIso2022(cp) || IsIscii(cp); }
bool FlagsZeroOrInvalidChars(UINT cp) { return cp == CP_UTF8 || cp == 54936; }
bool ImitatedForAscii(UINT cp) { return IsIso2022(cp) || IsIscii(cp) || cp == 54936; }

struct Originals
{
    void* wideToMulti;
    void* multiToWide;
    void* cpInfoEx;
    void* acp;
};
Originals g_original = {};
bool g_systemUtf8 = false;

UINT Resolved(UINT cp) { return g_systemUtf8 && (cp == CP_ACP || cp == CP_THREAD_ACP) ? CP_UTF8 : cp; }

int Fail(DWORD error)
{
    SetLastError(error);
    return 0;
}

template <typename TIn, typename TOut>
int CopyAscii(UINT cp, const TIn* pIn, int cchIn, TOut* pOut, int cchOut)
{
    if (cchIn == -1) {
        cchIn = 0;
        while (pIn[cchIn++]) {
        }
    }
    for (int i = 0; i < cchIn; ++i) {
        const unsigned u = static_cast<unsigned>(static_cast<typename std::make_unsigned<TIn>::type>(pIn[i]));
        if (u > 0x7F) {
            ADD_FAILURE() << "the stand-in of code page " << cp << " holds ASCII only, not " << std::hex << u;
            return Fail(ERROR_NO_UNICODE_TRANSLATION);
        }
    }
    if (cchOut == 0)
        return cchIn;
    if (cchOut < cchIn)
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    for (int i = 0; i < cchIn; ++i)
        pOut[i] = static_cast<TOut>(pIn[i]);
    return cchIn;
}

int WINAPI StrictWideCharToMultiByte(UINT cp, DWORD flags, LPCWCH psz, int cch, LPSTR pszOut, int cbOut,
                                     LPCCH pDefault, LPBOOL pUsedDefault)
{
    cp = Resolved(cp);
    if (FlagsMustBeZero(cp) && flags != 0)
        return Fail(ERROR_INVALID_FLAGS);
    if (FlagsZeroOrInvalidChars(cp) && (flags & ~static_cast<DWORD>(WC_ERR_INVALID_CHARS)) != 0)
        return Fail(ERROR_INVALID_FLAGS);
    if ((cp == CP_UTF7 || cp == CP_UTF8) && (pDefault || pUsedDefault))
        return Fail(ERROR_INVALID_PARAMETER);
    if (ImitatedForAscii(cp))
        return CopyAscii(cp, psz, cch, pszOut, cbOut);
    return reinterpret_cast<decltype(&WideCharToMultiByte)>(g_original.wideToMulti)(cp, flags, psz, cch, pszOut, cbOut,
                                                                                    pDefault, pUsedDefault);
}

int WINAPI StrictMultiByteToWideChar(UINT cp, DWORD flags, LPCCH psz, int cb, LPWSTR pszOut, int cchOut)
{
    cp = Resolved(cp);
    if (FlagsMustBeZero(cp) && flags != 0)
        return Fail(ERROR_INVALID_FLAGS);
    if (FlagsZeroOrInvalidChars(cp) && (flags & ~static_cast<DWORD>(MB_ERR_INVALID_CHARS)) != 0)
        return Fail(ERROR_INVALID_FLAGS);
    if (ImitatedForAscii(cp))
        return CopyAscii(cp, psz, cb, pszOut, cchOut);
    return reinterpret_cast<decltype(&MultiByteToWideChar)>(g_original.multiToWide)(cp, flags, psz, cb, pszOut, cchOut);
}

BOOL WINAPI StrictGetCPInfoExW(UINT cp, DWORD flags, LPCPINFOEXW pInfo)
{
    cp = Resolved(cp);
    if (ImitatedForAscii(cp) && pInfo) {
        *pInfo = CPINFOEXW();
        pInfo->CodePage = cp;
        pInfo->MaxCharSize = 4;
        pInfo->DefaultChar[0] = '?';
        return TRUE;
    }
    return reinterpret_cast<decltype(&GetCPInfoExW)>(g_original.cpInfoEx)(cp, flags, pInfo);
}

UINT WINAPI StrictGetACP()
{
    return g_systemUtf8 ? CP_UTF8 : reinterpret_cast<decltype(&GetACP)>(g_original.acp)();
}

// The stand-ins for as long as the scope lives.
class StrictConversions
{
public:
    explicit StrictConversions(bool systemUtf8)
        : m_wideToMulti(Self(), "WideCharToMultiByte", reinterpret_cast<void*>(&StrictWideCharToMultiByte)),
          m_multiToWide(Self(), "MultiByteToWideChar", reinterpret_cast<void*>(&StrictMultiByteToWideChar)),
          m_cpInfoEx(Self(), "GetCPInfoExW", reinterpret_cast<void*>(&StrictGetCPInfoExW)),
          m_acp(Self(), "GetACP", reinterpret_cast<void*>(&StrictGetACP))
    {
        g_original = {m_wideToMulti.Original(), m_multiToWide.Original(), m_cpInfoEx.Original(), m_acp.Original()};
        g_systemUtf8 = systemUtf8;
    }
    ~StrictConversions() { g_systemUtf8 = false; }
    StrictConversions(const StrictConversions&) = delete;
    StrictConversions& operator=(const StrictConversions&) = delete;

    bool Applied() const { return m_wideToMulti.Applied() && m_multiToWide.Applied() && m_cpInfoEx.Applied() && m_acp.Applied(); }

private:
    static HMODULE Self() { return GetModuleHandleW(nullptr); }

    CImportPatch m_wideToMulti;
    CImportPatch m_multiToWide;
    CImportPatch m_cpInfoEx;
    CImportPatch m_acp;
};

struct StrictCase
{
    const char* name;
    UINT cp; // CP_ACP and CP_THREAD_ACP stand for the UTF-8 system code page where systemUtf8
    const wchar_t* text;
    const char* bytes; // null: no conversion
    bool systemUtf8;
};

const StrictCase kStrictCases[] = {
    {"Utf7Ascii", CP_UTF7, L"talk.wmv", "talk.wmv", false},
    {"Utf7Fullwidth", CP_UTF7, L"a\uFF02", "a+/wI-", false},
    {"Utf8Held", CP_UTF8, L"\uFF02\u8868", "\xEF\xBC\x82\xE8\xA1\xA8", false},
    {"Utf8LoneSurrogate", CP_UTF8, L"a\xD800z", nullptr, false},
    {"SymbolPrivateUse", CP_SYMBOL, L"\uF041\uF062", "Ab", false},
    {"Iso2022Jp", 50220, L"talk.wmv", "talk.wmv", false},
    {"Iso2022JpEsc", 50221, L"talk.wmv", "talk.wmv", false},
    {"Iso2022JpSio", 50222, L"talk.wmv", "talk.wmv", false},
    {"Iso2022Kr", 50225, L"talk.wmv", "talk.wmv", false},
    {"Iso2022ChineseSimplified", 50227, L"talk.wmv", "talk.wmv", false},
    {"Iso2022ChineseTraditional", 50229, L"talk.wmv", "talk.wmv", false},
    {"Gb18030", 54936, L"talk.wmv", "talk.wmv", false},
    {"IsciiDevanagari", 57002, L"talk.wmv", "talk.wmv", false},
    {"IsciiBengali", 57003, L"talk.wmv", "talk.wmv", false},
    {"IsciiTamil", 57004, L"talk.wmv", "talk.wmv", false},
    {"IsciiTelugu", 57005, L"talk.wmv", "talk.wmv", false},
    {"IsciiAssamese", 57006, L"talk.wmv", "talk.wmv", false},
    {"IsciiOriya", 57007, L"talk.wmv", "talk.wmv", false},
    {"IsciiKannada", 57008, L"talk.wmv", "talk.wmv", false},
    {"IsciiMalayalam", 57009, L"talk.wmv", "talk.wmv", false},
    {"IsciiGujarati", 57010, L"talk.wmv", "talk.wmv", false},
    {"IsciiPunjabi", 57011, L"talk.wmv", "talk.wmv", false},
    // Code pages that take the flags keep refusing look-alikes under the stand-in.
    {"Latin1Held", 1252, L"caf\u00E9 \u20AC", "caf\xE9 \x80", false},
    {"Latin1LookAlike", 1252, L"a\uFF02b", nullptr, false},
    {"ShiftJisHeld", 932, L"a\u8868", "a\x95\x5C", false},
    // A system whose ANSI code page is UTF-8: the thread's and the system's code page both are.
    {"SystemUtf8ThreadCodePage", CP_THREAD_ACP, L"caf\u00E9 \u8868", "caf\xC3\xA9 \xE8\xA1\xA8", true},
    {"SystemUtf8AnsiCodePage", CP_ACP, L"\uFF02a\uFF02",
     "\xEF\xBC\x82"
     "a\xEF\xBC\x82",
     true},
    {"SystemUtf8LoneSurrogate", CP_THREAD_ACP, L"a\xDC00z", nullptr, true},
};

void PrintTo(const StrictCase& c, std::ostream* os) { *os << c.name; }

class StrictConvertTest : public ::testing::TestWithParam<StrictCase>
{
};

TEST_P(StrictConvertTest, WorksOrFailsAsOnWindows)
{
    const StrictCase& c = GetParam();
    StrictConversions strict(c.systemUtf8);
    ASSERT_TRUE(strict.Applied()) << "this program does not import every conversion call";
    CW2AExact psz(c.text, c.cp);
    EXPECT_EQ(Hex(c.bytes), Hex(psz)) << "code page " << c.cp << ": expected, then seen";
    if (!c.bytes)
        return;
    CA2W wsz(psz, c.cp);
    ASSERT_TRUE(wsz) << "the bytes do not convert back";
    EXPECT_EQ(std::wstring(c.text), std::wstring(wsz)) << "the bytes read back as other text";
}

INSTANTIATE_TEST_SUITE_P(Kit, StrictConvertTest, ::testing::ValuesIn(kStrictCases),
                         [](const ::testing::TestParamInfo<StrictCase>& info) { return std::string(info.param.name); });

// The stand-in itself refuses where the platform does, and the table has a case for every code page
// that refuses the flags: a code page dropped from the kit's list then fails its case.
TEST(StrictConvertStandInTest, RefusesTheFlagsWhereThePlatformDoes)
{
    StrictConversions strict(false);
    ASSERT_TRUE(strict.Applied());
    std::vector<UINT> refusing = {CP_UTF7, CP_UTF8, CP_SYMBOL, 54936};
    refusing.insert(refusing.end(), std::begin(kIso2022), std::end(kIso2022));
    for (UINT cp = 57002; cp <= 57011; ++cp)
        refusing.push_back(cp);
    for (UINT cp : refusing) {
        const wchar_t* probe = cp == CP_SYMBOL ? L"\uF041" : L"a"; // the symbol font's letters are private-use
        BOOL bUsedDefault = FALSE;
        char sz[16];
        SetLastError(0);
        EXPECT_EQ(0, WideCharToMultiByte(cp, WC_NO_BEST_FIT_CHARS, probe, -1, sz, sizeof(sz), nullptr, &bUsedDefault))
            << "code page " << cp;
        EXPECT_TRUE(GetLastError() == ERROR_INVALID_FLAGS || GetLastError() == ERROR_INVALID_PARAMETER)
            << "code page " << cp << ", error " << GetLastError();
        EXPECT_NE(0, WideCharToMultiByte(cp, 0, probe, -1, sz, sizeof(sz), nullptr, nullptr)) << "code page " << cp;
        const bool covered = std::any_of(std::begin(kStrictCases), std::end(kStrictCases), [cp](const StrictCase& c) {
            return c.cp == cp && c.bytes;
        });
        EXPECT_TRUE(covered) << "no case converts text in code page " << cp;
    }
    BOOL bUsedDefault = FALSE;
    char sz[16];
    EXPECT_NE(0, WideCharToMultiByte(1252, WC_NO_BEST_FIT_CHARS, L"a", -1, sz, sizeof(sz), nullptr, &bUsedDefault))
        << "code page 1252 takes the flags";
}

} // namespace
