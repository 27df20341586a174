// The installation lookup, seen through the commands: which program starts, and the message box.
#include "LaunchHarness.h"

#include <functional>

namespace {

struct NotInstalledCase {
    const char* name;
    std::function<void(CompanionRegistry&, const std::wstring& directory)> arrange;
};

void PrintTo(const NotInstalledCase& c, std::ostream* os) { *os << c.name; }

std::string Ansi(const std::wstring& w)
{
    std::string s;
    ToAnsi(w, s);
    return s;
}

const NotInstalledCase kNotInstalledCases[] = {
    {"VendorKeyMissing", [](CompanionRegistry&, const std::wstring&) {}},
    {"VersionKeyMissing",
     [](CompanionRegistry& r, const std::wstring& dir) {
         r.SetCurrentVersion("9.9");
         r.SetAppPath("2.0", Ansi(dir));
     }},
    {"EntriesOnlyUnderCurrentUser",
     [](CompanionRegistry& r, const std::wstring& dir) {
         r.SetCurrentVersion("2.0", HKEY_CURRENT_USER);
         r.SetAppPath("2.0", Ansi(dir), HKEY_CURRENT_USER);
     }},
    {"AppPathEmpty",
     [](CompanionRegistry& r, const std::wstring&) {
         r.SetCurrentVersion("2.0");
         r.SetAppPath("2.0", "");
     }},
    {"AppPathMissing",
     [](CompanionRegistry& r, const std::wstring&) {
         r.SetCurrentVersion("2.0");
         r.SetRawValue("Software\\Orbanek\\Vistrel\\2.0", "Other", std::string("x", 2));
     }},
    // The type is not examined, and only a binary value keeps its missing terminator: the
    // registry adds one to a string value on the way out.
    {"AppPathWithoutTerminator",
     [](CompanionRegistry& r, const std::wstring& dir) {
         r.SetCurrentVersion("2.0");
         r.SetRawValue("Software\\Orbanek\\Vistrel\\2.0", "AppPath", Ansi(dir), REG_BINARY);
     }},
    {"AppPathLongerThanBuffer",
     [](CompanionRegistry& r, const std::wstring& dir) {
         r.SetCurrentVersion("2.0");
         r.SetAppPath("2.0", Ansi(dir) + "\\" + std::string(1100, 'a'));
     }},
    {"AppPathLongerThanWideBuffer",
     [](CompanionRegistry& r, const std::wstring& dir) {
         r.SetCurrentVersion("2.0");
         r.SetAppPath("2.0", Ansi(dir) + "\\" + std::string(300, 'a'));
     }},
    {"CurrentVersionEmptyWithAppPathInVendorKey",
     [](CompanionRegistry& r, const std::wstring& dir) {
         r.SetCurrentVersion("");
         r.SetRawValue("Software\\Orbanek\\Vistrel", "AppPath", Ansi(dir) + '\0');
     }},
    {"CurrentVersionWithoutTerminator",
     [](CompanionRegistry& r, const std::wstring& dir) {
         r.SetRawValue("Software\\Orbanek\\Vistrel", "CURRENTVERSION", "2.0", REG_BINARY);
         r.SetAppPath("2.0", Ansi(dir));
     }},
};

class NotInstalledTest
    : public LaunchTest,
      public ::testing::WithParamInterface<std::tuple<NotInstalledCase, UINT>>
{
};

TEST_P(NotInstalledTest, ShowsTheMessageBoxOnceAndStartsNothing)
{
    const NotInstalledCase& c = std::get<0>(GetParam());
    UINT id = std::get<1>(GetParam());
    std::wstring directory = MakeInstallation(L"Vistrel");
    c.arrange(registry, directory);
    PlantProgramsAtDriveRoot();
    ASSERT_FALSE(HasFatalFailure());

    MessageBoxCatcher catcher;
    EXPECT_EQ(0, Command(id));

    ASSERT_EQ(1u, catcher.Boxes().size()) << "message boxes shown for one command";
    const MessageBoxCatcher::Box& box = catcher.Boxes()[0];
    EXPECT_EQ(L"Vistrel not installed", box.text);
    EXPECT_EQ(L"", box.caption) << "caption seen: " << Narrow(box.caption);
    EXPECT_EQ(GetAncestor(hwndPane, GA_ROOT), box.hwndOwner) << "the box belongs to the pane's window";
    EXPECT_TRUE(box.hasOk);
    EXPECT_FALSE(box.hasCancel) << "MB_OK has a single button";
    EXPECT_FALSE(box.hasIcon) << "the box has no icon";
    ExpectNothingStarted();
}

INSTANTIATE_TEST_SUITE_P(
    Lookup, NotInstalledTest,
    ::testing::Combine(::testing::ValuesIn(kNotInstalledCases), ::testing::Values(kReplyId, kPrintId)),
    [](const ::testing::TestParamInfo<NotInstalledTest::ParamType>& info) {
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) == kReplyId ? "_Reply" : "_Print");
    });

