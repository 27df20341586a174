#include "PluginSlot.h"

LONG PluginSlot::ReadSize(const wchar_t* name, LONG fallback)
{
    CVariant value;
    if (FAILED(m_ui->GetProperty(name, value.Out()))) return fallback;
    CVariant converted;
    if (FAILED(VariantChangeType(converted.Out(), const_cast<VARIANT*>(&value.Get()), 0, VT_I4))) return fallback;
    return converted.Get().lVal > 0 ? converted.Get().lVal : fallback;
}

HRESULT PluginSlot::Load()
{
    if (m_ui) return S_OK;
    HRESULT hr = CoCreateInstance(m_entry.clsid, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IWMPPluginUI), m_ui.OutVoid());
    if (FAILED(hr)) return hr;
    if (!m_ui) return E_NOINTERFACE;
    m_width = ReadSize(L"DefaultWidth", 100);
    m_height = ReadSize(L"DefaultHeight", 100);
    return S_OK;
}

HRESULT PluginSlot::Attach(IWMPCore* core)
{
    if (!m_ui) return E_UNEXPECTED;
    m_attachResult = m_ui->SetCore(core);
    m_attached = core != nullptr;
    return m_attachResult;
}

HRESULT PluginSlot::OpenPane(HWND parent)
{
    if (!m_ui) return E_UNEXPECTED;
    if (m_pane) return S_OK;
    HWND pane = nullptr;
    HRESULT hr = m_ui->Create(parent, &pane);
    if (FAILED(hr)) return hr;
    m_pane = pane;
    return hr;
}

HRESULT PluginSlot::ClosePane()
{
    if (!m_ui || !m_pane) return S_FALSE;
    m_pane = nullptr;
    return m_ui->Destroy();
}

void PluginSlot::Unload()
{
    if (!m_ui) return;
    ClosePane();
    if (m_attached) m_ui->SetCore(nullptr);
    m_attached = false;
    IWMPPluginUI* ui = m_ui.Get();
    ui->AddRef();
    m_ui.Reset();
    m_lastRelease = ui->Release();
}
