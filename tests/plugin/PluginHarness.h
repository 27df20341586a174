#pragma once
// A plug-in object of the real DLL with a fake player core and, on request, its pane in a test window.
#include <gtest/gtest.h>
#include "FakeCore.h"
#include "PluginLibrary.h"
#include "pluginlibrary/PaneCommands.h"

PluginLibrary& SharedLibrary();

class PluginHarness : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    IWMPPluginUI* Plugin() const { return m_spPlugin.Get(); }
    IWMPEvents* Events() const { return m_spEvents.Get(); }
    IUnknown* Identity() const { return m_spIdentity.Get(); }

    HRESULT Attach(CFakeCore& core) { return m_spPlugin->SetCore(&core); }
    // Creates the pane in the test window; fails the test when Create does not succeed.
    HWND CreatePane();
    HWND Pane() const { return m_hwndPane; }
    HWND Reply() const { return ::GetDlgItem(m_hwndPane, kReplyId); }
    HWND Print() const { return ::GetDlgItem(m_hwndPane, kPrintId); }

    // Fires CurrentItemChange at the sink until the plug-in asks the core for its media,
    // which happens on the process's 1st, 5th, 9th... event. Afterwards the next three are skipped.
    // Returns the number of events it took (1 to 4), or 0 if no refresh came.
    int FireUntilRefresh(CFakeCore& core);

    CComApartment m_apartment;  // first: left after everything else has gone
    TestWindow m_window{false}; // hidden: visibility is read from the buttons' styles
    CFakeCore m_core;
    CFakeMedia m_media;
    CTempFolder m_dir = CTempFolder::Create(L"dravlin");
    std::wstring m_strMarked;
    std::wstring m_strUnmarked;

private:
    CComRef<IWMPPluginUI> m_spPlugin;
    CComRef<IWMPEvents> m_spEvents;
    CComRef<IUnknown> m_spIdentity;
    HWND m_hwndPane = nullptr;
};

inline bool IsShown(HWND hwnd)
{
    return (::GetWindowLongW(hwnd, GWL_STYLE) & WS_VISIBLE) != 0;
}
