// Times the marker check against the floor of any check that reads the file
// (a bare copy: 1 MiB ReadFile calls, no byte touched) and against a plain read
// that touches every byte. Every timing is warm (the file was read before);
// each round times every contender once, in turn, so a load that comes and
// goes on the machine spreads over all of them. Best and median are printed.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchFiles.h"
#include "OriginalMarkerCheck.h"
#include "plugin/MarkerCheck.h"
#include "plugin/MarkerReadSettings.h"
#include "plugin/MarkerSearch.h"

namespace {

constexpr int cRounds = 7;
constexpr int cOriginalRuns = 3;
constexpr double dOriginalBudget = 10.0; // seconds: the first design takes minutes on a file of newlines
constexpr size_t cbCopyBuffer = 1u << 20;
constexpr size_t cbSweep = 4096;
constexpr size_t cbSweepStep = 8;
constexpr int cSweepRuns = 5;
constexpr int cRecheckRuns = 25;

double Now()
{
    LARGE_INTEGER liNow, liFreq;
    QueryPerformanceCounter(&liNow);
    QueryPerformanceFrequency(&liFreq);
    return static_cast<double>(liNow.QuadPart) / static_cast<double>(liFreq.QuadPart);
}

template <class TFunc>
double Time(TFunc func)
{
    const double dStart = Now();
    func();
    return Now() - dStart;
}

// One page-aligned buffer for the copy and the plain read, touched before any figure is taken.
class CBenchBuffer
{
public:
    CBenchBuffer() : m_memory(VirtualAlloc(nullptr, cbCopyBuffer, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE))
    {
        if (!m_memory)
            throw std::runtime_error("VirtualAlloc failed");
        memset(m_memory.Get(), 0, cbCopyBuffer);
    }
    unsigned char* Get() const { return static_cast<unsigned char*>(m_memory.Get()); }

private:
    CVirtualMemory m_memory;
};

CFile OpenToRead(const std::wstring& strPath)
{
    return CFile(CreateFileW(strPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
}

// ReadFile into pbBuffer, cbBlock bytes at a time, until the end; onBlock gets each block's length.
// A template, so that what is measured is the loop as written out, not a call through a pointer.
template <class OnBlock>
void ReadEachBlock(const std::wstring& strPath, unsigned char* pbBuffer, size_t cbBlock, OnBlock onBlock)
{
    CFile file = OpenToRead(strPath);
    if (!file)
        return;
    DWORD cbRead = 0;
    while (ReadFile(file.Get(), pbBuffer, static_cast<DWORD>(cbBlock), &cbRead, nullptr) && cbRead)
        onBlock(cbRead);
}

// The floor: what the kernel's copy of the file costs, open and close included.
uint64_t BareCopy(const std::wstring& strPath, unsigned char* pbBuffer, size_t cbBlock = cbCopyBuffer)
{
    uint64_t cbTotal = 0;
    ReadEachBlock(strPath, pbBuffer, cbBlock, [&cbTotal](DWORD cbRead) { cbTotal += cbRead; });
    return cbTotal;
}

void ReadFirstBlock(const std::wstring& strPath, unsigned char* pbBuffer, size_t cbBlock)
{
    CFile file = OpenToRead(strPath);
    DWORD cbRead = 0;
    if (file)
        ReadFile(file.Get(), pbBuffer, static_cast<DWORD>(cbBlock), &cbRead, nullptr);
}

// The filter alone, as the check runs it: over a block that the read has just
// filled (the file's first block, kept hot), once for each block of the file.
bool ScanAlone(unsigned char* pbBuffer, size_t cbBlock, uint64_t cbFile, MarkerFilter filter)
{
    bool fFound = false;
    for (uint64_t cbDone = 0; cbDone < cbFile; cbDone += cbBlock)
        fFound |= ContainsMarker(pbBuffer, cbBlock + cchMarker - 1, filter);
    return fFound;
}

// ReadFile in 1 MiB blocks and a running sum over every byte (four at a time).
uint32_t PlainRead(const std::wstring& strPath, unsigned char* pbBuffer)
{
    uint32_t dwSum = 0;
    ReadEachBlock(strPath, pbBuffer, cbCopyBuffer, [pbBuffer, &dwSum](DWORD cbRead) {
        DWORD i = 0;
        for (; i + 4 <= cbRead; i += 4) {
            uint32_t dw;
            memcpy(&dw, pbBuffer + i, 4);
            dwSum += dw;
        }
        for (; i < cbRead; ++i)
            dwSum += pbBuffer[i];
    });
    return dwSum;
}

struct Figures
{
    std::vector<double> rgd;
    void Add(double d) { rgd.push_back(d); }
    double Best() const { return *std::min_element(rgd.begin(), rgd.end()); }
    double Median() const
    {
        std::vector<double> rgdSorted = rgd;
        std::sort(rgdSorted.begin(), rgdSorted.end());
        return rgdSorted[rgdSorted.size() / 2];
    }
};

std::vector<MarkerFilter> AvailableFilters()
{
    std::vector<MarkerFilter> rgFilters;
    for (MarkerFilter filter : {MarkerFilter::Avx2, MarkerFilter::Sse2, MarkerFilter::Bytes}) {
        if (IsMarkerFilterAvailable(filter))
            rgFilters.push_back(filter);
    }
    return rgFilters;
}

// The check with each filter the processor has, then with other block sizes.
struct Variant
{
    std::string strLabel;
    MarkerReadSettings settings;
};

std::vector<Variant> Variants()
{
    std::vector<Variant> rgVariants;
    for (MarkerFilter filter : AvailableFilters()) {
        MarkerReadSettings settings = DefaultMarkerReadSettings();
        settings.filter = filter;
        rgVariants.push_back({MarkerFilterName(filter), settings});
    }
    for (size_t cKiB : {56u, 128u, 256u, 512u, 1024u}) {
        MarkerReadSettings settings = DefaultMarkerReadSettings();
        settings.cbBlock = cKiB * 1024;
        rgVariants.push_back({std::to_string(cKiB) + " KiB", settings});
    }
    return rgVariants;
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

struct FileResult
{
    std::string strLabel;
    Figures copy, plain, check;
    Figures copyAtBlock, scanAlone; // where the check's time goes
    std::vector<Figures> rgVariant;
    bool fRightAnswers = true;
};

FileResult RunFile(const CTempFolder& dir, const BenchFile& bench, const CBenchBuffer& buffer, bool fOriginal)
{
    const std::vector<Variant> rgVariants = Variants();
    const std::wstring strPath = CreateBenchFile(dir, bench.pszName, bench.cMiB, bench.fill, bench.strTail);
    FileResult result;
    result.strLabel = bench.pszLabel;
    result.rgVariant.resize(rgVariants.size());
    volatile uint64_t qwSink = BareCopy(strPath, buffer.Get()); // warms the page cache
    CheckMarkedFile(strPath.c_str());
    const uint64_t cbFile = static_cast<uint64_t>(bench.cMiB) << 20;
    const size_t cbBlock = DefaultMarkerBlock(cbFile);
    const MarkerFilter filter = DefaultMarkerReadSettings().filter;
    for (int iRound = 0; iRound < cRounds; ++iRound) {
        result.copy.Add(Time([&] { qwSink = BareCopy(strPath, buffer.Get()); }));
        result.copyAtBlock.Add(Time([&] { qwSink = BareCopy(strPath, buffer.Get(), cbBlock); }));
        ReadFirstBlock(strPath, buffer.Get(), cbBlock + cchMarker - 1);
        result.scanAlone.Add(Time([&] { qwSink = ScanAlone(buffer.Get(), cbBlock, cbFile, filter); }));
        result.plain.Add(Time([&] { qwSink = PlainRead(strPath, buffer.Get()); }));
        bool fAnswer = false;
        result.check.Add(Time([&] { fAnswer = CheckMarkedFile(strPath.c_str()); }));
        result.fRightAnswers &= fAnswer == bench.fExpected;
        for (size_t iVariant = 0; iVariant < rgVariants.size(); ++iVariant) {
            result.rgVariant[iVariant].Add(
                Time([&] { fAnswer = CheckMarkedFileWith(strPath.c_str(), rgVariants[iVariant].settings); }));
            result.fRightAnswers &= fAnswer == bench.fExpected;
        }
    }
    std::printf("%-26s %4u %7.2f %7.2f %7.2f %7.2f %7.2f %7.2f   %5.2f %5.2f   %5.2f %5.2f  %s\n", bench.pszLabel,
                static_cast<unsigned>(bench.cMiB), result.copy.Best() * 1e3, result.copy.Median() * 1e3,
                result.plain.Best() * 1e3, result.plain.Median() * 1e3, result.check.Best() * 1e3,
                result.check.Median() * 1e3, result.check.Best() / result.copy.Best(),
                result.check.Median() / result.copy.Median(), result.check.Best() / result.plain.Best(),
                result.check.Median() / result.plain.Median(), result.fRightAnswers ? "right" : "WRONG");
    if (fOriginal && bench.cMiB <= 64) {
        double dBest = 1e30;
        bool fAnswer = false;
        const double dBegin = Now();
        for (int i = 0; i < cOriginalRuns && (i == 0 || Now() - dBegin < dOriginalBudget); ++i)
            dBest = std::min(dBest, Time([&] { fAnswer = OriginalCheckMarkedFile(strPath.c_str()); }));
        std::printf("%-26s      first design: %.1f ms best, %.2f x plain read, answered %s\n", "", dBest * 1e3,
                    dBest / result.plain.Best(), fAnswer ? "marked" : "unmarked");
    }
    DeleteFileW(strPath.c_str());
    (void)qwSink;
    return result;
}

// The sweep calls the check with the stack pointer moved by a chosen number of
// bytes; the call goes through globals so that nothing but the depth differs.
LPCWSTR g_pszSweepUrl;
bool g_fSweepAnswer;
uintptr_t g_uSweepFrame;

extern "C" __attribute__((noinline, used)) void SweepTarget()
{
    volatile unsigned char bProbe = 0;
    g_uSweepFrame = reinterpret_cast<uintptr_t>(&bProbe);
    g_fSweepAnswer = CheckMarkedFile(g_pszSweepUrl);
}

__attribute__((noinline)) void CallAtDepth(size_t cbDepth)
{
#if defined(__i386__)
    asm volatile(
        "movl %%esp, %%esi\n\t"
        "subl %0, %%esp\n\t"
        "andl $-16, %%esp\n\t"
        "subl %1, %%esp\n\t"
        "call _SweepTarget\n\t"
        "movl %%esi, %%esp"
        :
        : "r"(static_cast<uint32_t>(cbSweep)), "r"(static_cast<uint32_t>(cbDepth))
        : "eax", "ecx", "edx", "esi", "memory", "cc");
#else
    (void)cbDepth;
    SweepTarget();
#endif
}

// The sweep moves the stack pointer by up to 8 KiB at once: commit those pages first.
__attribute__((noinline)) void TouchStack()
{
    volatile unsigned char rgb[64 * 1024];
    for (size_t i = 0; i < sizeof(rgb); i += 512)
        rgb[i] = 0;
}

void SweepStack(const CTempFolder& dir)
{
    TouchStack();
    const std::wstring strPath = CreateBenchFile(dir, L"sweep.bin", 16, FillByte('$'), "");
    g_pszSweepUrl = strPath.c_str();
    CallAtDepth(0); // warms the page cache
    // Whole passes over every position, so that a passing load on the machine
    // slows one run of many positions rather than all runs of a few.
    const size_t cPositions = cbSweep / cbSweepStep;
    std::vector<double> rgdBest(cPositions, 1e30);
    std::vector<uintptr_t> rguFrames(cPositions);
    bool fRight = true;
    for (int iPass = 0; iPass < cSweepRuns; ++iPass) {
        for (size_t iPosition = 0; iPosition < cPositions; ++iPosition) {
            rgdBest[iPosition] = std::min(rgdBest[iPosition], Time([&] { CallAtDepth(iPosition * cbSweepStep); }));
            fRight &= !g_fSweepAnswer;
            rguFrames[iPosition] = g_uSweepFrame % 4096;
        }
    }
    std::vector<std::pair<double, size_t>> rgWorst;
    for (size_t iPosition = 0; iPosition < cPositions; ++iPosition)
        rgWorst.emplace_back(rgdBest[iPosition], iPosition * cbSweepStep);
    std::sort(rgWorst.rbegin(), rgWorst.rend());
    const double dWorst = rgWorst.front().first, dBest = rgWorst.back().first;
    const size_t cbWorstDepth = rgWorst.front().second, cbBestDepth = rgWorst.back().second;
    std::sort(rguFrames.begin(), rguFrames.end());
    const size_t cDistinct = static_cast<size_t>(std::unique(rguFrames.begin(), rguFrames.end()) - rguFrames.begin());
    std::printf(
        "stack sweep, 16 MiB of '$', %u positions %u bytes apart (%u distinct frame offsets in the page), "
        "best of %d passes:\n",
        static_cast<unsigned>(cbSweep / cbSweepStep), static_cast<unsigned>(cbSweepStep),
        static_cast<unsigned>(cDistinct), cSweepRuns);
    std::printf("  best %.2f ms (at +%u), worst %.2f ms (at +%u), worst / best %.2f; answers %s\n", dBest * 1e3,
                static_cast<unsigned>(cbBestDepth), dWorst * 1e3, static_cast<unsigned>(cbWorstDepth), dWorst / dBest,
                fRight ? "right" : "WRONG");
    std::printf("  slowest positions:");
    for (size_t i = 0; i < 6 && i < rgWorst.size(); ++i)
        std::printf(" +%u %.2f ms", static_cast<unsigned>(rgWorst[i].second), rgWorst[i].first * 1e3);
    std::printf("\n");
    // A passing load can make any position look slow once; a slow position stays slow.
    // The eight slowest and the fastest are measured again, in turn, many times.
    std::vector<std::pair<size_t, double>> rgRecheck;
    for (size_t i = 0; i < 8 && i < rgWorst.size(); ++i)
        rgRecheck.emplace_back(rgWorst[i].second, 1e30);
    rgRecheck.emplace_back(cbBestDepth, 1e30);
    for (int iRun = 0; iRun < cRecheckRuns; ++iRun) {
        for (auto& recheck : rgRecheck)
            recheck.second = std::min(recheck.second, Time([&] { CallAtDepth(recheck.first); }));
    }
    const auto itSlowest = std::max_element(rgRecheck.begin(), rgRecheck.end(),
                                            [](const auto& a, const auto& b) { return a.second < b.second; });
    const auto itFastest = std::min_element(rgRecheck.begin(), rgRecheck.end(),
                                            [](const auto& a, const auto& b) { return a.second < b.second; });
    std::printf(
        "  the eight slowest and the fastest measured again (best of %d each): %.2f ms (at +%u) to %.2f ms "
        "(at +%u), slowest / fastest %.2f\n",
        cRecheckRuns, itFastest->second * 1e3, static_cast<unsigned>(itFastest->first),
        itSlowest->second * 1e3, static_cast<unsigned>(itSlowest->first), itSlowest->second / itFastest->second);
    DeleteFileW(strPath.c_str());
}

void PrintMemory(const char* pszWhen)
{
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof(counters);
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    std::printf("peak working set %7lu KiB, peak pagefile usage %7lu KiB  (%s)\n",
                static_cast<unsigned long>(counters.PeakWorkingSetSize / 1024),
                static_cast<unsigned long>(counters.PeakPagefileUsage / 1024), pszWhen);
}

} // namespace

int main(int argc, char** argv)
{
    // --first-design adds the first, line-based design; --sweep-only runs the stack sweep alone.
    const bool fOriginal = argc > 1 && std::strcmp(argv[1], "--first-design") == 0;
    const bool fSweepOnly = argc > 1 && std::strcmp(argv[1], "--sweep-only") == 0;
    try {
        CBenchBuffer buffer;
        CTempFolder dir = BenchFolder();
        const MarkerReadSettings settings = DefaultMarkerReadSettings();
        std::printf("filter in use: %s; the processor has:", MarkerFilterName(settings.filter));
        for (MarkerFilter filter : AvailableFilters())
            std::printf(" %s", MarkerFilterName(filter));
        std::printf("; read block chosen by the file's size\n");
        std::printf("(blocks up to 56 KiB lie in the check's stack frame, larger ones come from VirtualAlloc)\n");
        if (fSweepOnly) {
            SweepStack(dir);
            return 0;
        }
        std::printf("times in ms over %d rounds; ratios of the check's time to the bare copy's and the plain read's\n",
                    cRounds);
        std::printf("%-26s %4s %15s %15s %15s   %11s   %11s\n", "", "", "bare copy", "plain read", "check",
                    "check/copy", "check/plain");
        std::printf("%-26s %4s %7s %7s %7s %7s %7s %7s   %5s %5s   %5s %5s  %s\n", "file", "MiB", "best", "median",
                    "best", "median", "best", "median", "best", "med", "best", "med", "answers");
        PrintMemory("before any check");
        const BenchFile rgLarge[] = {
            {L"random.bin", "random", 256, FillRandom(0x5EEDull), "", false},
            {L"random_end.bin", "random, marker at the end", 256, FillRandom(0xC0FFEEull), "$dravlin", true},
        };
        const BenchFile rgSmall[] = {
            {L"dollar.bin", "'$'", 64, FillByte('$'), "", false},
            {L"nearmiss.bin", "\"$dravli\" repeated", 64, FillRepeated("$dravli"), "", false},
            {L"lf.bin", "newlines", 16, FillByte('\n'), "", false},
            {L"dollar_lf.bin", "\"$\\n\" repeated", 16, FillRepeated("$\n"), "", false},
        };
        std::vector<FileResult> rgResults;
        for (const BenchFile& bench : rgLarge)
            rgResults.push_back(RunFile(dir, bench, buffer, fOriginal));
        PrintMemory("after the 256 MiB files");
        for (const BenchFile& bench : rgSmall)
            rgResults.push_back(RunFile(dir, bench, buffer, fOriginal));

        std::printf("each filter, then each block size: check / bare copy, best and median\n%-26s", "file");
        for (const Variant& variant : Variants())
            std::printf(" %13s", variant.strLabel.c_str());
        std::printf("\n");
        for (const FileResult& result : rgResults) {
            std::printf("%-26s", result.strLabel.c_str());
            for (const Figures& figures : result.rgVariant)
                std::printf("   %5.2f %5.2f", figures.Best() / result.copy.Best(),
                            figures.Median() / result.copy.Median());
            std::printf("\n");
        }
        std::printf(
            "where the check's time goes, as parts of the bare copy's (best, median): the copy with the "
            "check's read block, the filter alone over hot blocks, their sum, the check\n");
        std::printf("%-26s %8s %13s %13s %13s %13s\n", "file", "block", "copy", "filter", "sum", "check");
        for (size_t iFile = 0; iFile < rgResults.size(); ++iFile) {
            const FileResult& result = rgResults[iFile];
            const size_t cMiB = iFile < 2 ? rgLarge[iFile].cMiB : rgSmall[iFile - 2].cMiB;
            const double dCopyBest = result.copy.Best(), dCopyMedian = result.copy.Median();
            std::printf("%-26s %4u KiB   %5.2f %5.2f   %5.2f %5.2f   %5.2f %5.2f   %5.2f %5.2f\n",
                        result.strLabel.c_str(),
                        static_cast<unsigned>(DefaultMarkerBlock(static_cast<uint64_t>(cMiB) << 20) / 1024),
                        result.copyAtBlock.Best() / dCopyBest, result.copyAtBlock.Median() / dCopyMedian,
                        result.scanAlone.Best() / dCopyBest, result.scanAlone.Median() / dCopyMedian,
                        (result.copyAtBlock.Best() + result.scanAlone.Best()) / dCopyBest,
                        (result.copyAtBlock.Median() + result.scanAlone.Median()) / dCopyMedian,
                        result.check.Best() / dCopyBest, result.check.Median() / dCopyMedian);
        }
        SweepStack(dir);
        PrintMemory("at the end");
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "marker_bench: %s\n", e.what());
        return 1;
    }
}
