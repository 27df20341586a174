// The holder template itself, on a traits type that counts what it frees.
#include <gtest/gtest.h>

#include <vector>

#include "win32/Holder.h"

namespace {

std::vector<int> g_freed;

struct CountingTraits
{
    using Type = int;
    static Type Empty() { return 0; }
    static bool IsEmpty(Type n) { return n == 0; }
    static void Free(Type n) { g_freed.push_back(n); }
};
using CCounted = CHolder<CountingTraits>;

class HolderTest : public ::testing::Test
{
protected:
    void SetUp() override { g_freed.clear(); }
    void TearDown() override { g_freed.clear(); }
};

TEST_F(HolderTest, FreesWhatItHoldsOnceAtScopeEnd)
{
    {
        CCounted held(7);
        EXPECT_TRUE(held);
        EXPECT_EQ(7, held.Get());
        EXPECT_TRUE(g_freed.empty()) << "freed while still held";
    }
    EXPECT_EQ(std::vector<int>({7}), g_freed);
}

TEST_F(HolderTest, EmptyHolderFreesNothing)
{
    {
        CCounted empty;
        EXPECT_FALSE(empty);
        empty.Reset();
    }
    EXPECT_TRUE(g_freed.empty());
}

TEST_F(HolderTest, ResetFreesTheOldValueAndKeepsTheNew)
{
    {
        CCounted held(1);
        held.Reset(2);
        EXPECT_EQ(std::vector<int>({1}), g_freed);
        EXPECT_EQ(2, held.Get());
    }
    EXPECT_EQ(std::vector<int>({1, 2}), g_freed);
}

TEST_F(HolderTest, OutFreesWhatItHeldAndTakesTheWrittenValue)
{
    {
        CCounted held(3);
        int* pn = held.Out();
        EXPECT_EQ(std::vector<int>({3}), g_freed) << "Out() must free before it hands out the slot";
        EXPECT_EQ(0, *pn);
        *pn = 4;
        EXPECT_EQ(4, held.Get());
    }
    EXPECT_EQ(std::vector<int>({3, 4}), g_freed);
}

TEST_F(HolderTest, DetachHandsOverWithoutFreeing)
{
    int n = 0;
    {
        CCounted held(5);
        n = held.Detach();
        EXPECT_FALSE(held);
    }
    EXPECT_EQ(5, n);
    EXPECT_TRUE(g_freed.empty());
}

TEST_F(HolderTest, MoveLeavesTheSourceEmptyAndFreesOnce)
{
    {
        CCounted first(6);
        CCounted second(std::move(first));
        EXPECT_FALSE(first);
        EXPECT_EQ(6, second.Get());
        CCounted third(8);
        third = std::move(second);
        EXPECT_FALSE(second);
        EXPECT_EQ(std::vector<int>({8}), g_freed) << "the value moved over must free the one it replaces";
        CCounted& same = third; // through a reference: the compiler warns of a plain self-move
        third = std::move(same);
        EXPECT_EQ(6, third.Get()) << "moving onto itself must keep the value";
    }
    EXPECT_EQ(std::vector<int>({8, 6}), g_freed);
}

} // namespace
