// Media names built to fool the narrowing of the URL: characters the code page has no form for
// (look-alikes that best-fit mapping would turn into quotes, letters, dots and backslashes) must
// start nothing; names the code page holds exactly start the program as they always did.
#include "LaunchHarness.h"
#include "win32/ThreadLocale.h"

namespace {

struct HostileNameCase
{
    const char* name;
    const wchar_t* url;
    bool started;             // true: the program receives the name as itself
    LCID threadLocale;        // 0: the thread's locale as it is
    bool systemHolds = false; // the system code page holds the name although nothing may start
};

const LCID kJapanese = MAKELCID(MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT), SORT_DEFAULT);
const LCID kRussian = MAKELCID(MAKELANGID(LANG_RUSSIAN, SUBLANG_DEFAULT), SORT_DEFAULT);

const HostileNameCase kHostileNames[] = {
    {"HeldLatinLetters", L"C:\\M\u00E9dias\\\u00DCber caf\u00E9 \u00E6\u00F8\u00E5.wmv", true, 0},
    {"HeldCurlyQuotes", L"C:\\Media\\\u201Csay\u201D \u2018hi\u2019.wmv", true, 0},
    {"HeldGuillemetsAndEuro", L"C:\\Media\\\u00AB10 \u20AC\u00BB \u2026.wmv", true, 0},
    {"FullwidthQuotationMarks", L"C:\\Media\\a\uFF02 \uFF02b.wmv", false, 0},
    {"FullwidthQuotationMarksCarryAFraction", L"C:\\Media\\x\uFF02 0.990000 \uFF02.wmv", false, 0},
    {"FullwidthLetters", L"C:\\Media\\\uFF54\uFF41\uFF4C\uFF4B.wmv", false, 0},
    {"FullwidthFullStops", L"C:\\Media\\\uFF0E\uFF0E\\talk.wmv", false, 0},
    {"FullwidthReverseSolidus", L"C:\\Media\uFF3Ctalk.wmv", false, 0},
    {"FullwidthReverseSolidusAtTheEnd", L"C:\\Media\\talk\uFF3C", false, 0},
    {"NoFormAtAll", L"C:\\Media\\\u8868.wmv", false, 0},
    // The thread's code page (932) holds the name, but its second byte is a backslash to the
    // shell, which reads the system code page: the closing quote would be escaped.
    {"HeldOnlyByTheThreadCodePage", L"C:\\Media\\\u8868", false, kJapanese},
    {"AsciiUnderAnotherThreadCodePage", L"C:\\Media\\talk.wmv", true, kJapanese},
    // Thread 1251 beside system 1252: punctuation both hold alike starts as ever; Cyrillic letters
    // and the euro sign have 1251 bytes that 1252 reads as other characters; a letter only 1252
    // holds, or a look-alike, has no exact form in the thread's code page.
    {"SplitHeldAlikeByBothCodePages", L"C:\\Media\\\u00AB\u2014\u201Ca\u201D\u00BB.wmv", true, kRussian},
    {"SplitCyrillicReadAsLatinBySystem", L"C:\\Media\\\u041F\u0440\u0438\u0432\u0435\u0442.wmv", false, kRussian},
    {"SplitEuroSignReadAsCircumflexBySystem", L"C:\\Media\\10 \u20AC.wmv", false, kRussian, true},
    {"SplitHeldOnlyBySystemCodePage", L"C:\\Media\\caf\u00E9.wmv", false, kRussian, true},
    {"SplitLookAlike", L"C:\\Media\\\uFF41.wmv", false, kRussian},
};

void PrintTo(const HostileNameCase& c, std::ostream* os) { *os << c.name; }

class HostileNameTest : public LaunchTest,
                        public ::testing::WithParamInterface<std::tuple<HostileNameCase, UINT>>
{
};

TEST_P(HostileNameTest, StartsWithTheNameAsItselfOrNotAtAll)
{
    const HostileNameCase& c = std::get<0>(GetParam());
    const UINT id = std::get<1>(GetParam());
    const std::wstring url = c.url;
    std::string ansi;
    const bool systemHolds = c.started || c.systemHolds;
    ASSERT_EQ(systemHolds, ToAnsi(url, ansi))
        << "the case assumes that code page " << GetACP() << (systemHolds ? " holds" : " lacks")
        << " the name";
    registry.Install("2.0", MakeInstallation(L"Vistrel"));
    SetMedia(url, 120.0);
    core.controls.position.value = 30.0;

    MessageBoxCatcher catcher;
    {
        CThreadLocaleScope scope;
        if (c.threadLocale) {
            ASSERT_TRUE(SetThreadLocale(c.threadLocale));
            CPINFOEXW info = {};
            ASSERT_TRUE(GetCPInfoExW(CP_THREAD_ACP, 0, &info));
            ASSERT_NE(GetACP(), info.CodePage) << "the thread's code page did not change";
        }
        Command(id);
    }

    EXPECT_TRUE(catcher.Boxes().empty()) << "a message box for an installed companion";
    if (!c.started) {
        ExpectNothingStarted();
        return;
    }
    std::vector<StandinStart> starts = WaitForStarts(1);
    ASSERT_EQ(1u, starts.size()) << "nothing started for a name the code page holds";
    const StandinStart& start = starts[0];
    const bool bPrint = id == kPrintId;
    std::wstring expected = L"\"" + url + L"\"" + (bPrint ? L" 0.250000 " : L"");
    EXPECT_EQ(expected, start.Arguments()) << "expected [" << Utf8(expected) << "], seen ["
                                           << Utf8(start.Arguments()) << "]";
    ASSERT_EQ(bPrint ? 3u : 2u, start.argv.size()) << "command line: " << Utf8(start.cmdline);
    EXPECT_EQ(url, start.argv[1]) << "seen " << Utf8(start.argv[1]);
}

// The program's path is narrowed like the file's name: in thread code page 1251 the euro sign of
// the installation's folder is 0x88, which the shell, reading 1252, takes for a circumflex accent:
// the folder named so beside it must not be where the program is started from.
TEST_F(LaunchTest, AnInstallationFolderThatTheShellReadsAsAnotherStartsNothing)
{
    const std::wstring installed = MakeInstallation(L"Vistrel 10 \u20AC");
    const std::wstring misread = MakeInstallation(L"Vistrel 10 \u02C6");
    std::string ansi;
    ASSERT_TRUE(ToAnsi(installed, ansi) && ToAnsi(misread, ansi)) << "code page " << GetACP() << " lacks the folder names";
    registry.Install("2.0", installed);
    SetMedia(L"C:\\Media\\talk.wmv", 120.0);

    MessageBoxCatcher catcher;
    {
        CThreadLocaleScope scope;
        ASSERT_TRUE(SetThreadLocale(kRussian));
        CPINFOEXW info = {};
        ASSERT_TRUE(GetCPInfoExW(CP_THREAD_ACP, 0, &info));
        ASSERT_NE(GetACP(), info.CodePage) << "the thread's code page did not change";
        Command(kReplyId);
    }
    EXPECT_TRUE(catcher.Boxes().empty()) << "a message box for an installed companion";
    ExpectNothingStarted();
}

INSTANTIATE_TEST_SUITE_P(
    Launch, HostileNameTest,
    ::testing::Combine(::testing::ValuesIn(kHostileNames), ::testing::Values(kReplyId, kPrintId)),
    CommandCaseName());

} // namespace
