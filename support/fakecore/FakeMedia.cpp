#include "FakeMedia.h"

HRESULT STDMETHODCALLTYPE CFakeMedia::get_sourceURL(BSTR* pbstrSourceURL)
{
    ++cGetSourceURL;
    if (!pbstrSourceURL)
        return E_POINTER;
    if (answerSourceURL == FakeAnswer::Failure)
        return hrFailure;
    *pbstrSourceURL = nullptr;
    if (answerSourceURL == FakeAnswer::Empty)
        return S_OK;
    *pbstrSourceURL = SysAllocStringLen(strSourceURL.data(), static_cast<UINT>(strSourceURL.size()));
    return *pbstrSourceURL ? S_OK : E_OUTOFMEMORY;
}

HRESULT STDMETHODCALLTYPE CFakeMedia::get_duration(double* pDuration)
{
    ++cGetDuration;
    return FakeAnswerDouble(answerDuration, hrFailure, dDuration, pDuration);
}
