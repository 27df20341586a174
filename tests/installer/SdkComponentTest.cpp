// The Sentrik SDK as the setup program's optional component: off in a silent run unless /SDK asks
// for it, then every file of the built SDK under <folder>\sdk, byte for byte; a later run without
// it takes it out again, and the uninstaller removes it with the folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "InstallerKit.h"
#include "WinePath.h"
#include "win32/Holder.h"

namespace {

const std::wstring kSdkFolder = L"sdk";

// Every file below `dir`, as paths relative to it with backslashes, sorted.
void CollectFiles(const std::wstring& dir, const std::wstring& relative, std::vector<std::wstring>* pFiles)
{
    for (const std::wstring& name : FolderEntries(dir)) {
        const std::wstring path = dir + L"\\" + name;
        const std::wstring rel = relative.empty() ? name : relative + L"\\" + name;
        if (GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_DIRECTORY)
            CollectFiles(path, rel, pFiles);
        else
            pFiles->push_back(rel);
    }
}

std::vector<std::wstring> FilesBelow(const std::wstring& dir)
{
    std::vector<std::wstring> files;
    CollectFiles(dir, L"", &files);
    return files;
}

std::wstring BuiltSdkDir() { return WinePath(DRAVLIN_SDK_DIR); }

struct SilentRun
{
    const char* name;
    const wchar_t* options; // between /S and /D=
    bool sdk;               // whether the SDK is installed
};

void PrintTo(const SilentRun& run, std::ostream* os) { *os << run.name; }

const SilentRun kSilentRuns[] = {
    {"PlainSilentRun", L"", false},
    {"AskedForWithSdkSwitch", L" /SDK", true},
    {"SwitchInLowerCase", L" /sdk", true},
};

class SdkComponentTest : public ::testing::TestWithParam<SilentRun>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FileExists(SetupExe())) << "no setup program at " << Utf8(SetupExe());
        ASSERT_FALSE(FilesBelow(BuiltSdkDir()).empty()) << "no built SDK in " << Utf8(BuiltSdkDir());
        ForceRemoveEverything();
        ASSERT_FALSE(FileExists(TestInstallDir())) << "could not clear " << Utf8(TestInstallDir());
    }
    void TearDown() override { ForceRemoveEverything(); }

    static RunResult Install(const std::wstring& options)
    {
        return RunToEnd(Quoted(SetupExe()) + L" /S" + options + L" /D=" + TestInstallDir());
    }
    static std::wstring SdkDir() { return TestInstallDir() + L"\\" + kSdkFolder; }

    // The installed SDK is the built one: the same files, the same bytes.
    static void ExpectTheBuiltSdk()
    {
        const std::vector<std::wstring> built = FilesBelow(BuiltSdkDir()), installed = FilesBelow(SdkDir());
        EXPECT_EQ(Utf8(Joined(built)), Utf8(Joined(installed))) << "files of the built SDK vs. the installed one";
        for (const std::wstring& file : built) {
            if (!FileExists(SdkDir() + L"\\" + file))
                continue;
            EXPECT_TRUE(ReadFileBytes(BuiltSdkDir() + L"\\" + file) == ReadFileBytes(SdkDir() + L"\\" + file))
                << Utf8(file) << " differs from the built one";
        }
    }
};

TEST_P(SdkComponentTest, InstallsTheSdkOnlyWhenAskedForAndUninstallsIt)
{
    const SilentRun& run = GetParam();
    RunResult r = Install(run.options);
    ASSERT_TRUE(r.finished && r.exitCode == 0) << Describe(r);
    ASSERT_TRUE(FileExists(TestInstallDir() + L"\\Sentrik.dll")) << Describe(r);
    EXPECT_EQ(run.sdk, FileExists(SdkDir())) << "expected " << (run.sdk ? "an" : "no") << " SDK in "
                                             << Utf8(SdkDir()) << "; the folder holds "
                                             << Utf8(Joined(FolderEntries(TestInstallDir())));
    if (run.sdk)
        ExpectTheBuiltSdk();

    r = UninstallByQuietCommand();
    ASSERT_TRUE(r.finished && r.exitCode == 0) << Describe(r);
    EXPECT_FALSE(FileExists(TestInstallDir())) << "left behind: " << Utf8(Joined(FilesBelow(TestInstallDir())));
}

INSTANTIATE_TEST_SUITE_P(Silent, SdkComponentTest, ::testing::ValuesIn(kSilentRuns),
                         [](const ::testing::TestParamInfo<SilentRun>& info) { return std::string(info.param.name); });

class SdkUpgradeTest : public SdkComponentTest
{
};

TEST_F(SdkUpgradeTest, ALaterRunWithoutTheSdkTakesItOutAndOneWithItPutsItBack)
{
    RunResult r = Install(L" /SDK");
    ASSERT_TRUE(r.finished && r.exitCode == 0) << Describe(r);
    ASSERT_TRUE(FileExists(SdkDir()));

    r = Install(L"");
    ASSERT_TRUE(r.finished && r.exitCode == 0) << Describe(r);
    EXPECT_FALSE(FileExists(SdkDir())) << "an SDK stayed from the earlier run: "
                                       << Utf8(Joined(FilesBelow(SdkDir())));
    EXPECT_TRUE(FileExists(TestInstallDir() + L"\\Sentrik.dll"));

    r = Install(L" /SDK");
    ASSERT_TRUE(r.finished && r.exitCode == 0) << Describe(r);
    ExpectTheBuiltSdk();
}

// A file the user put into the SDK's folder stays, and so does that folder; the SDK's own go.
TEST_F(SdkUpgradeTest, UninstallKeepsAFileTheUserPutIntoTheSdk)
{
    RunResult r = Install(L" /SDK");
    ASSERT_TRUE(r.finished && r.exitCode == 0) << Describe(r);
    const std::wstring userFile = SdkDir() + L"\\samples\\host\\my-notes.txt";
    {
        CFile file(CreateFileW(userFile.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
        ASSERT_TRUE(file) << "cannot write " << Utf8(userFile);
    }
    r = UninstallByQuietCommand();
    ASSERT_TRUE(r.finished && r.exitCode == 0) << Describe(r);
    EXPECT_EQ(std::vector<std::wstring>{L"samples\\host\\my-notes.txt"}, FilesBelow(SdkDir()));
    EXPECT_EQ(std::vector<std::wstring>{kSdkFolder}, FolderEntries(TestInstallDir()));
}

} // namespace
