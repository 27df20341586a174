#pragma once
// The quoting of one command-line argument, over plain characters: the launches use it on a BSTR,
// and it builds without the system for the sanitizer and fuzz runs.
#include <cstddef>

// Writes pch[0..cch), up to its first NUL, between double quotes, escaped so that the platform's command-line rules
// give it back as exactly one argument, and returns the length written. With pchOut null it only
// counts. Backslashes count only before a double quote (their own or the closing one): there
// each is doubled, and an inner quote gets one more backslash of its own.
template <class Char>
size_t QuoteArgumentInto(const Char* pch, size_t cch, Char* pchOut)
{
    size_t cchOut = 0;
    auto put = [&](Char ch, size_t count) {
        if (pchOut)
            for (size_t i = 0; i < count; ++i)
                pchOut[cchOut + i] = ch;
        cchOut += count;
    };
    put(Char('"'), 1);
    size_t cBackslashes = 0;
    for (size_t i = 0; i < cch && pch[i] != Char(0); ++i) {
        if (pch[i] == Char('\\')) {
            ++cBackslashes;
            continue;
        }
        if (pch[i] == Char('"')) {
            put(Char('\\'), cBackslashes * 2 + 1);
        } else {
            put(Char('\\'), cBackslashes);
        }
        put(pch[i], 1);
        cBackslashes = 0;
    }
    put(Char('\\'), cBackslashes * 2);
    put(Char('"'), 1);
    return cchOut;
}
