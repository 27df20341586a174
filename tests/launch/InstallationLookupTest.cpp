// The installation lookup, seen through the commands: which program starts, and the message box.
#include "LaunchHarness.h"

#include <functional>

namespace {

struct NotInstalledCase
{
    const char* name;
    // Writes the state under test; directory is an installation that really exists. A case that
    // ignores it leaves it unregistered.
    std::function<void(CompanionRegistry&, const std::wstring& directory)> arrange;
};

// GoogleTest finds this overload by the argument's type and prints the case's name on failure;
// otherwise it would dump the struct's bytes.
void PrintTo(const NotInstalledCase& c, std::ostream* os) { *os << c.name; }

// Narrows a path for the registry writes that take bytes. ToAnsi's result is not passed on, so a
// test that depends on letters outside ASCII asks ToAnsi itself.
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
         // CURRENTVERSION names 9.9 while only 2.0 has a key: the lookup must follow the named
         // version and not settle for another that happens to be there.
         r.SetCurrentVersion("9.9");
         r.SetAppPath("2.0", Ansi(dir));
     }},
    {"EntriesOnlyUnderCurrentUser",
     [](CompanionRegistry& r, const std::wstring& dir) {
         // Both entries are complete and correct but lie in the user's hive, so the expected
         // message box shows that this hive does not count.
         r.SetCurrentVersion("2.0", HKEY_CURRENT_USER);
         r.SetAppPath("2.0", Ansi(dir), HKEY_CURRENT_USER);
     }},
    {"AppPathEmpty",
     [](CompanionRegistry& r, const std::wstring&) {
         r.SetCurrentVersion("2.0");
         // The value exists but is empty. Joined with "\Vistrel.exe" it would name a program at
         // the root of the current drive, which is where the test plants decoys.
         r.SetAppPath("2.0", "");
     }},
    {"AppPathMissing",
     [](CompanionRegistry& r, const std::wstring&) {
         r.SetCurrentVersion("2.0");
         // Writing another value makes the 2.0 key exist without an AppPath. The length 2 takes in
         // the literal's terminator, so the bytes are 'x' and '\0'.
         r.SetRawValue("Software\\Orbanek\\Vistrel\\2.0", "Other", std::string("x", 2));
     }},
    // Only a binary value keeps its missing terminator (the registry adds one to a string
    // value on the way out); its type refuses it now before the terminator check would.
    {"AppPathWithoutTerminator",
     [](CompanionRegistry& r, const std::wstring& dir) {
         r.SetCurrentVersion("2.0");
         r.SetRawValue("Software\\Orbanek\\Vistrel\\2.0", "AppPath", Ansi(dir), REG_BINARY);
     }},
    {"AppPathLongerThanBuffer",
     [](CompanionRegistry& r, const std::wstring& dir) {
         r.SetCurrentVersion("2.0");
         // The directory at the front is real, so a lookup that cut the value short could end up
         // with a path that looks plausible; it has to refuse the value instead.
         r.SetAppPath("2.0", Ansi(dir) + "\\" + std::string(1100, 'a'));
     }},
    {"AppPathLongerThanWideBuffer",
     [](CompanionRegistry& r, const std::wstring& dir) {
         r.SetCurrentVersion("2.0");
         // 300 letters already exceed MAX_PATH (260) but stay well below the 1100 of the case
         // above, so the two lengths can be refused at different points.
         r.SetAppPath("2.0", Ansi(dir) + "\\" + std::string(300, 'a'));
     }},
    {"CurrentVersionEmptyWithAppPathInVendorKey",
     [](CompanionRegistry& r, const std::wstring& dir) {
         r.SetCurrentVersion("");
         // Opening a subkey with an empty name yields the key itself, so an empty version taken at
         // face value would find this good AppPath in the vendor key. The terminator is appended
         // by hand because the value is written raw.
         r.SetRawValue("Software\\Orbanek\\Vistrel", "AppPath", Ansi(dir) + '\0');
     }},
    {"CurrentVersionWithoutTerminator",
     [](CompanionRegistry& r, const std::wstring& dir) {
         // Three bytes without a terminator. The AppPath of 2.0 is good, so the version value
         // alone must cause the refusal.
         r.SetRawValue("Software\\Orbanek\\Vistrel", "CURRENTVERSION", "2.0", REG_BINARY);
         r.SetAppPath("2.0", Ansi(dir));
     }},
};

