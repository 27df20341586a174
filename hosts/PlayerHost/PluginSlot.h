#pragma once
// One loaded UI plug-in, driven through the calls the player makes, in the player's order.
#include "PluginCatalog.h"
#include "wmp/PluginUI.h"

#include "win32/Com.h"

class PluginSlot
{
public:
    explicit PluginSlot(PluginEntry entry) : m_entry(std::move(entry)) {}
    PluginSlot(const PluginSlot&) = delete;
    PluginSlot& operator=(const PluginSlot&) = delete;
    ~PluginSlot() { Unload(); }

    // CoCreateInstance through the registered class, then the default size.
    HRESULT Load();
    // SetCore; a failed attachment (no events) is reported, the plug-in stays usable.
    HRESULT Attach(IWMPCore* core);
    HRESULT OpenPane(HWND parent);
    HRESULT ClosePane();
    // ClosePane, SetCore(null), Release: the player's shutdown.
    void Unload();

    const PluginEntry& Entry() const { return m_entry; }
    IWMPPluginUI* Ui() const { return m_ui.Get(); }
    HWND Pane() const { return m_pane; }
    LONG DefaultWidth() const { return m_width; }
    LONG DefaultHeight() const { return m_height; }
    HRESULT AttachResult() const { return m_attachResult; }
    ULONG LastReleaseCount() const { return m_lastRelease; }

private:
    LONG ReadSize(const wchar_t* name, LONG fallback);

    PluginEntry m_entry;
    CComRef<IWMPPluginUI> m_ui;
    HWND m_pane = nullptr; // owned by the plug-in; Destroy removes it
    bool m_attached = false;
    LONG m_width = 0;
    LONG m_height = 0;
    HRESULT m_attachResult = S_OK;
    ULONG m_lastRelease = 0;
};
