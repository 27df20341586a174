#include "PluginHarness.h"

PluginLibrary& SharedLibrary()
{
    static PluginLibrary s_library;
    return s_library;
}

void PluginHarness::SetUp()
{
    ASSERT_NE(SharedLibrary().Module(), nullptr) << "LoadLibrary of the plug-in DLL failed";
    ASSERT_NE(m_window.Handle(), nullptr) << "no test window (is there an X display?)";
    *m_spPlugin.Out() = SharedLibrary().CreatePlugin();
    ASSERT_NE(m_spPlugin.Get(), nullptr) << "the class object did not create a plug-in";
    ASSERT_EQ(m_spPlugin->QueryInterface(__uuidof(IWMPEvents), m_spEvents.OutVoid()), S_OK);
    ASSERT_EQ(m_spPlugin->QueryInterface(IID_IUnknown, m_spIdentity.OutVoid()), S_OK);
    m_strMarked = m_dir.Write(L"marked.bin", std::string("head\n\0\0tail $dravlin rest\n", 26));
    m_strUnmarked = m_dir.Write(L"unmarked.bin", "head $dravli $Dravlin dravlin\n");
    m_media.sourceURL.value = m_strUnmarked;
    m_core.SetCurrentMedia(&m_media);
}

void PluginHarness::TearDown()
{
    if (m_spPlugin.Get()) {
        if (m_hwndPane)
            m_spPlugin->Destroy();
        m_spPlugin->SetCore(nullptr);
    }
    m_spIdentity.Reset();
    m_spEvents.Reset();
    m_spPlugin.Reset();
}

HWND PluginHarness::CreatePane()
{
    HWND hwndPane = nullptr;
    HRESULT hr = m_spPlugin->Create(m_window.Handle(), &hwndPane);
    EXPECT_EQ(hr, S_OK) << "Create: " << HrText(hr);
    EXPECT_NE(hwndPane, nullptr);
    m_hwndPane = hwndPane;
    return hwndPane;
}

int PluginHarness::FireUntilRefresh(CFakeCore& core)
{
    for (int i = 1; i <= 4; ++i) {
        int cBefore = core.cGetCurrentMedia;
        if (!core.eventPoint.FireCurrentItemChange())
            return 0;
        if (core.cGetCurrentMedia != cBefore)
            return i;
    }
    return 0;
}