class NotInstalledTest
    : public LaunchTest,
      public ::testing::WithParamInterface<std::tuple<NotInstalledCase, UINT>>
{
};

// Each state must give exactly one box and no start, whichever command is issued.
TEST_P(NotInstalledTest, ShowsTheMessageBoxOnceAndStartsNothing)
{
    const NotInstalledCase& c = std::get<0>(GetParam());
    UINT id = std::get<1>(GetParam());
    std::wstring directory = MakeInstallation(L"Vistrel");
    c.arrange(registry, directory);
    PlantProgramsAtDriveRoot();
    // A fatal assertion inside a helper only leaves that helper, so the test has to stop here
    // itself if the decoys could not be planted.
    ASSERT_FALSE(HasFatalFailure());

    // The boxes are read as soon as Command returns, so the catcher must be in place before it.
    MessageBoxCatcher catcher;
    EXPECT_EQ(0, Command(id));

    ASSERT_EQ(1u, catcher.Boxes().size()) << "message boxes shown for one command";
    const MessageBoxCatcher::Box& box = catcher.Boxes()[0];
    EXPECT_EQ(L"Vistrel not installed", box.text);
    EXPECT_EQ(L"", box.caption) << "caption seen: " << Utf8(box.caption);
    // GA_ROOT climbs the parent chain to the top-level window: the owner must be that window and
    // not the child pane.
    EXPECT_EQ(GetAncestor(hwndPane, GA_ROOT), box.hwndOwner) << "the box belongs to the pane's window";
    EXPECT_TRUE(box.hasOk);
    EXPECT_FALSE(box.hasCancel) << "MB_OK has a single button";
    EXPECT_FALSE(box.hasIcon) << "the box has no icon";
    ExpectNothingStarted();
}

// Ten states times two commands give twenty tests.
INSTANTIATE_TEST_SUITE_P(
    Lookup, NotInstalledTest,
    ::testing::Combine(::testing::ValuesIn(kNotInstalledCases), ::testing::Values(kReplyId, kPrintId)),
    CommandCaseName());

// The version must be read anew for each command; a directory remembered from the first would
// start the wrong program.
TEST_F(LaunchTest, CurrentVersionChangedBetweenCommandsTakesEffectOnTheNext)
{
    std::wstring first = MakeInstallation(L"Vistrel 1");
    std::wstring second = MakeInstallation(L"Vistrel 2");
    registry.Install("1.0", first);
    registry.Install("2.0", second);
    // Comes after both Install calls, so that 1.0 is current whatever version they left there.
    registry.SetCurrentVersion("1.0");

    Command(kReplyId);
    // Waiting for the first start before switching fixes the order, so starts[0] below belongs to
    // version 1.0 and starts[1] to 2.0.
    ASSERT_EQ(1u, WaitForStarts(1).size()) << "first command started nothing";
    registry.SetCurrentVersion("2.0");
    Command(kReplyId);

    std::vector<StandinStart> starts = WaitForStarts(2);
    ASSERT_EQ(2u, starts.size());
    EXPECT_TRUE(SamePath(first + L"\\Vistrel.exe", starts[0].program));
    EXPECT_TRUE(SamePath(second + L"\\Vistrel.exe", starts[1].program));
}

