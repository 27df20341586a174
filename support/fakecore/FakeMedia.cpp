#include "FakeMedia.h"

HRESULT STDMETHODCALLTYPE CFakeMedia::get_sourceURL(BSTR* pbstrSourceURL)
{
    return sourceURL.Answer(pbstrSourceURL);
}

HRESULT STDMETHODCALLTYPE CFakeMedia::get_duration(double* pDuration)
{
    return duration.Answer(pDuration);
}
