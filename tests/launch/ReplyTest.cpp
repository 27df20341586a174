// Reply: Vistrel.exe from the installation directory with the current file as its one argument.
#include "LaunchHarness.h"

#include <functional>

namespace {

TEST_F(LaunchTest, ReplyStartsVistrelWithTheQuotedFileShownNormally)
{
    std::wstring directory = MakeInstallation(L"Vistrel");
    registry.Install("2.0", directory);
    SetMedia(L"D:\\Media\\talk.wmv");

    MessageBoxCatcher catcher;
    EXPECT_EQ(0, Command(kReplyId));

    StandinStart start;
    ASSERT_NO_FATAL_FAILURE(ExpectOneStartOf(directory, L"Vistrel.exe", start));
    EXPECT_EQ(L"\"D:\\Media\\talk.wmv\"", start.Arguments()) << "command line: " << Utf8(start.cmdline);
    ASSERT_EQ(2u, start.argv.size());
    EXPECT_EQ(L"D:\\Media\\talk.wmv", start.argv[1]);
    EXPECT_EQ(SW_SHOWNORMAL, start.show);
    EXPECT_TRUE(catcher.Boxes().empty());
}

TEST_F(LaunchTest, ReplyFromAnInstallationPathWithBlanks)
{
    std::wstring directory = MakeInstallation(L"Vistrel Desktop 2");
    registry.Install("2.0", directory);

    Command(kReplyId);

    std::vector<StandinStart> starts = WaitForStarts(1);
    ASSERT_EQ(1u, starts.size()) << "nothing started from " << Utf8(directory);
    EXPECT_TRUE(SamePath(directory + L"\\Vistrel.exe", starts[0].program));
    ASSERT_EQ(2u, starts[0].argv.size());
    EXPECT_EQ(L"D:\\Media\\talk.wmv", starts[0].argv[1]);
}

struct UrlCase
{
    const char* name;
    const wchar_t* url;
    const wchar_t* arguments; // the exact argument string, or null where only argv is fixed
};

const UrlCase kUrlCases[] = {
    {"Blanks", L"C:\\My Media\\a long talk.wmv", L"\"C:\\My Media\\a long talk.wmv\""},
    {"NoDirectory", L"talk.wmv", L"\"talk.wmv\""},
    {"InnerBackslashes", L"\\\\server\\share\\talk.wmv", L"\"\\\\server\\share\\talk.wmv\""},
    {"OutsideAscii", L"C:\\M\u00E9dias\\caf\u00E9.wmv", L"\"C:\\M\u00E9dias\\caf\u00E9.wmv\""},
    {"DoubleQuote", L"C:\\Media\\say \"hi\".wmv", nullptr},
    {"OnlyADoubleQuote", L"\"", nullptr},
    {"TrailingBackslash", L"C:\\Media\\", nullptr},
    {"TrailingBackslashes", L"C:\\Media\\\\\\", nullptr},
    {"BackslashesBeforeAQuote", L"C:\\a\\\\\"b c", nullptr},
    {"QuoteAndBlanksThatLookLikeArguments", L"a\" \"b\" c", nullptr},
};

void PrintTo(const UrlCase& c, std::ostream* os) { *os << c.name; }

class ReplyUrlTest : public LaunchTest, public ::testing::WithParamInterface<UrlCase>
{
};

TEST_P(ReplyUrlTest, ArrivesAsExactlyOneArgument)
{
    const UrlCase& c = GetParam();
    std::wstring directory = MakeInstallation(L"Vistrel");
    registry.Install("2.0", directory);
    SetMedia(c.url);

    Command(kReplyId);

    std::vector<StandinStart> starts = WaitForStarts(1);
    ASSERT_EQ(1u, starts.size()) << "Vistrel.exe was not started";
    const StandinStart& start = starts[0];
    ASSERT_EQ(2u, start.argv.size()) << "command line: " << Utf8(start.cmdline);
    EXPECT_EQ(std::wstring(c.url), start.argv[1]) << "command line: " << Utf8(start.cmdline);
    if (c.arguments) {
        EXPECT_EQ(std::wstring(c.arguments), start.Arguments());
    }
}

INSTANTIATE_TEST_SUITE_P(Reply, ReplyUrlTest, ::testing::ValuesIn(kUrlCases),
                         [](const ::testing::TestParamInfo<UrlCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(LaunchTest, ReplyRunsForAnyNotificationCode)
{
    registry.Install("2.0", MakeInstallation(L"Vistrel"));
    const WORD codes[] = {BN_CLICKED, BN_DOUBLECLICKED, BN_SETFOCUS, 0x1234, 0xFFFF};
    for (WORD code : codes)
        EXPECT_EQ(0, Command(kReplyId, code)) << "notification code " << code;

    std::vector<StandinStart> starts = WaitForStarts(ARRAYSIZE(codes));
    EXPECT_EQ(ARRAYSIZE(codes), starts.size()) << "one start per command expected";
    for (const StandinStart& start : starts)
        EXPECT_EQ(L"\"D:\\Media\\talk.wmv\"", start.Arguments());
}

TEST_F(LaunchTest, SecondReplyStartsASecondInstance)
{
    ExpectTwoCommandsStartTwoProcesses(kReplyId);
}

TEST_F(LaunchTest, ReplyReleasesWhatItAsksTheCoreFor)
{
    registry.Install("2.0", MakeInstallation(L"Vistrel"));
    LONG cMediaRefs = media.RefCount();
    LONG cCoreRefs = core.RefCount();
    int cGetCurrentMedia = core.cGetCurrentMedia;
    int cGetSourceURL = media.sourceURL.cCalls;

    Command(kReplyId);

    ASSERT_EQ(1u, WaitForStarts(1).size());
    EXPECT_EQ(cGetCurrentMedia + 1, core.cGetCurrentMedia) << "the handler asks for the media once";
    EXPECT_EQ(cGetSourceURL + 1, media.sourceURL.cCalls) << "source URL requests";
    EXPECT_EQ(cMediaRefs, media.RefCount()) << "references to the media left behind";
    EXPECT_EQ(cCoreRefs, core.RefCount()) << "references to the core left behind";
}

// Without a media item to hand on, neither command reads the registry (no box although the
// companion is missing) nor starts anything.
struct NoMediaCase
{
    const char* name;
    std::function<void(LaunchTest&, CFakeCore&, CFakeMedia&)> arrange;
};

void PrintTo(const NoMediaCase& c, std::ostream* os) { *os << c.name; }

class NoMediaTest : public LaunchTest,
                    public ::testing::WithParamInterface<std::tuple<NoMediaCase, UINT>>
{
public:
    void Detach() { DetachCore(); }
};

const NoMediaCase kNoMediaCases[] = {
    {"NoCurrentMedia", [](LaunchTest&, CFakeCore& core, CFakeMedia&) { core.SetCurrentMedia(nullptr); }},
    {"CurrentMediaFails",
     [](LaunchTest&, CFakeCore& core, CFakeMedia&) { core.answerCurrentMedia = FakeAnswer::Failure; }},
    {"CurrentMediaEmpty",
     [](LaunchTest&, CFakeCore& core, CFakeMedia&) { core.answerCurrentMedia = FakeAnswer::Empty; }},
    {"SourceUrlFails",
     [](LaunchTest&, CFakeCore&, CFakeMedia& media) { media.sourceURL.answer = FakeAnswer::Failure; }},
    {"SourceUrlNull",
     [](LaunchTest&, CFakeCore&, CFakeMedia& media) { media.sourceURL.answer = FakeAnswer::Empty; }},
    {"SourceUrlEmpty", [](LaunchTest&, CFakeCore&, CFakeMedia& media) { media.sourceURL.value = L""; }},
    {"CoreDetached",
     [](LaunchTest& test, CFakeCore&, CFakeMedia&) { static_cast<NoMediaTest&>(test).Detach(); }},
};

TEST_P(NoMediaTest, DoesNothingAndShowsNothing)
{
    MakeInstallation(L"Vistrel"); // present on disk, but not in the registry
    PlantProgramsAtDriveRoot();
    std::get<0>(GetParam()).arrange(*this, core, media);
    ASSERT_FALSE(HasFatalFailure());

    MessageBoxCatcher catcher;
    EXPECT_EQ(0, Command(std::get<1>(GetParam())));

    EXPECT_TRUE(catcher.Boxes().empty()) << "the registry was consulted: a message box was shown";
    ExpectNothingStarted();
}

INSTANTIATE_TEST_SUITE_P(
    Command, NoMediaTest,
    ::testing::Combine(::testing::ValuesIn(kNoMediaCases), ::testing::Values(kReplyId, kPrintId)),
    CommandCaseName());

} // namespace
