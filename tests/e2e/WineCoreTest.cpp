// The plug-in given Wine's own player core: no IWMPEvents point there, so only Create's refresh
// decides about Reply, and the buttons still reach the current media.
#include "MouseInput.h"
#include "PaneFixture.h"

#include <olectl.h>

namespace {

class WineCore : public PaneFixture
{
protected:
    // The recreate flag chooses whether the host makes a new pane at each item change or keeps the
    // first one. Without events this decides whether Reply can follow the items.
    HostOptions WineOptions(std::vector<std::wstring> playlist, bool recreate) const
    {
        HostOptions options = Options(std::move(playlist));
        options.wineCore = true;
        options.recreatePaneOnChange = recreate;
        return options;
    }
};

TEST_F(WineCore, SetCoreReportsTheMissingEventPointAndTheRecreatedPaneFollowsEachItem)
{
    Player player;
    ASSERT_EQ(S_OK, player.Start(WineOptions({Marked(L"one.wmv"), Plain(L"two.wmv"), Marked(L"three.wmv")}, true)));
    ASSERT_EQ(1u, player.Plugins().size());
    EXPECT_EQ(CONNECT_E_NOCONNECTION, player.Plugins()[0]->slot->AttachResult())
        << "SetCore with Wine's core, which has no IWMPEvents connection point";

    std::string seen;
    for (int i = 0; i < 5; ++i) {
        // Start has already made the first item current, so only four steps are taken. The
        // playlist of three wraps round: items 1, 2, 3, 1, 2 give V, H, V, V, H.
        if (i > 0) {
            ASSERT_TRUE(player.Next());
        }
        PumpFor(20);
        seen += ReplyVisible(player.ReplyButton()) ? 'V' : 'H';
    }
    EXPECT_EQ("VHVVH", seen) << "items M U M M U, each judged by the pane's Create";
    // The player must let go of the plug-in first, or the DLL would still be in use when it is
    // asked to unload.
    player.Shutdown();
    EXPECT_TRUE(FreePluginDll()) << "Wine's core or the host kept the plug-in DLL in use";
}

TEST_F(WineCore, WithoutEventsAKeptPaneKeepsTheStateItsCreateGave)
{
    Player player;
    std::wstring marked = Marked(L"one.wmv");
    ASSERT_EQ(S_OK, player.Start(WineOptions({marked, Plain(L"two.wmv")}, false)));
    HWND reply = player.ReplyButton();
    EXPECT_FALSE(ReplyVisible(reply)) << "Create ran before any URL was given";
    ASSERT_TRUE(player.Next());
    // Back on the marked first item, where a plug-in that received events could show Reply;
    // staying hidden proves that none arrived.
    ASSERT_TRUE(player.Previous());
    EXPECT_FALSE(ReplyVisible(reply)) << "an item change reached the plug-in, which has no events";
    EXPECT_EQ(reply, player.ReplyButton()) << "the pane was re-created";

    PluginSlot& slot = *player.Plugins()[0]->slot;
    // Closes and reopens only the pane; the slot stays attached to the same core, so the new
    // Create can ask it for the current item.
    ASSERT_EQ(S_OK, slot.ClosePane());
    ASSERT_EQ(S_OK, slot.OpenPane(player.Plugins()[0]->area.Get()));
    EXPECT_TRUE(ReplyVisible(player.ReplyButton())) << "a new pane's Create did not judge the marked current item";
}

TEST_F(WineCore, ReplyAndPrintReachTheCurrentMediaOfWinesCore)
{
    // The space in the name makes the quoting matter: unquoted, the path would split into two
    // arguments.
    std::wstring file = Marked(L"wine talk.wmv");
    Player player;
    ASSERT_EQ(S_OK, player.Start(WineOptions({file}, true)));
    HWND reply = player.ReplyButton();
    ASSERT_TRUE(ReplyVisible(reply));
    ASSERT_TRUE(ClickWindow(reply));
    std::vector<StandinStart> starts = m_companion.WaitForStarts(1);
    ASSERT_EQ(1u, starts.size()) << "the click started no companion";
    EXPECT_EQ(Utf8(L"\"" + file + L"\""), Utf8(starts[0].Arguments()));
    EXPECT_EQ(SW_SHOWNORMAL, starts[0].show);

    player.Print(0);
    // Waits for two starts in total, so index 0 is still the companion from the click and index 1
    // is the frame printer.
    starts = m_companion.WaitForStarts(2);
    ASSERT_EQ(2u, starts.size()) << "the Print command started no frame printer";
    std::string arguments = Utf8(starts[1].Arguments());
    printf("Pictavo.exe arguments with Wine's core: [%s]\n", arguments.c_str());
    // Including the closing quote and the space after it shows that the first argument ends
    // exactly at the file name.
    std::string quoted = "\"" + Utf8(file) + "\" ";
    EXPECT_EQ(quoted, arguments.substr(0, quoted.size())) << "the file is not the first, quoted argument";
    EXPECT_EQ(SW_HIDE, starts[1].show);
}

} // namespace
