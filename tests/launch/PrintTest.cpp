// Print: Pictavo.exe, hidden, with the current file and the position as a fraction of the duration.
#include "LaunchHarness.h"

#include <clocale>
#include <cstdio>
#include <functional>
#include <limits>

namespace {

TEST_F(LaunchTest, PrintStartsPictavoHiddenWithFileAndFraction)
{
    std::wstring directory = MakeInstallation(L"Vistrel");
    registry.Install("2.0", directory);
    SetMedia(L"D:\\Media\\talk.wmv", 120.0);
    core.controls.position.value = 30.0;

    MessageBoxCatcher catcher;
    EXPECT_EQ(0, Command(kPrintId));

    StandinStart start;
    ASSERT_NO_FATAL_FAILURE(ExpectOneStartOf(directory, L"Pictavo.exe", start));
    EXPECT_EQ(L"\"D:\\Media\\talk.wmv\" 0.250000 ", start.Arguments())
        << "command line: " << Utf8(start.cmdline);
    ASSERT_EQ(3u, start.argv.size());
    EXPECT_EQ(L"D:\\Media\\talk.wmv", start.argv[1]);
    EXPECT_EQ(L"0.250000", start.argv[2]);
    EXPECT_EQ(SW_HIDE, start.show);
    EXPECT_TRUE(catcher.Boxes().empty());
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInfinity = std::numeric_limits<double>::infinity();

struct FractionCase
{
    const char* name;
    double pos;
    double duration;
    const wchar_t* fraction;
    std::function<void(CFakeCore&, CFakeMedia&)> arrange;
};

void Nothing(CFakeCore&, CFakeMedia&) {}

const FractionCase kFractionCases[] = {
    {"Start", 0.0, 120.0, L"0.000000", Nothing},
    {"Middle", 30.0, 120.0, L"0.250000", Nothing},
    {"End", 120.0, 120.0, L"1.000000", Nothing},
    {"PastTheEnd", 150.0, 120.0, L"1.250000", Nothing},
    {"RoundsDown", 1.0, 3.0, L"0.333333", Nothing},
    {"RoundsUp", 2.0, 3.0, L"0.666667", Nothing},
    {"FarPastTheEnd", 1000000.0, 0.001, L"1000000000.000000", Nothing},
    {"ZeroDuration", 30.0, 0.0, L"0.000000", Nothing},
    {"ZeroDurationAtStart", 0.0, 0.0, L"0.000000", Nothing},
    {"NegativeDuration", 30.0, -120.0, L"0.000000", Nothing},
    {"NaNDuration", 30.0, kNaN, L"0.000000", Nothing},
    {"InfiniteDuration", 30.0, kInfinity, L"0.000000", Nothing},
    {"NaNPosition", kNaN, 120.0, L"0.000000", Nothing},
    {"NegativeZeroPosition", -0.0, 120.0, L"0.000000", Nothing},
    {"PositionFails", 30.0, 120.0, L"0.000000",
     [](CFakeCore& core, CFakeMedia&) { core.controls.position.answer = FakeAnswer::Failure; }},
    {"PositionNotGiven", 30.0, 120.0, L"0.000000",
     [](CFakeCore& core, CFakeMedia&) { core.controls.position.answer = FakeAnswer::Empty; }},
    {"DurationFails", 30.0, 120.0, L"0.000000",
     [](CFakeCore&, CFakeMedia& media) { media.duration.answer = FakeAnswer::Failure; }},
    {"DurationNotGiven", 30.0, 120.0, L"0.000000",
     [](CFakeCore&, CFakeMedia& media) { media.duration.answer = FakeAnswer::Empty; }},
    {"NoCurrentItem", 30.0, 120.0, L"0.000000",
     [](CFakeCore& core, CFakeMedia&) { core.controls.item.answer = FakeAnswer::Empty; }},
    {"CurrentItemFails", 30.0, 120.0, L"0.000000",
     [](CFakeCore& core, CFakeMedia&) { core.controls.item.answer = FakeAnswer::Failure; }},
    {"NoControls", 30.0, 120.0, L"0.000000",
     [](CFakeCore& core, CFakeMedia&) { core.answerControls = FakeAnswer::Empty; }},
    {"ControlsFail", 30.0, 120.0, L"0.000000",
     [](CFakeCore& core, CFakeMedia&) { core.answerControls = FakeAnswer::Failure; }},
};

void PrintTo(const FractionCase& c, std::ostream* os) { *os << c.name; }

class PrintFractionTest : public LaunchTest, public ::testing::WithParamInterface<FractionCase>
{
};

TEST_P(PrintFractionTest, PassesTheFractionBetweenBlanks)
{
    const FractionCase& c = GetParam();
    registry.Install("2.0", MakeInstallation(L"Vistrel"));
    SetMedia(L"D:\\Media\\talk.wmv", c.duration);
    core.controls.position.value = c.pos;
    c.arrange(core, media);

    Command(kPrintId);

    std::vector<StandinStart> starts = WaitForStarts(1);
    ASSERT_EQ(1u, starts.size()) << "Pictavo.exe was not started";
    EXPECT_EQ(L"\"D:\\Media\\talk.wmv\" " + std::wstring(c.fraction) + L" ", starts[0].Arguments())
        << "command line: " << Utf8(starts[0].cmdline);
}

INSTANTIATE_TEST_SUITE_P(Print, PrintFractionTest, ::testing::ValuesIn(kFractionCases),
                         [](const ::testing::TestParamInfo<FractionCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(LaunchTest, PrintFractionIgnoresTheHostLocale)
{
    registry.Install("2.0", MakeInstallation(L"Vistrel"));
    SetMedia(L"D:\\Media\\talk.wmv", 120.0);
    core.controls.position.value = 30.0;

    // A host that formats numbers the German way: the runtime's own %f now writes a comma.
    ASSERT_NE(nullptr, std::setlocale(LC_ALL, "German_Germany.1252"));
    char sz[32];
    std::snprintf(sz, sizeof sz, "%f", 0.25);
    std::string hostFormat = sz;
    Command(kPrintId);
    std::setlocale(LC_ALL, "C");
    ASSERT_EQ("0,250000", hostFormat) << "the locale did not change the runtime's formatting";

    std::vector<StandinStart> starts = WaitForStarts(1);
    ASSERT_EQ(1u, starts.size());
    EXPECT_EQ(L"\"D:\\Media\\talk.wmv\" 0.250000 ", starts[0].Arguments());
}

TEST_F(LaunchTest, PrintReleasesWhatItAsksTheCoreFor)
{
    registry.Install("2.0", MakeInstallation(L"Vistrel"));
    LONG cMediaRefs = media.RefCount();
    LONG cControlsRefs = core.controls.RefCount();
    int cGetDuration = media.duration.cCalls;

    Command(kPrintId);

    ASSERT_EQ(1u, WaitForStarts(1).size());
    EXPECT_EQ(cGetDuration + 1, media.duration.cCalls) << "the duration comes from the current item";
    EXPECT_EQ(cMediaRefs, media.RefCount()) << "references to the media left behind";
    EXPECT_EQ(cControlsRefs, core.controls.RefCount()) << "references to the controls left behind";
}

TEST_F(LaunchTest, PrintDurationComesFromTheControlsCurrentItem)
{
    registry.Install("2.0", MakeInstallation(L"Vistrel"));
    SetMedia(L"D:\\Media\\talk.wmv", 1000.0);
    CFakeMedia playing(L"D:\\Media\\other.wmv", 120.0);
    core.controls.item.value = &playing;
    core.controls.position.value = 30.0;

    Command(kPrintId);

    std::vector<StandinStart> starts = WaitForStarts(1);
    core.controls.item.value = &media;
    ASSERT_EQ(1u, starts.size());
    EXPECT_EQ(L"\"D:\\Media\\talk.wmv\" 0.250000 ", starts[0].Arguments());
    EXPECT_EQ(0, playing.RefCount()) << "references to the current item left behind";
}

TEST_F(LaunchTest, SecondPrintStartsASecondInstance)
{
    ExpectTwoCommandsStartTwoProcesses(kPrintId);
}

} // namespace
