// Times the marker check against a plain sequential read of the same file and
// against the first, line-based design. Every timing is warm (the file was read
// once before) and the best of several runs.
#include <windows.h>
#include <psapi.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchFiles.h"
#include "OriginalMarkerCheck.h"
#include "plugin/MarkerCheck.h"

namespace {

constexpr int cRuns = 5;
constexpr int cOriginalRuns = 3;
constexpr double dOriginalBudget = 10.0; // seconds: the first design takes minutes on a file of newlines

double Now()
{
    LARGE_INTEGER liNow, liFreq;
    QueryPerformanceCounter(&liNow);
    QueryPerformanceFrequency(&liFreq);
    return static_cast<double>(liNow.QuadPart) / static_cast<double>(liFreq.QuadPart);
}

// ReadFile in 1 MiB blocks and a running sum over every byte (four at a time,
// which is the quicker way to touch them all).
uint32_t PlainRead(const std::wstring& strPath, std::vector<unsigned char>& rgbBuffer)
{
    CBenchHandle file(CreateFileW(strPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file.Valid())
        return 0;
    uint32_t dwSum = 0;
    DWORD cbRead = 0;
    while (ReadFile(file.Get(), rgbBuffer.data(), static_cast<DWORD>(rgbBuffer.size()), &cbRead, nullptr) && cbRead)
    {
        const unsigned char* pb = rgbBuffer.data();
        DWORD i = 0;
        for (; i + 4 <= cbRead; i += 4)
        {
            uint32_t dw;
            memcpy(&dw, pb + i, 4);
            dwSum += dw;
        }
        for (; i < cbRead; ++i)
            dwSum += pb[i];
    }
    return dwSum;
}

// Stops early, after at least one run, once dBudget seconds are spent.
template <class TFunc>
double BestOf(int cTimes, TFunc func, double dBudget = 1e30)
{
    double dBest = 1e30;
    const double dBegin = Now();
    for (int i = 0; i < cTimes && (i == 0 || Now() - dBegin < dBudget); ++i)
    {
        const double dStart = Now();
        func();
        const double dTaken = Now() - dStart;
        if (dTaken < dBest)
            dBest = dTaken;
    }
    return dBest;
}

struct MemoryFigures
{
    SIZE_T cbPeakWorkingSet;
    SIZE_T cbPeakPagefile;
};

MemoryFigures Memory()
{
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof(counters);
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    return {counters.PeakWorkingSetSize, counters.PeakPagefileUsage};
}

struct BenchFile
{
    const wchar_t* pszName;
    const char* pszLabel;
    size_t cMiB;
    ChunkFiller fill;
    std::string strTail;
    bool fExpected;
};

void RunFile(CBenchDir& dir, const BenchFile& bench, std::vector<unsigned char>& rgbBuffer)
{
    const std::wstring strPath = dir.Create(bench.pszName, bench.cMiB, bench.fill, bench.strTail);
    volatile uint32_t dwSink = PlainRead(strPath, rgbBuffer); // warms the page cache
    const double dPlain = BestOf(cRuns, [&] { dwSink = PlainRead(strPath, rgbBuffer); });
    bool fAnswer = false;
    const double dCheck = BestOf(cRuns, [&] { fAnswer = CheckMarkedFile(strPath.c_str()); });
    std::printf("%-28s %5u MiB %9.1f %9.1f %7.2fx %6s%s", bench.pszLabel, static_cast<unsigned>(bench.cMiB),
                dPlain * 1e3, dCheck * 1e3, dCheck / dPlain, fAnswer ? "yes" : "no",
                fAnswer == bench.fExpected ? " " : "!");
    if (bench.cMiB <= 64)
    {
        bool fOriginal = false;
        const double dOriginal =
            BestOf(cOriginalRuns, [&] { fOriginal = OriginalCheckMarkedFile(strPath.c_str()); }, dOriginalBudget);
        std::printf(" %10.1f %8.2fx %6s", dOriginal * 1e3, dOriginal / dPlain, fOriginal ? "yes" : "no");
    }
    std::printf("\n");
    dir.Remove(strPath);
    (void)dwSink;
}

void PrintMemory(const char* pszWhen)
{
    const MemoryFigures figures = Memory();
    std::printf("  peak working set %7lu KiB, peak pagefile usage %7lu KiB  (%s)\n",
                static_cast<unsigned long>(figures.cbPeakWorkingSet / 1024),
                static_cast<unsigned long>(figures.cbPeakPagefile / 1024), pszWhen);
}

} // namespace

int main()
{
    // "!" after an answer marks a wrong one.
    try
    {
        std::vector<unsigned char> rgbBuffer(1u << 20); // the plain read's buffer, made before any figure is taken
        CBenchDir dir;
        const BenchFile rgSmall[] = {
            {L"lf.bin", "64 MiB of 0x0A", 64, FillByte('\n'), "", false},
            {L"dollar.bin", "64 MiB of '$'", 64, FillByte('$'), "", false},
            {L"nearmiss.bin", "64 MiB of \"$dravli\"", 64, FillRepeated("$dravli"), "", false},
        };
        const BenchFile rgLarge[] = {
            {L"random.bin", "256 MiB random", 256, FillRandom(0x5EEDull), "", false},
            {L"random_end.bin", "256 MiB, marker at the end", 256, FillRandom(0xC0FFEEull), "$dravlin", true},
        };
        std::printf("times in ms, best of %d (first design: best of up to %d within %.0f s); ratio = time / plain read\n",
                    cRuns, cOriginalRuns, dOriginalBudget);
        std::printf("%-28s %9s %9s %9s %8s %7s %10s %9s %6s\n", "", "", "plain", "check", "check", "check", "first",
                    "first", "first");
        std::printf("%-28s %9s %9s %9s %8s %7s %10s %9s %6s\n", "file", "size", "ms", "ms", "/plain", "found", "ms",
                    "/plain", "found");
        PrintMemory("before any check");
        for (const BenchFile& bench : rgSmall)
            RunFile(dir, bench, rgbBuffer);
        PrintMemory("after the 64 MiB files");
        for (const BenchFile& bench : rgLarge)
            RunFile(dir, bench, rgbBuffer);
        PrintMemory("after the 256 MiB files");
        return 0;
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "marker_bench: %s\n", e.what());
        return 1;
    }
}
