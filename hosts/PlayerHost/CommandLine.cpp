/*
 * Turns the argument list into a HostCommandLine and supplies the usage text. One pass goes over
 * the arguments from left to right and stops at the first error. Option values are written
 * straight into the options, and words without a leading double dash join the playlist in the
 * order given. Failure is told through the error text alone, so a caller must look at it before
 * using the options, which may be partly filled by then.
 */
#include "CommandLine.h"

#include "Log.h"

#include <cwchar>

namespace {

// For 240x140 the first wcstol stops at the x, and the second starts just behind it and must reach
// the end of the text. Both numbers must lie in 1 to 2000. Width and height are written only on
// success.
bool ParseSize(const std::wstring& text, int& width, int& height)
{
    wchar_t* end = nullptr;
    long w = wcstol(text.c_str(), &end, 10);
    if (!end || *end != L'x') return false;
    wchar_t* end2 = nullptr;
    long h = wcstol(end + 1, &end2, 10);
    if (!end2 || *end2 != L'\0' || w <= 0 || h <= 0 || w > 2000 || h > 2000) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

// The number must use up the whole text, so "10s" is refused. Unlike ParseSize this writes its
// output even when it returns false.
bool ParseSeconds(const std::wstring& text, double& seconds)
{
    wchar_t* end = nullptr;
    seconds = wcstod(text.c_str(), &end);
    return end && *end == L'\0' && seconds > 0;
}

} // namespace

const char* HostUsage()
{
    return "usage: PlayerHost [--wine-core [--keep-pane]] [--script FILE] [--pane-size WxH]\n"
           "                  [--duration SECONDS] [--topmost] [--dpi-awareness unaware|system|per-monitor-v2]\n"
           "                  [MEDIA-FILE...]\n"
           "  Loads the registered settings-area UI plug-ins and plays the files as a playlist.\n"
           "  --wine-core      hand the plug-ins Wine's player core (no events; panes re-created on each change)\n"
           "  --keep-pane      with --wine-core: keep the panes across item changes\n"
           "  --script FILE    run the steps in FILE instead of waiting for a person, then exit\n"
           "  --pane-size WxH  size of each pane area (default: the plug-in's DefaultWidth/DefaultHeight)\n"
           "  --duration S     duration of every item of the own core (default 120)\n"
           "  --topmost        keep the window above others\n"
           "  --dpi-awareness A unaware, system or per-monitor-v2 (default: as the program starts, unaware);\n"
           "                   an aware host sizes its pane areas by its DPI\n"
           "exit status: 0 all done, 1 a script step failed, 2 bad command line, 3 the host could not start\n";
}

HostCommandLine ParseHostCommandLine(const std::vector<std::wstring>& args)
{
    HostCommandLine result;
    // Moves the loop's own index onto the value, so the loop's ++i then goes on behind it. The
    // next word is taken as the value even if it starts with two dashes.
    auto needValue = [&](size_t& i, const wchar_t* name) -> const std::wstring* {
        if (i + 1 >= args.size()) {
            result.error = Utf8(name) + " needs a value";
            return nullptr;
        }
        return &args[++i];
    };
    // Kept aside until the loop is over, because --wine-core may come after --keep-pane.
    bool keepPane = false;
    for (size_t i = 0; i < args.size() && result.error.empty(); ++i) {
        const std::wstring& a = args[i];
        if (a == L"--wine-core") {
            result.options.wineCore = true;
        } else if (a == L"--keep-pane") {
            keepPane = true;
        } else if (a == L"--topmost") {
            result.options.topmost = true;
        } else if (a == L"--script") {
            if (const auto* v = needValue(i, L"--script")) result.scriptPath = *v;
        } else if (a == L"--pane-size") {
            const auto* v = needValue(i, L"--pane-size");
            if (v && !ParseSize(*v, result.options.paneWidth, result.options.paneHeight))
                result.error = "--pane-size takes WIDTHxHEIGHT, e.g. 240x140";
        } else if (a == L"--dpi-awareness") {
            const auto* v = needValue(i, L"--dpi-awareness");
            if (v && !ParseDpiAwareness(*v, result.options.dpiAwareness))
                result.error = "--dpi-awareness takes unaware, system or per-monitor-v2";
        } else if (a == L"--duration") {
            const auto* v = needValue(i, L"--duration");
            if (v && !ParseSeconds(*v, result.options.durationSeconds))
                result.error = "--duration takes a positive number of seconds";
        } else if (a.size() > 1 && a[0] == L'-' && a[1] == L'-') {
            // A word with a single dash, such as -x, does not come here but counts as a file.
            result.error = "unknown option " + Utf8(a);
        } else {
            result.options.playlist.push_back(a);
        }
    }
    if (result.error.empty() && keepPane && !result.options.wineCore) result.error = "--keep-pane needs --wine-core";
    // Also true for the own core, where it has no effect: Player looks at it only for a core that
    // fires no events.
    result.options.recreatePaneOnChange = !keepPane;
    return result;
}
