// The kit's holders as out parameters: what they held before the callee writes is let go of,
// so a holder can be filled again and again without leaking. Their address cannot be taken, so
// no caller can mistake the kit's out parameter for the platform's, which keeps what was held.
#include <gtest/gtest.h>
#include <windows.h>
#include <oleauto.h>
#include <type_traits>
#include "kit/ComBSTR.h"
#include "kit/ComPtr.h"

namespace {

template <class T, class = void>
struct HasAddressOf : std::false_type
{
};
template <class T>
struct HasAddressOf<T, std::void_t<decltype(&std::declval<T&>())>> : std::true_type
{
};
static_assert(!HasAddressOf<CComBSTR>::value, "&CComBSTR reads as the platform's; use ReleaseAndGetAddressOf");
static_assert(!HasAddressOf<CComPtr<IUnknown>>::value, "&CComPtr reads as the platform's; use ReleaseAndGetAddressOf");
static_assert(HasAddressOf<IUnknown*>::value, "the check itself sees an address that can be taken");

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
    BSTR* pbstr = bstr.ReleaseAndGetAddressOf();
    EXPECT_EQ(nullptr, *pbstr) << "the holder still held its string when handed out";
    EXPECT_EQ(0u, bstr.Length());
    EXPECT_TRUE(!bstr);
}

TEST(ComBSTROutParameter, FilledAgainAndAgainItKeepsOnlyTheLastString)
{
    CComBSTR bstr;
    for (int i = 0; i < c_cFills; ++i) {
        OLECHAR chFill = static_cast<OLECHAR>(L'A' + i % 26);
        ASSERT_EQ(S_OK, GiveLargeString(bstr.ReleaseAndGetAddressOf(), chFill))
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
        IUnknown** ppUnknown = spUnknown.ReleaseAndGetAddressOf();
        EXPECT_EQ(nullptr, *ppUnknown) << "the holder still held its reference when handed out";
        EXPECT_EQ(0u, first.m_cRef) << "the reference held before was not released";
        ASSERT_EQ(S_OK, second.QueryInterface(IID_IUnknown, reinterpret_cast<void**>(ppUnknown)));
        EXPECT_EQ(1u, second.m_cRef);
    }
    EXPECT_EQ(0u, first.m_cRef);
    EXPECT_EQ(0u, second.m_cRef) << "the reference the callee gave was not released with the holder";
}

} // namespace
