// The pane on a screen of more than 96 DPI, through the real DLL. dpi-prefix-run.sh runs this
// program in a prefix of its own whose LogPixels it names in DRAVLIN_TEST_DPI.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "HostedPane.h"
#include "ImageButtonTestSupport.h"
#include "PluginLibrary.h"
#include "pluginlibrary/PaneCommands.h"
#include "win32/Module.h"

#ifndef WM_DPICHANGED_AFTERPARENT
#define WM_DPICHANGED_AFTERPARENT 0x02E3
#endif

using namespace ibtest;

namespace {

UINT TestDpi()
{
    const char* psz = getenv("DRAVLIN_TEST_DPI");
    return psz ? static_cast<UINT>(atoi(psz)) : 0;
}

int Scaled(int n, UINT dpi)
{
    return MulDiv(n, static_cast<int>(dpi), 96);
}

RECT ScaledRect(int x, int y, int cx, int cy, UINT dpi) // NOLINT(bugprone-easily-swappable-parameters): x, y, width, height, as the system's window calls have them
{
    return RECT{Scaled(x, dpi), Scaled(y, dpi), Scaled(x, dpi) + Scaled(cx, dpi), Scaled(y, dpi) + Scaled(cy, dpi)};
}

std::string Show(const RECT& r)
{
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " + std::to_string(r.bottom) + ")";
}

RECT RectInParent(HWND hwnd)
{
    RECT rc = {};
    GetWindowRect(hwnd, &rc);
    MapWindowPoints(nullptr, GetParent(hwnd), reinterpret_cast<POINT*>(&rc), 2);
    return rc;
}

// The faces that make_bitmaps.py drew, as the source tree has them: (normal, hot) and their size.
struct FaceFiles
{
    int cx, cy;
    int normal, hot;
};
const FaceFiles kFaceFiles[] = {{150, 108, 112, 111}, {225, 162, 114, 113}, {300, 216, 116, 115}};

