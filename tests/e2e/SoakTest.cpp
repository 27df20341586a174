// Many plug-in lives and many item changes: every window, GDI object and core reference that the
// plug-in takes is checked to be given back. GetGuiResources figures are printed only: under Wine
// they stay 0 whatever the process holds.
#include "ImportHooks.h"
#include "PaneFixture.h"
#include "PluginCatalog.h"

#include <cstdio>

namespace {

// One snapshot of the process's resource counts. They are printed for the reader and never
// asserted; the checks rest on GdiWatch, IsWindow and HeldReferences.
struct Figures
{
    DWORD gdi, user, handles;
};

Figures Now()
{
    // The handle count starts at 0 and keeps that value if GetProcessHandleCount fails.
    Figures f{GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS), 0};
    GetProcessHandleCount(GetCurrentProcess(), &f.handles);
    return f;
}

void PrintFigures(const char* what, const Figures& before, const Figures& after)
{
    printf("%s: GDI objects %lu -> %lu, USER objects %lu -> %lu, handles %lu -> %lu (Wine answers 0 here)\n", what,
           before.gdi, after.gdi, before.user, after.user, before.handles, after.handles);
}

// GetObjectType answers 0 for a handle that no longer names a GDI object, which is how a destroyed
// bitmap or brush is told from a leaked one.
size_t CountAlive(const std::vector<HGDIOBJ>& objects)
{
    size_t alive = 0;
    for (HGDIOBJ h : objects)
        if (GetObjectType(h) != 0) ++alive;
    return alive;
}

// Supplies what both tests need: the plug-in's list entry, a visible window to hold its pane, a
// player core of the test's own, and one marked and one plain media file.
class Soak : public PaneFixture
{
protected:
    void SetUp() override
    {
        PaneFixture::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be asked
        // about here before going on.
        if (HasFatalFailure()) return;
        // Copies the matching entry, since the returned list is gone once the loop ends.
        for (auto& entry : FindUIPlugins())
            if (_wcsicmp(entry.clsidText.c_str(), kPluginClsid) == 0) m_entry = entry;
        ASSERT_FALSE(m_entry.clsidText.empty()) << "the plug-in is not listed under UIPlugins";
        m_parent.Reset(CreateWindowExW(WS_EX_TOPMOST, L"STATIC", L"soak", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300,
                                       200, nullptr, nullptr, nullptr, nullptr));
        ASSERT_NE(nullptr, m_parent.Get());
        m_core = CreateOwnCore();
        m_marked = Marked(L"marked.wmv");
        m_plain = Plain(L"plain.wmv");
    }

    // Runs after a failed ASSERT too, so the import hooks do not stay behind for the next test.
    void TearDown() override { m_watch.Uninstall(); }

    PluginEntry m_entry;
    COwnedWindow m_parent;
    std::unique_ptr<PlayerCore> m_core;
    GdiWatch m_watch;
    std::wstring m_marked, m_plain;
};

TEST_F(Soak, TwoHundredPluginLivesGiveBackEveryWindowGdiObjectAndReference)
{
    ASSERT_EQ(S_OK, m_core->MakeCurrent(m_marked, 120));
    // Read once the marked item is current, so that the references belonging to that item count as
    // the baseline and not as a leak.
    const long heldBefore = m_core->HeldReferences();
    const Figures before = Now();
    const int kCycles = 200;
    int notShown = 0, windowsLeft = 0, objectsLeft = 0, objectsMade = 0, referencesLeft = 0, notReleased = 0;
    std::string first;
    // The counters gather every failure, while this keeps the text of the first one only, which
    // usually points at the cause.
    auto fail = [&](int cycle, const char* what) {
        if (first.empty()) first = "cycle " + std::to_string(cycle) + ": " + what;
    };
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        PluginSlot slot(m_entry);
        ASSERT_EQ(S_OK, slot.Load()) << "cycle " << cycle;
        // The DLL has to be loaded before its imports can be hooked, and the hooks must be in
        // place before OpenPane makes the bitmaps. Once is enough, as the test does not free the
        // DLL between cycles.
        if (cycle == 0) {
            ASSERT_TRUE(m_watch.Install(GetModuleHandleW(kPluginDllName))) << "no GDI imports found";
        }
        ASSERT_EQ(S_OK, slot.Attach(m_core->Core())) << "cycle " << cycle;
        ASSERT_EQ(S_OK, slot.OpenPane(m_parent.Get())) << "cycle " << cycle;
        // The three handles are fetched while the pane exists; after Unload GetDlgItem could no
        // longer find the buttons, and IsWindow needs the old values.
        HWND pane = slot.Pane();
        HWND reply = GetDlgItem(pane, kReplyId);
        HWND print = GetDlgItem(pane, kPrintId);
        // Has the windows painted before teardown, so objects made while painting are counted as
        // well.
        UpdateWindow(m_parent.Get());
        PumpFor(0);
        if (!ReplyVisible(reply)) ++notShown, fail(cycle, "Reply not shown by Create for the marked item");
        slot.Unload();
        if (slot.LastReleaseCount() != 0) ++notReleased, fail(cycle, "the object outlived its last Release");
        if (IsWindow(pane) || IsWindow(reply) || IsWindow(print)) ++windowsLeft, fail(cycle, "a window outlived Destroy");
        std::vector<HGDIOBJ> made = m_watch.Take();
        objectsMade += static_cast<int>(made.size());
        if (made.size() < 2) fail(cycle, "fewer than the two Reply bitmaps were made");
        if (size_t alive = CountAlive(made)) objectsLeft += static_cast<int>(alive), fail(cycle, "a GDI object outlived Destroy");
        // Counts cycles, not references: one reference lost in cycle 3 makes that cycle and all
        // later ones differ, giving 197.
        if (m_core->HeldReferences() != heldBefore) ++referencesLeft, fail(cycle, "a core reference was kept");
    }
    const Figures after = Now();
    PrintFigures("200 plug-in lives", before, after);
    printf(
        "200 plug-in lives: %d GDI objects made by the plug-in and checked destroyed, %d still alive; "
        "windows left %d; core references left in %d cycles\n",
        objectsMade, objectsLeft, windowsLeft, referencesLeft);
    EXPECT_EQ(0, notShown);
    EXPECT_EQ(0, notReleased);
    EXPECT_EQ(0, windowsLeft);
    EXPECT_EQ(0, objectsLeft);
    EXPECT_EQ(0, referencesLeft);
    // At least 400 objects, two Reply bitmaps for each life. Without this lower bound, hooks that
    // saw nothing would let the leak check pass.
    EXPECT_GE(objectsMade, 2 * kCycles);
    EXPECT_TRUE(first.empty()) << first;
    EXPECT_EQ(heldBefore, m_core->HeldReferences());
}

