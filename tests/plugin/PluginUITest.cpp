// The IWMPPluginUI answers other than the pane's contents.
#include "PluginHarness.h"

namespace {

class PluginUITest : public PluginHarness
{
};

TEST_F(PluginUITest, GetPropertyAnswersTheTwoSizesAndNothingElse)
{
    struct Case
    {
        const wchar_t* pwszName;
        HRESULT hrExpected;
    } const c_cases[] = {
        {L"DefaultWidth", S_OK},
        {L"DefaultHeight", S_OK},
        {L"defaultwidth", S_OK},
        {L"DEFAULTHEIGHT", S_OK},
        {L"dEfAuLtWiDtH", S_OK},
        {L"DefaultWidth ", E_NOTIMPL},
        {L"DefaultWidt", E_NOTIMPL},
        {L"Width", E_NOTIMPL},
        {L"DefaultSize", E_NOTIMPL},
        {L"", E_NOTIMPL},
        {nullptr, E_NOTIMPL},
    };
    for (const Case& c : c_cases) {
        std::string strName = c.pwszName ? std::string(c.pwszName, c.pwszName + lstrlenW(c.pwszName)) : "(null)";
        VARIANT var;
        var.vt = VT_R8;
        var.dblVal = 2.5;
        HRESULT hr = Plugin()->GetProperty(c.pwszName, &var);
        EXPECT_EQ(hr, c.hrExpected) << "name \"" << strName << "\": seen " << HrText(hr);
        if (c.hrExpected == S_OK) {
            EXPECT_EQ(var.vt, VT_I4) << strName;
            EXPECT_EQ(var.lVal, 100) << strName;
        } else {
            EXPECT_EQ(var.vt, VT_R8) << strName << ": the VARIANT was touched";
            EXPECT_EQ(var.dblVal, 2.5) << strName << ": the VARIANT was touched";
        }
        EXPECT_EQ(Plugin()->GetProperty(c.pwszName, nullptr), E_POINTER) << strName << " with a null VARIANT";
    }
}

TEST_F(PluginUITest, PropertyPageAndSetPropertyAreNotImplemented)
{
    EXPECT_EQ(Plugin()->DisplayPropertyPage(nullptr), E_NOTIMPL);
    EXPECT_EQ(Plugin()->DisplayPropertyPage(m_window.Handle()), E_NOTIMPL);

    VARIANT var;
    var.vt = VT_I4;
    var.lVal = 333;
    EXPECT_EQ(Plugin()->SetProperty(L"DefaultWidth", &var), E_NOTIMPL);
    EXPECT_EQ(Plugin()->SetProperty(L"Anything", nullptr), E_NOTIMPL);
    EXPECT_EQ(Plugin()->SetProperty(nullptr, nullptr), E_NOTIMPL);

    VARIANT varRead;
    ::VariantInit(&varRead);
    ASSERT_EQ(Plugin()->GetProperty(L"DefaultWidth", &varRead), S_OK);
    EXPECT_EQ(varRead.lVal, 100) << "SetProperty stored something";
}

TEST_F(PluginUITest, TranslateAcceleratorNeedsAPaneAndAMessage)
{
    MSG msg = {};
    msg.hwnd = m_window.Handle();
    msg.message = WM_KEYDOWN;
    msg.wParam = VK_F5;
    EXPECT_EQ(Plugin()->TranslateAccelerator(&msg), E_UNEXPECTED) << "before Create";
    EXPECT_EQ(Plugin()->TranslateAccelerator(nullptr), E_UNEXPECTED) << "before Create, null message";

    HWND hwndPane = CreatePane();
    ASSERT_NE(hwndPane, nullptr);
    MSG msgCopy = msg;
    EXPECT_EQ(Plugin()->TranslateAccelerator(&msg), S_OK);
    EXPECT_EQ(memcmp(&msg, &msgCopy, sizeof(MSG)), 0) << "the message was changed";
    EXPECT_EQ(Plugin()->TranslateAccelerator(nullptr), E_POINTER);

    EXPECT_EQ(Plugin()->Destroy(), S_OK);
    EXPECT_EQ(Plugin()->TranslateAccelerator(&msg), E_UNEXPECTED) << "after Destroy";
}

TEST_F(PluginUITest, DestroyWithoutAPaneIsUnexpected)
{
    EXPECT_EQ(Plugin()->Destroy(), E_UNEXPECTED);
}

// The player calls each method by its position in the table, and the plug-in, these tests and the
// player stand-in share one declaration of the interface: only calls by position catch a slip in
// its order.
TEST_F(PluginUITest, EachMethodAnswersAtThePlayersSlot)
{
    typedef HRESULT(STDMETHODCALLTYPE * PfnSetCore)(IWMPPluginUI*, IWMPCore*);
    typedef HRESULT(STDMETHODCALLTYPE * PfnCreate)(IWMPPluginUI*, HWND, HWND*);
    typedef HRESULT(STDMETHODCALLTYPE * PfnDestroy)(IWMPPluginUI*);
    typedef HRESULT(STDMETHODCALLTYPE * PfnDisplayPropertyPage)(IWMPPluginUI*, HWND);
    typedef HRESULT(STDMETHODCALLTYPE * PfnGetProperty)(IWMPPluginUI*, const WCHAR*, VARIANT*);
    typedef HRESULT(STDMETHODCALLTYPE * PfnSetProperty)(IWMPPluginUI*, const WCHAR*, const VARIANT*);
    typedef HRESULT(STDMETHODCALLTYPE * PfnTranslateAccelerator)(IWMPPluginUI*, MSG*);
    IWMPPluginUI* pPlugin = Plugin();
    void* const* ppfnSlots = *reinterpret_cast<void* const* const*>(pPlugin);
    auto Slot = [ppfnSlots](size_t iSlot, auto pfnType) { return reinterpret_cast<decltype(pfnType)>(ppfnSlots[iSlot]); };

    EXPECT_EQ(Slot(5, PfnDestroy())(pPlugin), E_UNEXPECTED) << "slot 5, Destroy before Create";
    EXPECT_EQ(Slot(9, PfnTranslateAccelerator())(pPlugin, nullptr), E_UNEXPECTED)
        << "slot 9, TranslateAccelerator before Create";
    VARIANT var;
    ::VariantInit(&var);
    EXPECT_EQ(Slot(7, PfnGetProperty())(pPlugin, L"DefaultHeight", &var), S_OK) << "slot 7, GetProperty";
    EXPECT_EQ(var.vt, VT_I4) << "slot 7, GetProperty";
    EXPECT_EQ(var.lVal, 100) << "slot 7, GetProperty";
    var.lVal = 333;
    EXPECT_EQ(Slot(8, PfnSetProperty())(pPlugin, L"DefaultHeight", &var), E_NOTIMPL) << "slot 8, SetProperty";
    EXPECT_EQ(Slot(6, PfnDisplayPropertyPage())(pPlugin, m_window.Handle()), E_NOTIMPL)
        << "slot 6, DisplayPropertyPage";

    HWND hwndPane = nullptr;
    ASSERT_EQ(Slot(4, PfnCreate())(pPlugin, m_window.Handle(), &hwndPane), S_OK) << "slot 4, Create";
    ASSERT_TRUE(::IsWindow(hwndPane)) << "slot 4, Create";
    EXPECT_EQ(::GetParent(hwndPane), m_window.Handle()) << "slot 4, Create";
    EXPECT_EQ(Slot(9, PfnTranslateAccelerator())(pPlugin, nullptr), E_POINTER)
        << "slot 9, TranslateAccelerator with a pane";
    EXPECT_EQ(Slot(5, PfnDestroy())(pPlugin), S_OK) << "slot 5, Destroy";
    EXPECT_FALSE(::IsWindow(hwndPane)) << "slot 5, Destroy";
    EXPECT_EQ(Slot(3, PfnSetCore())(pPlugin, nullptr), S_OK) << "slot 3, SetCore(null)";
}

} // namespace
