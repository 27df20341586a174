#include "MarkerCheck.h"
#include "MarkerReadSettings.h"

#include <io.h>
#include <stdint.h>
#include <sys/stat.h>
#include <cstdio>
#include <cstring>

#include "kit/Convert.h"
#include "win32/Holder.h"

namespace {

constexpr size_t cbCarry = cchMarker - 1;
constexpr size_t cbPage = 4096;
constexpr unsigned long long MarkerSizeLimit = 314572800ULL;

// Measured under Wine: a fresh block costs a page fault per page on every
// check, a small one a system call per read. Up to a few tens of MiB the
// fewer faults win, above it the fewer calls.
constexpr size_t cbStackArea = 64 * 1024; // the most the player's UI thread is asked to spare
constexpr size_t cbStackBlock = 56 * 1024;
constexpr size_t cbLargeBlock = 256 * 1024;
constexpr unsigned long long cbLargeFile = 32ULL * 1024 * 1024;

// The read block, at a fixed place in its page whatever the caller's stack
// looks like (a read into a block 1 to 31 bytes past a page boundary is several
// times slower), with room for the carried bytes in front. A small block lies
// in the caller's stack area; a large one comes from VirtualAlloc, freed with
// the holder.
class CReadBlock
{
public:
    CReadBlock(unsigned char (&rgbStackArea)[cbStackArea], size_t cbBlock, size_t ibOffset)
    {
        if (cbBlock <= cbStackBlock) {
            const uintptr_t uFirst = reinterpret_cast<uintptr_t>(rgbStackArea) + cbCarry;
            m_pbBlock = reinterpret_cast<unsigned char*>((uFirst + cbPage - 1) & ~static_cast<uintptr_t>(cbPage - 1)) + ibOffset; // NOLINT(performance-no-int-to-ptr): the block is aligned to a page by its address
            return;
        }
        const size_t cbAllocated = cbPage + ibOffset + cbBlock;
        m_allocated.Reset(VirtualAlloc(nullptr, cbAllocated, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
        if (!m_allocated)
            return;
        auto* pbAllocated = static_cast<unsigned char*>(m_allocated.Get());
        // Measured under Wine: a fresh page costs about twice as much when the
        // kernel's copy of the first read faults it in as when a store does.
        for (size_t ib = 0; ib < cbAllocated; ib += cbPage)
            static_cast<volatile unsigned char*>(pbAllocated)[ib] = 0;
        m_pbBlock = pbAllocated + cbPage + ibOffset;
    }
    CReadBlock(const CReadBlock&) = delete;
    CReadBlock& operator=(const CReadBlock&) = delete;

    unsigned char* Get() const { return m_pbBlock; }

private:
    CVirtualMemory m_allocated;
    unsigned char* m_pbBlock = nullptr;
};

// False when there is no status (a stream address, say): the open decides then.
bool QueryFileSize(LPCSTR pszPath, unsigned long long* pcbFile)
{
    struct _stat64 fileStat;
    if (_stat64(pszPath, &fileStat) != 0)
        return false;
    *pcbFile = static_cast<unsigned long long>(fileStat.st_size);
    return true;
}

// The system's handle behind the stream; the reads bypass the stream so that
// no byte is copied twice.
HANDLE OsHandle(FILE* pFile)
{
    const intptr_t hOs = _get_osfhandle(_fileno(pFile));
    return hOs == -1 ? INVALID_HANDLE_VALUE : reinterpret_cast<HANDLE>(hOs); // NOLINT(performance-no-int-to-ptr): the C runtime gives the system handle as an integer
}

// A pipe or a device may never end: only a file on a disk is read.
bool IsDiskFile(HANDLE hFile)
{
    return hFile != INVALID_HANDLE_VALUE && GetFileType(hFile) == FILE_TYPE_DISK;
}

// Reads to the end even once the marker is found, so the time taken does not
// depend on where the marker sits. At most one byte past the size limit is
// read, whatever the status query said: a file that has grown past it is refused.
bool ReadAndScan(HANDLE hFile, const MarkerReadSettings& settings, unsigned char* pbBlock)
{
    bool fFound = false;
    size_t cbCarried = 0;
    unsigned long long cbLeft = MarkerSizeLimit + 1;
    while (cbLeft) {
        const size_t cbAsk = cbLeft < settings.cbBlock ? static_cast<size_t>(cbLeft) : settings.cbBlock;
        DWORD cbRead = 0;
        if (!ReadFile(hFile, pbBlock, static_cast<DWORD>(cbAsk), &cbRead, nullptr) || cbRead == 0)
            break;
        cbLeft -= cbRead;
        if (!fFound) {
            // The last seven bytes of the previous read stand in front of this one, so a
            // marker across two reads is seen whole and no start position is tried twice.
            const unsigned char* pb = pbBlock - cbCarried;
            const size_t cb = cbCarried + cbRead;
            fFound = ContainsMarker(pb, cb, settings.filter);
            const size_t cbKeep = cb < cbCarry ? cb : cbCarry;
            memmove(pbBlock - cbKeep, pb + cb - cbKeep, cbKeep);
            cbCarried = cbKeep;
        }
    }
    return fFound && cbLeft != 0;
}

} // namespace

MarkerReadSettings DefaultMarkerReadSettings()
{
    return {ProcessMarkerFilter(), 0, 0};
}

size_t DefaultMarkerBlock(unsigned long long cbFile)
{
    return cbFile > cbLargeFile ? cbLargeBlock : cbStackBlock;
}

bool CheckMarkedFile(LPCWSTR url)
{
    return CheckMarkedFileWith(url, DefaultMarkerReadSettings());
}

bool CheckMarkedFileWith(LPCWSTR url, const MarkerReadSettings& settings)
{
    if (!url || settings.ibBlockOffset >= cbPage - cchMarker || !IsMarkerFilterAvailable(settings.filter))
        return false;
    // Exact or nothing: a character the code page lacks must not turn into a look-alike that
    // names another file.
    CW2AExact pszPath(url);
    if (!pszPath)
        return false;
    // The runtime hands the narrow name to the system's file calls, which read it in the system
    // code page (or the OEM one, once a host has asked for that), not in the thread's: bytes that
    // read back there as other text name another file.
    if (!ReadsBackAs(pszPath, url, AreFileApisANSI() ? CP_ACP : CP_OEMCP))
        return false;
    unsigned long long cbFile = 0;
    if (QueryFileSize(pszPath, &cbFile) && cbFile > MarkerSizeLimit)
        return false;
    CStdioFile file(fopen(pszPath, "rb"));
    if (!file)
        return false;
    const HANDLE hFile = OsHandle(file.Get());
    if (!IsDiskFile(hFile))
        return false;
    MarkerReadSettings settingsUsed = settings;
    if (settingsUsed.cbBlock == 0)
        settingsUsed.cbBlock = DefaultMarkerBlock(cbFile);
    unsigned char rgbStackArea[cbStackArea];
    CReadBlock block(rgbStackArea, settingsUsed.cbBlock, settingsUsed.ibBlockOffset);
    if (!block.Get())
        return false;
    return ReadAndScan(hFile, settingsUsed, block.Get());
}
