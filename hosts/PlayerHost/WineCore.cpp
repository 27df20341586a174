#include "PlayerCore.h"

#include "win32/Com.h"

namespace {

class WineCore : public PlayerCore
{
public:
    HRESULT Init()
    {
        HRESULT hr = CoCreateInstance(CLSID_WindowsMediaPlayer, nullptr, CLSCTX_INPROC_SERVER, IID_IWMPCore,
                                      m_core.OutVoid());
        if (FAILED(hr)) return hr;
        return m_core ? S_OK : E_NOINTERFACE;
    }

    const char* Name() const override { return "Wine's player core"; }
    IWMPCore* Core() override { return m_core.Get(); }
    bool FiresEvents() const override { return false; }

    HRESULT MakeCurrent(const std::wstring& path, double) override
    {
        CBstr url = AllocBstr(path.c_str());
        HRESULT hr = m_core->put_URL(url.Get());
        if (SUCCEEDED(hr)) ++m_changes;
        return hr;
    }

    void SetPosition(double seconds) override
    {
        CComRef<IWMPControls> controls;
        if (FAILED(m_core->get_controls(controls.Out())) || !controls) return;
        controls->put_currentPosition(seconds);
    }

    int ItemChanges() const override { return m_changes; }
    long HeldReferences() const override { return -1; }

private:
    CComRef<IWMPCore> m_core;
    int m_changes = 0;
};

} // namespace

HRESULT CreateWineCore(std::unique_ptr<PlayerCore>& core)
{
    auto wine = std::make_unique<WineCore>();
    HRESULT hr = wine->Init();
    if (FAILED(hr)) return hr;
    core = std::move(wine);
    return S_OK;
}
