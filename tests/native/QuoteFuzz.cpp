// The argument quoting on any string of 16-bit characters (the fuzzer's bytes in pairs): the
// quoted text, split by the platform's command-line rules, gives back exactly one argument, equal
// to the input up to its first NUL.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "FuzzCheck.h"
#include "launch/ArgumentQuoting.h"
#include "launch/CommandLineRules.h"

namespace {

std::string Shown(const std::u16string& text)
{
    std::string shown;
    char sz[8];
    for (char16_t ch : text) {
        if (ch >= 0x20 && ch < 0x7F) {
            shown += static_cast<char>(ch);
        } else {
            std::snprintf(sz, sizeof sz, "\\u%04X", static_cast<unsigned>(ch));
            shown += sz;
        }
    }
    return shown;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const size_t cch = size / 2;
    // Exactly the input's size, so that a read past it is seen.
    std::unique_ptr<char16_t[]> input(new char16_t[cch ? cch : 1]);
    for (size_t i = 0; i < cch; ++i)
        input[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));

    const size_t cchQuoted = QuoteArgumentInto(input.get(), cch, static_cast<char16_t*>(nullptr));
    std::unique_ptr<char16_t[]> quoted(new char16_t[cchQuoted]);
    const size_t cchWritten = QuoteArgumentInto(input.get(), cch, quoted.get());
    FUZZ_CHECK(cchWritten == cchQuoted, "counted %zu characters, wrote %zu", cchQuoted, cchWritten);

    std::u16string expected(input.get(), cch);
    expected = expected.substr(0, expected.find(u'\0'));
    const std::u16string text(quoted.get(), cchQuoted);
    // As the launches place it: after the program's name and a blank.
    const auto arguments = SplitArguments(u"x " + text);
    FUZZ_CHECK(arguments.size() == 2, "[%s] quoted as [%s] splits into %zu arguments after the program",
               Shown(expected).c_str(), Shown(text).c_str(), arguments.size() - 1);
    FUZZ_CHECK(arguments[1] == expected, "[%s] quoted as [%s] gives back [%s]", Shown(expected).c_str(),
               Shown(text).c_str(), Shown(arguments[1]).c_str());
    return 0;
}
