#pragma once
#include <windows.h>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "win32/Holder.h"
#include "win32/TempFolder.h"

// Fills one 1 MiB chunk; called with the chunk's index.
using ChunkFiller = std::function<void(std::vector<unsigned char>&, size_t)>;

// The bench's scratch folder; throws when none can be made.
CTempFolder BenchFolder();
// Writes cMiB chunks of 1 MiB into the folder; an empty strTail leaves the end as filled. Throws
// when the file cannot be written.
std::wstring CreateBenchFile(const CTempFolder& folder, const std::wstring& strName, size_t cMiB,
                             const ChunkFiller& fill, const std::string& strTail);

ChunkFiller FillRandom(uint64_t qwSeed);
ChunkFiller FillByte(unsigned char b);
ChunkFiller FillRepeated(const std::string& strUnit);