HBITMAP LoadFaceFile(int id)
{
    std::wstring strPath = WinePath(DRAVLIN_RES_DIR) + L"\\bitmap" + std::to_wstring(id) + L".bmp";
    return static_cast<HBITMAP>(LoadImageW(nullptr, strPath.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
}

// The smallest drawn face at least as large as the button, in the button's size: as drawn when it
// has that size, otherwise scaled down with HALFTONE.
HBITMAP ExpectedFace(UINT dpi, bool hot, const FaceFiles** ppUsed = nullptr)
{
    const int cx = Scaled(150, dpi), cy = Scaled(108, dpi);
    const FaceFiles* pFiles = &kFaceFiles[2];
    for (const FaceFiles& files : kFaceFiles) {
        if (files.cx >= cx && files.cy >= cy) {
            pFiles = &files;
            break;
        }
    }
    if (ppUsed)
        *ppUsed = pFiles;
    CGdiObject<HBITMAP> face(LoadFaceFile(hot ? pFiles->hot : pFiles->normal));
    if (!face || (pFiles->cx == cx && pFiles->cy == cy))
        return face.Detach();
    CScreenDc screen;
    CMemoryDc source(CreateCompatibleDC(screen.Get()));
    CMemoryDc target(CreateCompatibleDC(screen.Get()));
    CGdiObject<HBITMAP> fitted(CreateCompatibleBitmap(screen.Get(), cx, cy));
    CSelection sourceSelection(source.Get(), face.Get());
    CSelection targetSelection(target.Get(), fitted.Get());
    SetStretchBltMode(target.Get(), HALFTONE);
    SetBrushOrgEx(target.Get(), 0, 0, nullptr);
    StretchBlt(target.Get(), 0, 0, cx, cy, source.Get(), 0, 0, pFiles->cx, pFiles->cy, SRCCOPY);
    return fitted.Detach();
}

// Where the classic paint puts an image as wide as the button: the caption limit moves it
// (button width / 2 + 4 + image width / 2) - image width - 3 from the left.
int ImageLeft(int buttonWidth, int imageWidth)
{
    const int T = buttonWidth - imageWidth - 6 - 2;
    return buttonWidth / 2 - T / 2 + imageWidth / 2 - imageWidth - 3;
}

// The canvas shows the face in every pixel that the face covers inside the button, and the face
// covers all but at most one column of it.
::testing::AssertionResult ShowsFace(const Canvas& canvas, HBITMAP face, const char* pszWhat)
{
    BITMAP bm = {};
    if (!face || !GetObjectA(face, sizeof(bm), &bm))
        return ::testing::AssertionFailure() << "no " << pszWhat << " face to compare with";
    if (bm.bmWidth != canvas.width() || bm.bmHeight != canvas.height())
        return ::testing::AssertionFailure() << "the " << pszWhat << " face is " << bm.bmWidth << " x " << bm.bmHeight
                                             << ", the button " << canvas.width() << " x " << canvas.height();
    const int left = ImageLeft(canvas.width(), bm.bmWidth);
    if (left < 0 || left > 1)
        return ::testing::AssertionFailure() << "the face stands at x " << left;
    CMemoryDc memory(CreateCompatibleDC(nullptr));
    CSelection selection(memory.Get(), face);
    const std::string szDiffering = PixelsDifferingFrom(canvas, memory.Get(), left, bm.bmHeight, std::string("the ") + pszWhat + " face");
    if (!szDiffering.empty())
        return ::testing::AssertionFailure() << szDiffering;
    return ::testing::AssertionSuccess();
}

class PaneAtDpi : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dpi = TestDpi();
        ASSERT_GT(dpi, 96u) << "run through dpi-prefix-run.sh, which names the prefix's DPI";
        ASSERT_TRUE(SUCCEEDED(apartment.Result()));
        dll = library.Module();
        ASSERT_NE(dll, nullptr) << "cannot load " << DRAVLIN_PLUGIN_DLL;
    }

    void CreatePane()
    {
        const std::string szError = hosted.Create(library, 700, 500);
        ASSERT_EQ(szError, "");
        pane = hosted.Pane();
        // As the player does: the pane takes the host's area, so that the buttons are not cut.
        SetWindowPos(pane, nullptr, 0, 0, 640, 480, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        reply = GetDlgItem(pane, kReplyId);
        print = GetDlgItem(pane, kPrintId);
        ASSERT_NE(reply, nullptr);
        ASSERT_NE(print, nullptr);
    }

    // The button's face as its parent paints it, in a canvas of the button's size.
    void PaintReply(const Canvas& canvas, UINT itemState = 0)
    {
        PaintItem(pane, reply, canvas, itemState, RECT{0, 0, canvas.width(), canvas.height()});
    }

    SIZE ReplySize() const
    {
        RECT rc = {};
        GetClientRect(reply, &rc);
        return SIZE{rc.right, rc.bottom};
    }

    UINT dpi = 0;
    CComApartment apartment{COINIT_APARTMENTTHREADED};
    PluginLibrary library;
    HMODULE dll = nullptr;
    CHostedPane hosted;
    HWND pane = nullptr;
    HWND reply = nullptr;
    HWND print = nullptr;
};

TEST_F(PaneAtDpi, ButtonsArePlacedAndSizedForTheWindowsDpi)
{
    CreatePane();
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    const auto pfnGetDpiForWindow = ExportAs<GetDpiForWindowFn>(GetModuleHandleA("user32.dll"), "GetDpiForWindow");
    ASSERT_NE(pfnGetDpiForWindow, nullptr);
    ASSERT_EQ(pfnGetDpiForWindow(pane), dpi) << "the prefix's LogPixels did not reach the pane";
    CScreenDc screen;
    EXPECT_EQ(GetDeviceCaps(screen.Get(), LOGPIXELSX), static_cast<int>(dpi));

    EXPECT_EQ(Show(RectInParent(reply)), Show(ScaledRect(10, 10, 150, 108, dpi))) << "Reply at " << dpi << " DPI";
    EXPECT_EQ(Show(RectInParent(print)), Show(ScaledRect(125, 10, 100, 30, dpi))) << "Print at " << dpi << " DPI";
    EXPECT_FALSE(IsWindowVisible(reply));
    EXPECT_FALSE(IsWindowVisible(print));
}

TEST_F(PaneAtDpi, FaceFillsTheButtonAsDrawnForItsSize)
{
    CreatePane();
    const SIZE size = ReplySize();
    ASSERT_EQ(size.cx, Scaled(150, dpi));
    ASSERT_EQ(size.cy, Scaled(108, dpi));
    const FaceFiles* pFiles = nullptr;
    CGdiObject<HBITMAP> expected(ExpectedFace(dpi, false, &pFiles));
    ASSERT_EQ(pFiles->cx, size.cx) << "this prefix's DPI has a face drawn for it";

    Canvas canvas(size.cx, size.cy, RGB(255, 0, 255));
    PaintReply(canvas);
    EXPECT_TRUE(ShowsFace(canvas, expected.Get(), "normal")) << "bitmap " << pFiles->normal;
    EXPECT_EQ(canvas.Count(RGB(255, 0, 255)), 0) << "the button left part of its canvas unpainted";
    Canvas disabled(size.cx, size.cy, RGB(255, 0, 255));
    PaintReply(disabled, ODS_DISABLED);
    EXPECT_TRUE(ShowsFace(disabled, expected.Get(), "normal")) << "the disabled face is the normal one of this size";

    CGdiObject<HBITMAP> small(LoadFaceFile(112));
    ASSERT_TRUE(small);
    CScreenDc screen;
    CMemoryDc source(CreateCompatibleDC(screen.Get()));
    CSelection selection(source.Get(), small.Get());
    Canvas upscaled(size.cx, size.cy, RGB(255, 0, 255));
    StretchBlt(upscaled.dc(), 0, 0, size.cx, size.cy, source.Get(), 0, 0, 150, 108, SRCCOPY);
    EXPECT_FALSE(upscaled.SameAs(canvas)) << "the face is the 100 % face made larger";
}

TEST_F(PaneAtDpi, HotFaceUnderTheMouse)
{
    CreatePane();
    ShowWindow(reply, SW_SHOW);
    RECT rc;
    GetWindowRect(reply, &rc);
    MoveMouseTo(POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
    ASSERT_TRUE(PumpUntil(2000, [&] { return GetCapture() == reply; })) << "the mouse over Reply did not capture it";

    const SIZE size = ReplySize();
    Canvas hot(size.cx, size.cy, RGB(255, 0, 255));
    PaintReply(hot);
    CGdiObject<HBITMAP> expectedHot(ExpectedFace(dpi, true));
    EXPECT_TRUE(ShowsFace(hot, expectedHot.Get(), "hot"));

    MoveMouseTo(POINT{rc.right + 200, rc.bottom + 200});
    ASSERT_TRUE(PumpUntil(2000, [&] { return GetCapture() == nullptr; })) << "leaving Reply kept the capture";
    Canvas left(size.cx, size.cy, RGB(255, 0, 255));
    PaintReply(left);
    CGdiObject<HBITMAP> expectedNormal(ExpectedFace(dpi, false));
    EXPECT_TRUE(ShowsFace(left, expectedNormal.Get(), "normal")) << "after the mouse left";
}

// The DLL's GetDpiForWindow answers what the test sets (0: the system's answer); every bitmap the
// DLL loads or makes is recorded.
UINT g_uFakeDpi = 0;
std::vector<HBITMAP> g_made;
using GetProcAddressFn = FARPROC(WINAPI*)(HMODULE, LPCSTR);
using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using LoadImageAFn = HANDLE(WINAPI*)(HINSTANCE, LPCSTR, UINT, int, int, UINT);
using CreateCompatibleBitmapFn = HBITMAP(WINAPI*)(HDC, int, int);
GetProcAddressFn g_pfnGetProcAddress = nullptr;
GetDpiForWindowFn g_pfnGetDpiForWindow = nullptr;
LoadImageAFn g_pfnLoadImageA = nullptr;
CreateCompatibleBitmapFn g_pfnCreateCompatibleBitmap = nullptr;

UINT WINAPI FakeGetDpiForWindow(HWND hwnd)
{
    return g_uFakeDpi ? g_uFakeDpi : g_pfnGetDpiForWindow(hwnd);
}

FARPROC WINAPI AnsweringGetProcAddress(HMODULE hmod, LPCSTR pszName)
{
    FARPROC pfn = g_pfnGetProcAddress(hmod, pszName);
    if (!IS_INTRESOURCE(pszName) && strcmp(pszName, "GetDpiForWindow") == 0 && pfn) {
        g_pfnGetDpiForWindow = reinterpret_cast<GetDpiForWindowFn>(reinterpret_cast<void (*)()>(pfn));
        return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(FakeGetDpiForWindow));
    }
    return pfn;
}

HANDLE WINAPI RecordingLoadImageA(HINSTANCE hInst, LPCSTR pszName, UINT uType, int cx, int cy, UINT fuLoad) // NOLINT(bugprone-easily-swappable-parameters): the system's own signature
{
    HANDLE h = g_pfnLoadImageA(hInst, pszName, uType, cx, cy, fuLoad);
    if (h && uType == IMAGE_BITMAP)
        g_made.push_back(static_cast<HBITMAP>(h));
    return h;
}

HBITMAP WINAPI RecordingCreateCompatibleBitmap(HDC hdc, int cx, int cy) // NOLINT(bugprone-easily-swappable-parameters): the system's own signature
{
    HBITMAP h = g_pfnCreateCompatibleBitmap(hdc, cx, cy);
    if (h)
        g_made.push_back(h);
    return h;
}

template <class Fn>
Fn OriginalOf(const CImportPatch& patch)
{
    return reinterpret_cast<Fn>(patch.Original());
}

std::vector<HBITMAP> Living(const std::vector<HBITMAP>& bitmaps)
{
    std::vector<HBITMAP> living;
    for (HBITMAP h : bitmaps) {
        if (GetObjectType(h) != 0)
            living.push_back(h);
    }
    return living;
}

struct DpiStep
{
    UINT dpi;  // 0: the prefix's own
    UINT uMsg; // how the pane learns of it
    const char* how;
};

TEST_F(PaneAtDpi, ADpiChangeLaysTheButtonsOutAgainAndFreesTheOldFaces)
{
    CImportPatch getProcAddress(dll, "GetProcAddress", reinterpret_cast<void*>(AnsweringGetProcAddress));
    CImportPatch loadImage(dll, "LoadImageA", reinterpret_cast<void*>(RecordingLoadImageA));
    CImportPatch createBitmap(dll, "CreateCompatibleBitmap", reinterpret_cast<void*>(RecordingCreateCompatibleBitmap));
    ASSERT_TRUE(getProcAddress.Applied() && loadImage.Applied() && createBitmap.Applied());
    g_pfnGetProcAddress = OriginalOf<GetProcAddressFn>(getProcAddress);
    g_pfnLoadImageA = OriginalOf<LoadImageAFn>(loadImage);
    g_pfnCreateCompatibleBitmap = OriginalOf<CreateCompatibleBitmapFn>(createBitmap);
    g_uFakeDpi = 0;
    g_made.clear();

    CreatePane();
    ASSERT_EQ(Living(g_made).size(), 2u) << "the pane holds a normal and a hot face";
    ASSERT_NE(g_pfnGetDpiForWindow, nullptr) << "the pane did not ask GetDpiForWindow";

    const DpiStep steps[] = {
        {120, WM_DPICHANGED_AFTERPARENT, "WM_DPICHANGED_AFTERPARENT to 120 DPI (the 150 % face made smaller)"},
        {96, WM_SIZE, "a resize at 96 DPI (the 100 % face)"},
        {168, WM_DPICHANGED_AFTERPARENT, "WM_DPICHANGED_AFTERPARENT to 168 DPI (the 200 % face made smaller)"},
        {0, WM_DPICHANGED_AFTERPARENT, "WM_DPICHANGED_AFTERPARENT back to the prefix's DPI"},
    };
    for (const DpiStep& step : steps) {
        SCOPED_TRACE(step.how);
        const UINT stepDpi = step.dpi ? step.dpi : dpi;
        const std::vector<HBITMAP> before = Living(g_made);
        g_uFakeDpi = step.dpi;
        if (step.uMsg == WM_SIZE)
            SetWindowPos(pane, nullptr, 0, 0, 600, 440, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        else
            SendMessageA(pane, step.uMsg, 0, 0);

        EXPECT_EQ(Show(RectInParent(reply)), Show(ScaledRect(10, 10, 150, 108, stepDpi)));
        EXPECT_EQ(Show(RectInParent(print)), Show(ScaledRect(125, 10, 100, 30, stepDpi)));
        EXPECT_TRUE(Living(before).empty()) << Living(before).size() << " faces of the old DPI still live";
        EXPECT_EQ(Living(g_made).size(), 2u) << "the new DPI's normal and hot face, nothing else";

        const SIZE size = ReplySize();
        Canvas canvas(size.cx, size.cy, RGB(255, 0, 255));
        PaintReply(canvas);
        CGdiObject<HBITMAP> expected(ExpectedFace(stepDpi, false));
        EXPECT_TRUE(ShowsFace(canvas, expected.Get(), "normal"));
    }

    const std::vector<HBITMAP> before = Living(g_made);
    SendMessageA(pane, WM_DPICHANGED_AFTERPARENT, 0, 0);
    EXPECT_EQ(Living(g_made), before) << "the same DPI again made new faces";

    hosted.Destroy();
    EXPECT_TRUE(Living(g_made).empty()) << "faces outlived the pane";
}

} // namespace
