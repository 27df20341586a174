// The one process runner, the one Linux path converter and the one PE reader that hosts and tests
// share.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>

#include "win32/PeImage.h"
#include "win32/Process.h"
#include "win32/Text.h"
#include "win32/WinePath.h"

namespace {

struct PathCase
{
    const char* name;
    const char* utf8;
    const wchar_t* expected;
};

const PathCase kPathCases[] = {
    {"LinuxPath", "/tmp/a b/c.exe", L"Z:\\tmp\\a b\\c.exe"},
    {"LinuxRoot", "/", L"Z:\\"},
    {"Utf8Name", "/tmp/caf\xc3\xa9.wmv", L"Z:\\tmp\\caf\xe9.wmv"},
    {"DrivePathAsItIs", "C:\\users\\a/b", L"C:\\users\\a/b"},
    {"RelativePathAsItIs", "a/b", L"a/b"},
    {"Empty", "", L""},
};

TEST(WinePath, LinuxPathsGetDriveZAndBackslashesOthersStayAsTheyAre)
{
    for (const PathCase& c : kPathCases) {
        EXPECT_EQ(std::wstring(c.expected), WinePath(c.utf8)) << c.name;
        EXPECT_EQ(std::wstring(c.expected), WinePath(Wide(c.utf8))) << c.name << " (wide)";
    }
}

std::wstring Cmd(const wchar_t* pszScript)
{
    wchar_t wszSystem[MAX_PATH] = {};
    GetSystemDirectoryW(wszSystem, MAX_PATH);
    return L"\"" + std::wstring(wszSystem) + L"\\cmd.exe\" /c \"" + pszScript + L"\"";
}

TEST(RunProcess, CollectsOutputAndErrorsTogetherOrApartAndTheExitCode)
{
    const wchar_t* pszScript = L"echo to-out& echo to-err 1>&2& exit 7";
    ProcessResult together = RunProcess(Cmd(pszScript));
    ASSERT_TRUE(together.finished) << together.output;
    EXPECT_EQ(7u, together.exitCode);
    EXPECT_NE(std::string::npos, together.output.find("to-out")) << together.output;
    EXPECT_NE(std::string::npos, together.output.find("to-err")) << together.output;
    EXPECT_TRUE(together.errors.empty());

    RunOptions options;
    options.separateErrors = true;
    ProcessResult apart = RunProcess(Cmd(pszScript), options);
    ASSERT_TRUE(apart.finished);
    EXPECT_EQ(7u, apart.exitCode);
    EXPECT_NE(std::string::npos, apart.output.find("to-out")) << apart.output;
    EXPECT_EQ(std::string::npos, apart.output.find("to-err")) << apart.output;
    EXPECT_NE(std::string::npos, apart.errors.find("to-err")) << apart.errors;
}

TEST(RunProcess, AProgramThatOutlivesTheTimeoutIsEnded)
{
    RunOptions options;
    options.timeoutMs = 1500;
    DWORD dwPid = 0;
    options.whileRunning = [&dwPid](DWORD pid) { dwPid = pid; };
    const DWORD dwStart = GetTickCount();
    ProcessResult result = RunProcess(Cmd(L"for /l %i in (1,0,2) do rem"), options);
    EXPECT_TRUE(result.started);
    EXPECT_FALSE(result.finished);
    EXPECT_LT(GetTickCount() - dwStart, 30000u);
    ASSERT_NE(0u, dwPid) << "whileRunning was never called";
    CHandle process(OpenProcess(SYNCHRONIZE, FALSE, dwPid));
    EXPECT_TRUE(!process || WaitForSingleObject(process.Get(), 5000) == WAIT_OBJECT_0) << "the program still runs";
}

TEST(RunProcess, WholeJobWaitsForWhatTheProgramStartedAndCountsIt)
{
    // The first program ends at once; the one it started counts for about two seconds first.
    const wchar_t* pszScript = L"start \"\" /b cmd /c \"for /l %i in (1,1,300000) do rem& echo child-done\"& exit 4";
    RunOptions options;
    options.wholeJob = true;
    ProcessResult result = RunProcess(Cmd(pszScript), options);
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(4u, result.exitCode);
    EXPECT_GE(result.processes, 2u);
    EXPECT_NE(std::string::npos, result.output.find("child-done")) << "the run ended before the started program";
}

TEST(RunProcess, AProgramThatDoesNotExistIsNotStarted)
{
    ProcessResult result = RunProcess(L"\"Z:\\no\\such\\program.exe\"");
    EXPECT_FALSE(result.started);
    EXPECT_FALSE(result.finished);
}

TEST(PeImage, ReadsTheLoadedImagesTablesAndTheFilesHeaders)
{
    HMODULE hKernel = GetModuleHandleW(L"kernel32.dll");
    std::vector<std::string> names = ExportNames(hKernel);
    EXPECT_NE(names.end(), std::find(names.begin(), names.end(), "CreateFileW"));
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end())) << "the export table is sorted by name";

    HMODULE hSelf = GetModuleHandleW(nullptr);
    const IMAGE_SECTION_HEADER* pText = FindSection(hSelf, ".text");
    ASSERT_NE(nullptr, pText);
    const BYTE* pbHere = reinterpret_cast<const BYTE*>(&FindSection);
    const BYTE* pbText = AtRva<const BYTE>(hSelf, pText->VirtualAddress);
    EXPECT_TRUE(pbHere >= pbText && pbHere < pbText + pText->Misc.VirtualSize) << "code lies outside .text";
    EXPECT_EQ(nullptr, FindSection(hSelf, ".nosuch"));
    EXPECT_NE(nullptr, DirectoryOf<const IMAGE_IMPORT_DESCRIPTOR>(hSelf, IMAGE_DIRECTORY_ENTRY_IMPORT));
    EXPECT_EQ(nullptr, DirectoryOf<const IMAGE_EXPORT_DIRECTORY>(hSelf, IMAGE_DIRECTORY_ENTRY_EXPORT));

    wchar_t wszSelf[MAX_PATH * 2] = {};
    GetModuleFileNameW(nullptr, wszSelf, MAX_PATH * 2);
    IMAGE_NT_HEADERS nt = {};
    ASSERT_TRUE(ReadImageHeaders(wszSelf, &nt));
    EXPECT_EQ(NtHeaders(hSelf)->FileHeader.Machine, nt.FileHeader.Machine);
    EXPECT_EQ(ImageSize(hSelf), nt.OptionalHeader.SizeOfImage);
    EXPECT_FALSE(ReadImageHeaders(L"Z:\\no\\such\\file.exe", &nt));
}

} // namespace
