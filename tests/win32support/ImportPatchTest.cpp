// The import patcher on this program's own import of a kernel call.
#include <gtest/gtest.h>

#include "win32/ImportPatch.h"

namespace {

const DWORD c_dwFakeId = 0x5EED;

DWORD WINAPI FakeProcessId() { return c_dwFakeId; }

// The compiler takes an import's address as fixed within one function and may read the slot once
// for several calls: each call here reads it afresh.
__attribute__((noinline)) DWORD ProcessIdThroughImport() { return GetCurrentProcessId(); }

TEST(ImportPatch, RedirectsTheCallsAndPutsTheSlotBack)
{
    HMODULE hmodSelf = GetModuleHandleW(nullptr);
    void** ppSlot = FindImportSlot(hmodSelf, "GetCurrentProcessId");
    ASSERT_NE(nullptr, ppSlot) << "this program imports GetCurrentProcessId";
    void* pfnBefore = *ppSlot;
    const DWORD dwReal = ProcessIdThroughImport();
    ASSERT_NE(c_dwFakeId, dwReal);
    {
        CImportPatch patch(hmodSelf, "GetCurrentProcessId", reinterpret_cast<void*>(&FakeProcessId));
        ASSERT_TRUE(patch.Applied());
        EXPECT_EQ(pfnBefore, patch.Original());
        EXPECT_EQ(reinterpret_cast<void*>(&FakeProcessId), *ppSlot);
        EXPECT_EQ(c_dwFakeId, ProcessIdThroughImport()) << "the call did not go through the patched slot";
        auto pfnOriginal = reinterpret_cast<DWORD(WINAPI*)()>(patch.Original());
        EXPECT_EQ(dwReal, pfnOriginal());
        CImportPatch moved(std::move(patch));
        EXPECT_FALSE(patch.Applied());
        EXPECT_EQ(c_dwFakeId, ProcessIdThroughImport()) << "the moved-from patch put the slot back too early";
    }
    EXPECT_EQ(pfnBefore, *ppSlot) << "the slot was not put back";
    EXPECT_EQ(dwReal, ProcessIdThroughImport());
}

TEST(ImportPatch, AFunctionNotImportedChangesNothing)
{
    HMODULE hmodSelf = GetModuleHandleW(nullptr);
    EXPECT_EQ(nullptr, FindImportSlot(hmodSelf, "NoSuchFunctionAnywhere"));
    EXPECT_EQ(nullptr, FindImportSlot(nullptr, "GetCurrentProcessId"));
    CImportPatch patch(hmodSelf, "NoSuchFunctionAnywhere", reinterpret_cast<void*>(&FakeProcessId));
    EXPECT_FALSE(patch.Applied());
    EXPECT_EQ(nullptr, patch.Original());
}

} // namespace
