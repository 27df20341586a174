#include "MarkerCheck.h"

#include <emmintrin.h>
#include <sys/stat.h>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr char kMarker[] = "$dravlin";
constexpr size_t cchMarker = sizeof(kMarker) - 1;
constexpr size_t cbCarry = cchMarker - 1;
constexpr size_t cbBlock = 64 * 1024; // the check runs on the player's UI thread: keep its stack use modest
constexpr long long MarkerSizeLimit = 314572800LL;

struct FileCloser
{
    void operator()(FILE* pFile) const { fclose(pFile); }
};
using FileHolder = std::unique_ptr<FILE, FileCloser>;

// Start positions are compared in full only where the byte holds '$' and the
// byte seven on holds 'n'; thirty-two positions are filtered per step, so runs
// of '$' or of near misses cost no more than random data. Answers whether the
// marker was found; *piNext receives the first start position not examined.
__attribute__((target("sse2"))) bool FindMarkerSse2(const unsigned char* pb, size_t cb, size_t* piNext)
{
    const __m128i xmmFirst = _mm_set1_epi8(kMarker[0]);
    const __m128i xmmLast = _mm_set1_epi8(kMarker[cchMarker - 1]);
    size_t i = 0;
    for (; i + 32 + cbCarry <= cb; i += 32)
    {
        const __m128i* pxmm = reinterpret_cast<const __m128i*>(pb + i);
        const __m128i* pxmmLast = reinterpret_cast<const __m128i*>(pb + i + cbCarry);
        const unsigned uLow = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(
            _mm_cmpeq_epi8(_mm_loadu_si128(pxmm), xmmFirst), _mm_cmpeq_epi8(_mm_loadu_si128(pxmmLast), xmmLast))));
        const unsigned uHigh = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(
            _mm_cmpeq_epi8(_mm_loadu_si128(pxmm + 1), xmmFirst), _mm_cmpeq_epi8(_mm_loadu_si128(pxmmLast + 1), xmmLast))));
        for (unsigned uCandidates = uLow | (uHigh << 16); uCandidates; uCandidates &= uCandidates - 1)
        {
            if (memcmp(pb + i + __builtin_ctz(uCandidates), kMarker, cchMarker) == 0)
                return true;
        }
    }
    *piNext = i;
    return false;
}

bool ContainsMarker(const unsigned char* pb, size_t cb, bool fSse2)
{
    if (cb < cchMarker)
        return false;
    size_t i = 0;
    if (fSse2 && FindMarkerSse2(pb, cb, &i))
        return true;
    // The remaining positions, or all of them on a processor without SSE2.
    for (const size_t iLastStart = cb - cchMarker; i <= iLastStart; ++i)
    {
        if (pb[i] == kMarker[0] && memcmp(pb + i, kMarker, cchMarker) == 0)
            return true;
    }
    return false;
}

// Holds one read block behind the last seven bytes of the previous one, so a
// marker straddling two reads is seen whole and no byte is searched twice as
// a start position.
class CMarkerScanner
{
public:
    CMarkerScanner() : m_fSse2(IsProcessorFeaturePresent(PF_XMMI64_INSTRUCTIONS_AVAILABLE) != FALSE) {}

    unsigned char* Block() { return m_rgb + cbCarry; }
    bool Found() const { return m_fFound; }

    void Scan(size_t cbRead)
    {
        if (m_fFound)
            return;
        const unsigned char* pb = m_rgb + cbCarry - m_cbCarried;
        const size_t cb = m_cbCarried + cbRead;
        m_fFound = ContainsMarker(pb, cb, m_fSse2);
        const size_t cbKeep = cb < cbCarry ? cb : cbCarry;
        memmove(m_rgb + cbCarry - cbKeep, pb + cb - cbKeep, cbKeep);
        m_cbCarried = cbKeep;
    }

private:
    unsigned char m_rgb[cbCarry + cbBlock];
    size_t m_cbCarried = 0;
    bool m_fFound = false;
    bool m_fSse2;
};

bool ToThreadAnsi(LPCWSTR url, std::string& strPath)
{
    const int cch = WideCharToMultiByte(CP_THREAD_ACP, 0, url, -1, nullptr, 0, nullptr, nullptr);
    if (cch <= 0)
        return false;
    strPath.assign(static_cast<size_t>(cch), '\0');
    if (WideCharToMultiByte(CP_THREAD_ACP, 0, url, -1, &strPath[0], cch, nullptr, nullptr) != cch)
        return false;
    strPath.resize(static_cast<size_t>(cch) - 1);
    return true;
}

bool IsOverSizeLimit(const std::string& strPath)
{
    struct _stat64 fileStat;
    if (_stat64(strPath.c_str(), &fileStat) != 0)
        return false; // no status (a stream address, say): let the open decide
    return fileStat.st_size > MarkerSizeLimit;
}

// Reads to the end even once the marker is found, so the time taken does not
// depend on where the marker sits.
bool ReadAndScan(FILE* pFile)
{
    CMarkerScanner scanner;
    try
    {
        for (;;)
        {
            const size_t cbRead = fread(scanner.Block(), 1, cbBlock, pFile);
            if (cbRead == 0)
                break;
            scanner.Scan(cbRead);
            if (cbRead < cbBlock && (feof(pFile) || ferror(pFile)))
                break;
        }
    }
    catch (...)
    {
    }
    return scanner.Found();
}

} // namespace

bool CheckMarkedFile(LPCWSTR url)
{
    if (!url)
        return false;
    FileHolder file;
    try
    {
        std::string strPath;
        if (!ToThreadAnsi(url, strPath))
            return false;
        if (IsOverSizeLimit(strPath))
            return false;
        file.reset(fopen(strPath.c_str(), "rb"));
    }
    catch (...)
    {
        return false;
    }
    if (!file)
        return false;
    // Blocks are far larger than the stream's own buffer: read straight into ours.
    setvbuf(file.get(), nullptr, _IONBF, 0);
    return ReadAndScan(file.get());
}
