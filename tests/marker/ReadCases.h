#pragma once
// The ways the marker tests make the check read: every filter, with blocks
// of several sizes at several places in their page.
#include <ostream>
#include <string>
#include <vector>

#include "plugin/MarkerReadSettings.h"

constexpr size_t cbSmallFileBlock = 56 * 1024; // the block the check picks for files up to 32 MiB

struct ReadCase
{
    MarkerFilter filter;
    size_t cbBlock; // 0: the check's own choice
    size_t ibBlockOffset;

    MarkerReadSettings Settings() const { return {filter, cbBlock, ibBlockOffset}; }
    size_t EffectiveBlock() const { return cbBlock ? cbBlock : cbSmallFileBlock; }
};

inline std::vector<ReadCase> ReadCases()
{
    const struct
    {
        size_t cbBlock;
        size_t ibBlockOffset;
    } rgBlocks[] = {
        {0, 0},                   // as the plug-in reads
        {1000, 1},                // many boundaries, no multiple of any vector
        {4099, 33},               // just over a page
        {cbSmallFileBlock, 4087}, // the largest block in the stack area, at its last place
        {256 * 1024, 63},         // from VirtualAlloc
    };
    std::vector<ReadCase> rgCases;
    for (MarkerFilter filter : {MarkerFilter::Bytes, MarkerFilter::Sse2, MarkerFilter::Avx2}) {
        for (const auto& block : rgBlocks)
            rgCases.push_back({filter, block.cbBlock, block.ibBlockOffset});
    }
    return rgCases;
}

inline std::ostream& operator<<(std::ostream& os, MarkerFilter filter)
{
    return os << MarkerFilterName(filter);
}

inline std::string ReadCaseName(const ReadCase& readCase)
{
    return std::string(MarkerFilterName(readCase.filter)) + "_block" + std::to_string(readCase.cbBlock) + "_at" + std::to_string(readCase.ibBlockOffset);
}

inline std::ostream& operator<<(std::ostream& os, const ReadCase& readCase)
{
    return os << ReadCaseName(readCase);
}

// Skips a case whose filter this processor lacks.
// clang-format off
#define SKIP_UNLESS_FILTER_AVAILABLE(readCase)                                                               \
    if (!IsMarkerFilterAvailable((readCase).filter))                                                         \
    GTEST_SKIP() << "the processor has no " << MarkerFilterName((readCase).filter)
// clang-format on