// A failed lookup must not be remembered: the folder is there from the beginning and only the
// registry entries are added between the commands.
TEST_F(LaunchTest, InstallationMadeAfterAFailedLookupIsFoundOnTheNextCommand)
{
    std::wstring directory = MakeInstallation(L"Vistrel");
    {
        // The block ends this catcher before the second is made, so the box of the failed command
        // is not counted against the successful one.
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
    // The reply command passes the program and the media name, two entries; the assertion also
    // guards the indexing below.
    ASSERT_EQ(2u, starts[0].argv.size());
    // The stored backslash stays and the program name brings its own.
    EXPECT_TRUE(SamePath(directory + L"\\\\Vistrel.exe", starts[0].argv[0]));
    EXPECT_EQ(L"D:\\Media\\talk.wmv", starts[0].argv[1]);
}

// Only string values name a version or a directory. The other value of each case is a plain
// REG_SZ; the bytes are those of the text with its terminator, except for REG_DWORD, whose four
// bytes read as text would name the version "2.0" or the drive root "X:".
struct ValueTypeCase
{
    const char* name;
    // Which of the two values gets the type under test; the test writes the other one correctly.
    const char* valueName;
    DWORD dwType;
    // True if the program must start, false if the message box must appear.
    bool installed;
};

const ValueTypeCase kValueTypeCases[] = {
    {"CurrentVersionDword", "CURRENTVERSION", REG_DWORD, false},
    {"CurrentVersionBinary", "CURRENTVERSION", REG_BINARY, false},
    {"CurrentVersionMultiSz", "CURRENTVERSION", REG_MULTI_SZ, false},
    {"CurrentVersionExpandSz", "CURRENTVERSION", REG_EXPAND_SZ, true},
    {"CurrentVersionSz", "CURRENTVERSION", REG_SZ, true},
    {"AppPathDword", "AppPath", REG_DWORD, false},
    {"AppPathBinary", "AppPath", REG_BINARY, false},
    {"AppPathMultiSz", "AppPath", REG_MULTI_SZ, false},
    {"AppPathExpandSz", "AppPath", REG_EXPAND_SZ, true},
    {"AppPathSz", "AppPath", REG_SZ, true},
};

void PrintTo(const ValueTypeCase& c, std::ostream* os) { *os << c.name; }

class ValueTypeTest : public LaunchTest, public ::testing::WithParamInterface<ValueTypeCase>
{
};

TEST_P(ValueTypeTest, OnlyStringValuesCount)
{
    const ValueTypeCase& c = GetParam();
    // Compared as std::string, since == on two const char pointers would compare addresses.
    const bool bAppPath = std::string(c.valueName) == "AppPath";
    std::wstring directory = MakeInstallation(L"Vistrel");
    PlantProgramsAtDriveRoot();
    ASSERT_FALSE(HasFatalFailure());

    std::string text = bAppPath ? Ansi(directory) : std::string("2.0");
    std::string bytes = text + '\0';
    // A REG_MULTI_SZ list ends with a further terminator after that of its last string, so the
    // bytes are well formed for their type and only the type can be refused.
    if (c.dwType == REG_MULTI_SZ)
        bytes += '\0';
    // For AppPath the first two characters of the directory, such as "C:", and two zeros make four
    // bytes; for the version "2.0" and its terminator do.
    if (c.dwType == REG_DWORD)
        bytes = bAppPath ? Ansi(directory.substr(0, 2)) + std::string(2, '\0') : text + '\0';
    // A REG_DWORD holds exactly four bytes; any other size would test a malformed value instead of
    // the type.
    ASSERT_TRUE(c.dwType != REG_DWORD || bytes.size() == 4);
    if (bAppPath) {
        registry.SetCurrentVersion("2.0");
        registry.SetRawValue("Software\\Orbanek\\Vistrel\\2.0", "AppPath", bytes, c.dwType);
    } else {
        registry.SetRawValue("Software\\Orbanek\\Vistrel", "CURRENTVERSION", bytes, c.dwType);
        registry.SetAppPath("2.0", Ansi(directory));
    }

    MessageBoxCatcher catcher;
    Command(kReplyId);

    if (!c.installed) {
        EXPECT_EQ(1u, catcher.Boxes().size()) << "message boxes shown for a value of the wrong type";
        // The EXPECT above does not end the test, so an empty list must be ruled out before its
        // first entry is read.
        if (!catcher.Boxes().empty()) {
            EXPECT_EQ(L"Vistrel not installed", catcher.Boxes()[0].text);
        }
        ExpectNothingStarted();
        return;
    }
    std::vector<StandinStart> starts = WaitForStarts(1);
    ASSERT_EQ(1u, starts.size()) << "nothing started for a string value";
    EXPECT_TRUE(SamePath(directory + L"\\Vistrel.exe", starts[0].program));
    EXPECT_TRUE(catcher.Boxes().empty()) << "a message box for a string value";
}

INSTANTIATE_TEST_SUITE_P(Lookup, ValueTypeTest, ::testing::ValuesIn(kValueTypeCases),
                         [](const ::testing::TestParamInfo<ValueTypeCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names and requires them to be unique, which binds the name column
                             // of the table.
                             return std::string(info.param.name);
                         });

// Where the registry has two views, the 32-bit one is asked first and a view that yields no
// directory is passed over for the other; both keys come from one view. With one view, every
// write lands there, the later one over the earlier.
enum class Seen { A,
                  B,
                  NotInstalled };

struct ViewCase
{
    const char* name;
    // Receives two existing installations, a and b, already narrowed; which view each goes to is
    // up to the case.
    std::function<void(CompanionRegistry&, const std::string& a, const std::string& b)> arrange;
    Seen twoViews;
    Seen oneView;
};

void PrintTo(const ViewCase& c, std::ostream* os) { *os << c.name; }

// CURRENTVERSION = version and version\AppPath = the directory, both in one registry view.
void InstallInView(CompanionRegistry& r, const std::string& version, const std::string& directory,
                   REGSAM samView)
{
    r.SetCurrentVersion(version, HKEY_LOCAL_MACHINE, samView);
    r.SetAppPath(version, directory, HKEY_LOCAL_MACHINE, samView);
}

const ViewCase kViewCases[] = {
    {"Only32BitView",
     [](CompanionRegistry& r, const std::string& a, const std::string&) {
         InstallInView(r, "2.0", a, KEY_WOW64_32KEY);
     },
     Seen::A, Seen::A},
    {"Only64BitView",
     [](CompanionRegistry& r, const std::string&, const std::string& b) {
         InstallInView(r, "2.0", b, KEY_WOW64_64KEY);
     },
     Seen::B, Seen::B},
    {"BothViews",
     [](CompanionRegistry& r, const std::string& a, const std::string& b) {
         InstallInView(r, "2.0", a, KEY_WOW64_32KEY);
         // With two views the 32-bit one answers with A. With one view this write replaces
         // CURRENTVERSION 2.0 by 3.0, so B is found and the AppPath of 2.0 is left unused.
         InstallInView(r, "3.0", b, KEY_WOW64_64KEY);
     },
     Seen::A, Seen::B},
    // Each view holds half of an install: neither yields a directory from its own keys.
    {"VersionKeyOnlyIn64BitView",
     [](CompanionRegistry& r, const std::string&, const std::string& b) {
         r.SetCurrentVersion("2.0", HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY);
         // With two views, the 32-bit one names a version it has no key for and the 64-bit one has
         // the key but no CURRENTVERSION. With one view the halves meet and give B.
         r.SetAppPath("2.0", b, HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY);
     },
     Seen::NotInstalled, Seen::B},
    {"VendorKeyWithoutVersionIn32BitView",
     [](CompanionRegistry& r, const std::string&, const std::string& b) {
         r.SetCurrentVersion("", HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY);
         // Must come second: with one view it overwrites the empty version, which is why B is
         // expected there too.
         InstallInView(r, "2.0", b, KEY_WOW64_64KEY);
     },
     Seen::B, Seen::B},
    // An uninstaller's leftovers in one view, a good install in the other.
    {"EmptyVendorKeyIn32BitView",
     [](CompanionRegistry& r, const std::string&, const std::string& b) {
         r.CreateVendorKey(KEY_WOW64_32KEY);
         InstallInView(r, "2.0", b, KEY_WOW64_64KEY);
     },
     Seen::B, Seen::B},
    {"DanglingVersionIn32BitView",
     [](CompanionRegistry& r, const std::string&, const std::string& b) {
         r.SetCurrentVersion("9.9", HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY);
         InstallInView(r, "2.0", b, KEY_WOW64_64KEY);
     },
     Seen::B, Seen::B},
    {"EmptyVendorKeyIn64BitView",
     [](CompanionRegistry& r, const std::string& a, const std::string&) {
         InstallInView(r, "2.0", a, KEY_WOW64_32KEY);
         // With one view the key already exists, and the expected A relies on its values surviving
         // this call.
         r.CreateVendorKey(KEY_WOW64_64KEY);
     },
     Seen::A, Seen::A},
    {"DanglingVersionIn64BitView",
     [](CompanionRegistry& r, const std::string& a, const std::string&) {
         InstallInView(r, "2.0", a, KEY_WOW64_32KEY);
         r.SetCurrentVersion("9.9", HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY);
     },
     // With one view the later CURRENTVERSION names no key.
     Seen::A, Seen::NotInstalled},
    {"AppPathEmptyIn32BitView",
     [](CompanionRegistry& r, const std::string&, const std::string& b) {
         // Version and key are both present here and only the directory is empty, so the lookup
         // must move on to the other view even at this last step.
         InstallInView(r, "2.0", "", KEY_WOW64_32KEY);
         InstallInView(r, "3.0", b, KEY_WOW64_64KEY);
     },
     Seen::B, Seen::B},
};

class RegistryViewTest : public LaunchTest, public ::testing::WithParamInterface<ViewCase>
{
};

// Whether a value written to the 64-bit view can be read in the 32-bit one.
bool ViewsAreShared()
{
    // The probe lies below the vendor key, so creating it creates the vendor key as well; the test
    // clears the registry afterwards for that reason.
    const char kProbe[] = "Software\\Orbanek\\Vistrel\\ViewProbe";
    {
        // The block closes the written key before it is looked for through the other view.
        CRegKey probe;
        if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kProbe, 0, nullptr, 0, KEY_WRITE | KEY_WOW64_64KEY,
                            nullptr, probe.Out(), nullptr)
            != ERROR_SUCCESS)
            return false;
    }
    // The key holds no value; being able to open it is the whole answer.
    return static_cast<bool>(OpenKey(HKEY_LOCAL_MACHINE, Wide(kProbe), KEY_READ | KEY_WOW64_32KEY));
}

