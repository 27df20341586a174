// The test-side command-line rules (CommandLineRules.h), which the native fuzz run of the argument
// quoting parses with, held to the system's own CommandLineToArgvW on a table of lines; and the
// quoting itself, through CommandLineToArgvW, on the strings that matter to it.
#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "CommandLineRules.h"
#include "launch/ArgumentQuoting.h"
#include "win32/Holder.h"
#include "win32/Text.h"

namespace {

// The arguments after the program's name, as the system splits the line.
std::vector<std::wstring> SystemSplit(const std::wstring& line)
{
    int cArgs = 0;
    CLocal<LPWSTR*> argv(CommandLineToArgvW(line.c_str(), &cArgs));
    std::vector<std::wstring> arguments;
    for (int i = 1; argv && i < cArgs; ++i)
        arguments.emplace_back(argv.Get()[i]);
    return arguments;
}

std::vector<std::wstring> TestSplit(const std::wstring& line)
{
    std::vector<std::wstring> arguments = SplitArguments(line);
    if (!arguments.empty())
        arguments.erase(arguments.begin());
    return arguments;
}

std::string Shown(const std::vector<std::wstring>& arguments)
{
    std::string shown;
    for (const std::wstring& argument : arguments)
        shown += "[" + Utf8(argument) + "]";
    return shown.empty() ? "(none)" : shown;
}

TEST(CommandLineRules, SplitAsTheSystemSplits)
{
    const wchar_t* const c_lines[] = {
        LR"(x a b)",
        LR"(x   a    b   )",
        L"x a\tb",
        LR"(x "a b")",
        LR"(x a\b)",
        LR"(x a\\b)",
        LR"(x a\"b)",
        LR"(x a\\"b c")",
        LR"(x a\\\"b)",
        LR"(x a\\\\"b")",
        LR"(x "a\\")",
        LR"(x "a\\\"")",
        LR"(x "a""b")",
        LR"(x "a"" b")",
        LR"(x "a"""b")",
        LR"(x a""b)",
        LR"(x """")",
        LR"(x """""")",
        LR"(x "")",
        LR"(x "" "")",
        LR"(x "abc)",
        LR"(x a"b"c)",
        LR"(x a"b c"d e)",
        LR"(x "C:\My Music\a.mp3" 0.5)",
        LR"(x "\\server\share\")",
        LR"(x \\"a")",
    };
    for (const wchar_t* pszLine : c_lines) {
        const std::wstring line = pszLine;
        EXPECT_EQ(Shown(TestSplit(line)), Shown(SystemSplit(line))) << "line " << Utf8(line);
    }
}

// The quoted form of each gives back exactly itself, as the system reads it.
TEST(CommandLineRules, QuotedArgumentsComeBackWholeThroughTheSystem)
{
    const wchar_t* const c_arguments[] = {
        L"",
        L"plain",
        L"C:\\My Music\\a b.mp3",
        L"C:\\dir\\",
        L"C:\\dir\\\\",
        L"a\"b",
        L"a\\\"b",
        L"a\\\\\"b\\\\",
        L"\"",
        L"\"\"\"",
        L"\\",
        L"\\\\\\",
        L"tab\there",
        L"\\\\server\\share\\\"quoted\"\\",
        L"\u00DCbers\u00E9tzung \u6F22\u5B57",
    };
    for (const wchar_t* pszArgument : c_arguments) {
        const std::wstring argument = pszArgument;
        std::wstring quoted(QuoteArgumentInto(argument.c_str(), argument.size(), static_cast<wchar_t*>(nullptr)), L'\0');
        QuoteArgumentInto(argument.c_str(), argument.size(), &quoted[0]);
        const std::vector<std::wstring> arguments = SystemSplit(L"x " + quoted);
        EXPECT_EQ(Shown(arguments), Shown({argument})) << "quoted as " << Utf8(quoted);
    }
}

} // namespace