TEST_F(Soak, AThousandItemChangesKeepJudgingEveryFourthAndLeakNothing)
{
    const long heldBefore = m_core->HeldReferences();
    const Figures before = Now();
    PluginSlot slot(m_entry);
    ASSERT_EQ(S_OK, slot.Load());
    ASSERT_TRUE(m_watch.Install(GetModuleHandleW(kPluginDllName)));
    ASSERT_EQ(S_OK, slot.Attach(m_core->Core()));
    ASSERT_EQ(S_OK, slot.OpenPane(m_parent.Get()));
    HWND pane = slot.Pane();
    HWND reply = GetDlgItem(pane, kReplyId);
    // Empties the record after Create, which separates the pane's long-lived objects from those
    // made by later painting.
    std::vector<HGDIOBJ> paneObjects = m_watch.Take();

    const int kChanges = 1000;
    int wrong = 0, paintObjectsLeft = 0, paintObjects = 0;
    std::string first;
    // Changes 1 to 4 expect Reply shown: 1 brings a marked file, 2 to 4 a plain one. Changes 5 to
    // 8 expect it hidden: 5 is plain, 6 to 8 are marked. A plug-in that judged every change would
    // be caught at change 2.
    for (int k = 1; k <= kChanges; ++k) {
        // Counted changes (1, 5, 9, ...) alternate marked and unmarked; the skipped ones carry the opposite.
        bool countedMarked = ((k - 1) / 4) % 2 == 0;
        bool counted = (k - 1) % 4 == 0;
        bool marked = counted ? countedMarked : !countedMarked;
        ASSERT_EQ(S_OK, m_core->MakeCurrent(marked ? m_marked : m_plain, 120));
        if (ReplyVisible(reply) != countedMarked) {
            ++wrong;
            if (first.empty()) first = "change " + std::to_string(k) + ": Reply " + (countedMarked ? "hidden" : "shown");
        }
        // Twenty forced repaints over the run. RDW_UPDATENOW paints before the call returns and
        // RDW_ALLCHILDREN reaches the pane and its buttons, so whatever painting made must be gone
        // when the handles are checked.
        if (k % 50 == 0) {
            RedrawWindow(m_parent.Get(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
            PumpFor(0);
            std::vector<HGDIOBJ> painted = m_watch.Take();
            paintObjects += static_cast<int>(painted.size());
            paintObjectsLeft += static_cast<int>(CountAlive(painted));
        }
    }
    EXPECT_TRUE(IsWindow(reply)) << "the pane lost its Reply button";
    // Guards against a false pass: a plug-in that had dropped the core would also show no leaked
    // references at the end.
    EXPECT_GT(m_core->HeldReferences(), heldBefore) << "the plug-in is not attached to the core any more";
    slot.Unload();
    const Figures after = Now();
    PrintFigures("1000 item changes", before, after);
    printf(
        "1000 item changes: %d wrong Reply states, %d objects made while painting (%d alive), "
        "%u pane objects (%u alive after Destroy), core references %ld -> %ld\n",
        wrong, paintObjects, paintObjectsLeft, static_cast<unsigned>(paneObjects.size()),
        static_cast<unsigned>(CountAlive(paneObjects)), heldBefore, m_core->HeldReferences());
    EXPECT_EQ(0, wrong) << first;
    EXPECT_EQ(0, paintObjectsLeft) << "painting leaked GDI objects";
    EXPECT_GE(paneObjects.size(), 2u) << "the Reply bitmaps were not seen being loaded";
    EXPECT_EQ(0u, CountAlive(paneObjects)) << "GDI objects of the pane outlived Destroy";
    EXPECT_FALSE(IsWindow(pane));
    EXPECT_EQ(0u, slot.LastReleaseCount());
    EXPECT_EQ(heldBefore, m_core->HeldReferences()) << "core references not given back";
}

} // namespace