TEST_P(RegistryViewTest, ReadsBothKeysFromOneView)
{
    const ViewCase& c = GetParam();
    const bool bTwoViews = HasTwoRegistryViews();
    // Checks the harness's idea of the views against an actual write, since the expected result of
    // a case is picked by it.
    ASSERT_EQ(!bTwoViews, ViewsAreShared())
        << (bTwoViews ? "two registry views expected, but the 64-bit write is seen in the 32-bit view"
                      : "one registry view expected, but the 64-bit write is not seen in the 32-bit view");
    // Removes what the probe left behind; a leftover vendor key would alter the state that the
    // case is meant to arrange.
    registry.Clear();
    std::wstring a = MakeInstallation(L"Vistrel A");
    std::wstring b = MakeInstallation(L"Vistrel B");
    c.arrange(registry, Ansi(a), Ansi(b));
    PlantProgramsAtDriveRoot();
    ASSERT_FALSE(HasFatalFailure());

    MessageBoxCatcher catcher;
    Command(kReplyId);

    // The same writes can end differently: DanglingVersionIn64BitView expects A with two views and
    // the message box with one.
    const Seen expected = bTwoViews ? c.twoViews : c.oneView;
    const char* view = bTwoViews ? "with two registry views" : "with one registry view";
    if (expected == Seen::NotInstalled) {
        EXPECT_EQ(1u, catcher.Boxes().size()) << view << ": expected the message box once";
        ExpectNothingStarted();
        return;
    }
    std::vector<StandinStart> starts = WaitForStarts(1);
    ASSERT_EQ(1u, starts.size()) << view << ": nothing started";
    const std::wstring& dir = expected == Seen::A ? a : b;
    EXPECT_TRUE(SamePath(dir + L"\\Vistrel.exe", starts[0].program)) << view;
    EXPECT_TRUE(catcher.Boxes().empty()) << view << ": a message box for an installed companion";
}

INSTANTIATE_TEST_SUITE_P(Lookup, RegistryViewTest, ::testing::ValuesIn(kViewCases),
                         [](const ::testing::TestParamInfo<ViewCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(LaunchTest, AppPathOutsideAsciiIsReadInTheAnsiCodePage)
{
    // Letters that code page 1252 and its neighbours hold; the test says so if this one cannot.
    const std::wstring name = L"Vistrel \u00DCbers\u00E9t\u00E7ung";
    std::string ansi;
    // Stops with a clear message where the code page lacks the letters; otherwise a failed start
    // would look like a fault of the lookup.
    ASSERT_TRUE(ToAnsi(name, ansi)) << "code page " << GetACP() << " cannot hold the name";
    ASSERT_NE(ansi.size(), 0u);
    std::wstring directory = MakeInstallation(name);
    registry.Install("2.0", directory);

    MessageBoxCatcher catcher;
    Command(kReplyId);

    std::vector<StandinStart> starts = WaitForStarts(1);
    ASSERT_EQ(1u, starts.size()) << "nothing started from " << Utf8(directory);
    EXPECT_TRUE(catcher.Boxes().empty());
    EXPECT_TRUE(SamePath(directory + L"\\Vistrel.exe", starts[0].program));
}

} // namespace
