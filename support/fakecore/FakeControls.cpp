#include "FakeControls.h"

HRESULT STDMETHODCALLTYPE CFakeControls::get_currentPosition(double* pdCurrentPosition)
{
    return position.Answer(pdCurrentPosition);
}

HRESULT STDMETHODCALLTYPE CFakeControls::currentItem(IWMPMedia** ppIWMPMedia)
{
    return item.Answer(ppIWMPMedia);
}
