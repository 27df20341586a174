#pragma once
// The platform's rules for splitting a command line into arguments (as CommandLineToArgvW and
// the C runtime apply them to every argument after the program's name), written from their
// documentation for the tests: the native fuzz run of the argument quoting parses with it, and a
// table under Wine holds it to CommandLineToArgvW itself.
//  - blanks (space, tab) outside double quotes end an argument;
//  - 2n backslashes before a double quote give n backslashes, and the quote opens or closes a
//    quoted part; 2n+1 backslashes before a quote give n backslashes and the quote itself;
//  - backslashes before anything else are kept as they are;
//  - a quote that closes a quoted part and is followed at once by another quote gives one quote
//    of the argument; the quoted part stays closed.
#include <string>
#include <vector>

template <class Char>
std::vector<std::basic_string<Char>> SplitArguments(const std::basic_string<Char>& line)
{
    std::vector<std::basic_string<Char>> arguments;
    const Char chQuote = Char('"'), chBackslash = Char('\\');
    auto isBlank = [](Char ch) { return ch == Char(' ') || ch == Char('\t'); };
    size_t i = 0;
    const size_t cch = line.size();
    for (;;) {
        while (i < cch && isBlank(line[i]))
            ++i;
        if (i >= cch)
            return arguments;
        std::basic_string<Char> argument;
        bool bQuoted = false;
        while (i < cch && (bQuoted || !isBlank(line[i]))) {
            if (line[i] == chBackslash) {
                size_t cBackslashes = 0;
                while (i < cch && line[i] == chBackslash) {
                    ++cBackslashes;
                    ++i;
                }
                if (i < cch && line[i] == chQuote) {
                    argument.append(cBackslashes / 2, chBackslash);
                    if (cBackslashes % 2) {
                        argument += chQuote;
                        ++i;
                    }
                } else {
                    argument.append(cBackslashes, chBackslash);
                }
                continue;
            }
            if (line[i] == chQuote) {
                ++i;
                if (bQuoted && i < cch && line[i] == chQuote) {
                    argument += chQuote;
                    ++i;
                    bQuoted = false;
                    continue;
                }
                bQuoted = !bQuoted;
                continue;
            }
            argument += line[i++];
        }
        arguments.push_back(std::move(argument));
    }
}
