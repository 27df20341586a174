#include "FakeMedia.h"

HRESULT STDMETHODCALLTYPE CFakeMedia::get_sourceURL(BSTR* pbstrSourceURL)
{
    ++cGetSourceURL;
    return FakeAnswerString(answerSourceURL, hrFailure, strSourceURL.data(), static_cast<UINT>(strSourceURL.size()),
                            pbstrSourceURL);
}

HRESULT STDMETHODCALLTYPE CFakeMedia::get_duration(double* pDuration)
{
    ++cGetDuration;
    return FakeAnswerDouble(answerDuration, hrFailure, dDuration, pDuration);
}
