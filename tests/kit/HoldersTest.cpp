// The kit's holders as out parameters: what they held before the callee writes is let go of,
// so a holder can be filled again and again without leaking.
#include <gtest/gtest.h>
#include <windows.h>
#include <oleauto.h>
#include "kit/ComBSTR.h"
#include "kit/ComPtr.h"

namespace {

// 32 MiB of text per string: 160 of them leaked exceed what a 32-bit process can address.
const UINT c_cchLarge = 16u * 1024 * 1024;
const int c_cFills = 160;

// A callee as the player's getters are: it writes a new string and never reads the old one.
HRESULT GiveLargeString(BSTR* pbstr, OLECHAR chFill)
{
    BSTR bstr = ::SysAllocStringLen(nullptr, c_cchLarge);
    if (!bstr)
        return E_OUTOFMEMORY;
    bstr[0] = chFill;
    bstr[c_cchLarge - 1] = chFill;
    *pbstr = bstr;
    return S_OK;
}

TEST(ComBSTROutParameter, TheCalleeSeesAnEmptyHolder)
{
    CComBSTR bstr(L"held before");
    ASSERT_TRUE(bstr);
    BSTR* pbstr = &bstr;
    EXPECT_EQ(nullptr, *pbstr) << "the holder still held its string when handed out";
    EXPECT_EQ(0u, bstr.Length());
    EXPECT_TRUE(!bstr);
}

TEST(ComBSTROutParameter, FilledAgainAndAgainItKeepsOnlyTheLastString)
{
    CComBSTR bstr;
    for (int i = 0; i < c_cFills; ++i) {
        OLECHAR chFill = static_cast<OLECHAR>(L'A' + i % 26);
        ASSERT_EQ(S_OK, GiveLargeString(&bstr, chFill))
            << "no room for string " << i + 1 << " of " << c_cFills
            << ": the strings given before it were not freed";
        ASSERT_EQ(c_cchLarge, bstr.Length());
        ASSERT_EQ(chFill, bstr.m_str[0]);
        ASSERT_EQ(chFill, bstr.m_str[c_cchLarge - 1]);
    }
}

// Counts its references; nothing else.
class CCountedUnknown : public IUnknown
{
public:
    ULONG m_cRef = 0;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (riid != IID_IUnknown)
            return E_NOINTERFACE;
        *ppv = static_cast<IUnknown*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_cRef; }
    ULONG STDMETHODCALLTYPE Release() override { return --m_cRef; }
};

TEST(ComPtrOutParameter, ReleasesWhatItHeldBeforeTheCalleeWrites)
{
    CCountedUnknown first;
    CCountedUnknown second;
    {
        CComPtr<IUnknown> spUnknown(&first);
        ASSERT_EQ(1u, first.m_cRef);
        IUnknown** ppUnknown = &spUnknown;
        EXPECT_EQ(nullptr, *ppUnknown) << "the holder still held its reference when handed out";
        EXPECT_EQ(0u, first.m_cRef) << "the reference held before was not released";
        ASSERT_EQ(S_OK, second.QueryInterface(IID_IUnknown, reinterpret_cast<void**>(ppUnknown)));
        EXPECT_EQ(1u, second.m_cRef);
    }
    EXPECT_EQ(0u, first.m_cRef);
    EXPECT_EQ(0u, second.m_cRef) << "the reference the callee gave was not released with the holder";
}

} // namespace
