#include "plugin/DravlinPlugin.h"
#include "kit/ComBSTR.h"

namespace {
// Shared by every instance in the process and never reset while the DLL stays loaded.
LONG g_nItemChangeCount = 0;
}

void STDMETHODCALLTYPE CDravlinPlugin::CurrentItemChange(IDispatch*)
{
    ++g_nItemChangeCount;
    if (g_nItemChangeCount == 1) {
        if (!m_spCore) {
            ::ShowWindow(m_hwndReply, SW_HIDE);
            ::ShowWindow(m_hwndPrint, SW_HIDE);
            return;
        }
        RefreshReplyVisibility();
        return;
    }
    if (g_nItemChangeCount == 4)
        g_nItemChangeCount = 0;
}

void CDravlinPlugin::RefreshReplyVisibility()
{
    FollowPaneDpi();
    if (!m_spCore)
        return;
    CComPtr<IWMPMedia> spMedia;
    if (FAILED(m_spCore->get_currentMedia(spMedia.ReleaseAndGetAddressOf())) || !spMedia)
        return;
    CComBSTR bstrUrl;
    bool bHaveUrl = SUCCEEDED(spMedia->get_sourceURL(bstrUrl.ReleaseAndGetAddressOf())) && bstrUrl;

    ::ShowWindow(m_hwndReply, SW_HIDE);
    ::ShowWindow(m_hwndPrint, SW_HIDE);
    if (bHaveUrl && IsMarkedFile(bstrUrl))
        ::ShowWindow(m_hwndReply, SW_SHOW);
}