TEST_F(LaunchTest, CurrentVersionChangedBetweenCommandsTakesEffectOnTheNext)
{
    std::wstring first = MakeInstallation(L"Vistrel 1");
    std::wstring second = MakeInstallation(L"Vistrel 2");
    registry.Install("1.0", first);
    registry.Install("2.0", second);
    registry.SetCurrentVersion("1.0");

    Command(kReplyId);
    ASSERT_EQ(1u, WaitForStarts(1).size()) << "first command started nothing";
    registry.SetCurrentVersion("2.0");
    Command(kReplyId);

    std::vector<StandinStart> starts = WaitForStarts(2);
    ASSERT_EQ(2u, starts.size());
    EXPECT_TRUE(SamePath(first + L"\\Vistrel.exe", starts[0].program));
    EXPECT_TRUE(SamePath(second + L"\\Vistrel.exe", starts[1].program));
}

TEST_F(LaunchTest, InstallationMadeAfterAFailedLookupIsFoundOnTheNextCommand)
{
    std::wstring directory = MakeInstallation(L"Vistrel");
    {
        MessageBoxCatcher catcher;
        Command(kReplyId);
        EXPECT_EQ(1u, catcher.Boxes().size());
    }
    registry.Install("2.0", directory);
    MessageBoxCatcher catcher;
    Command(kReplyId);

    std::vector<StandinStart> starts = WaitForStarts(1);
    ASSERT_EQ(1u, starts.size());
    EXPECT_TRUE(SamePath(directory + L"\\Vistrel.exe", starts[0].program));
    EXPECT_TRUE(catcher.Boxes().empty());
}

TEST_F(LaunchTest, AppPathWithTrailingBackslashIsUsedAsStored)
{
    std::wstring directory = MakeInstallation(L"Vistrel");
    registry.Install("2.0", directory + L"\\");

    MessageBoxCatcher catcher;
    Command(kReplyId);

    std::vector<StandinStart> starts = WaitForStarts(1);
    ASSERT_EQ(1u, starts.size()) << "nothing started for an AppPath ending in a backslash";
    EXPECT_TRUE(catcher.Boxes().empty());
    ASSERT_EQ(2u, starts[0].argv.size());
    // The stored backslash stays and the program name brings its own.
    EXPECT_TRUE(SamePath(directory + L"\\\\Vistrel.exe", starts[0].argv[0]));
    EXPECT_EQ(L"D:\\Media\\talk.wmv", starts[0].argv[1]);
}

// The counterpart of AppPathWithoutTerminator: the value's type is not what refuses it.
TEST_F(LaunchTest, AppPathStoredAsBinaryWithTerminatorIsUsed)
{
    std::wstring directory = MakeInstallation(L"Vistrel");
    registry.SetCurrentVersion("2.0");
    registry.SetRawValue("Software\\Orbanek\\Vistrel\\2.0", "AppPath", Ansi(directory) + '\0',
                         REG_BINARY);

    MessageBoxCatcher catcher;
    Command(kReplyId);

    std::vector<StandinStart> starts = WaitForStarts(1);
    ASSERT_EQ(1u, starts.size());
    EXPECT_TRUE(SamePath(directory + L"\\Vistrel.exe", starts[0].program));
    EXPECT_TRUE(catcher.Boxes().empty());
}

TEST_F(LaunchTest, AppPathOutsideAsciiIsReadInTheAnsiCodePage)
{
    // Letters that code page 1252 and its neighbours hold; the test says so if this one cannot.
    const std::wstring name = L"Vistrel \u00DCbers\u00E9t\u00E7ung";
    std::string ansi;
    ASSERT_TRUE(ToAnsi(name, ansi)) << "code page " << GetACP() << " cannot hold the name";
    ASSERT_NE(ansi.size(), 0u);
    std::wstring directory = MakeInstallation(name);
    registry.Install("2.0", directory);

    MessageBoxCatcher catcher;
    Command(kReplyId);

    std::vector<StandinStart> starts = WaitForStarts(1);
    ASSERT_EQ(1u, starts.size()) << "nothing started from " << Narrow(directory);
    EXPECT_TRUE(catcher.Boxes().empty());
    EXPECT_TRUE(SamePath(directory + L"\\Vistrel.exe", starts[0].program));
}

}  // namespace
