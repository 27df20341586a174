#include "FakeControls.h"

HRESULT STDMETHODCALLTYPE CFakeControls::get_currentPosition(double* pdCurrentPosition)
{
    ++cGetCurrentPosition;
    return FakeAnswerDouble(answerCurrentPosition, hrFailure, dCurrentPosition, pdCurrentPosition);
}

HRESULT STDMETHODCALLTYPE CFakeControls::currentItem(IWMPMedia** ppIWMPMedia)
{
    ++cCurrentItem;
    return FakeAnswerPointer(answerCurrentItem, hrFailure, pCurrentItem, ppIWMPMedia);
}
