#include "ImageButtonTestSupport.h"

#include <stdio.h>
#include <string.h>

namespace ibtest {

namespace {

HBITMAP MakeTopDownDib(HDC dc, int width, int height, DWORD** ppBits)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    *ppBits = static_cast<DWORD*>(bits);
    return dib;
}

} // namespace

Canvas::Canvas(int width, int height, COLORREF fill)
    : m_width(width), m_height(height), m_dc(CreateCompatibleDC(nullptr)), m_bits(nullptr), m_dib(MakeTopDownDib(m_dc.Get(), width, height, &m_bits)), m_selection(m_dc.Get(), m_dib.Get())
{
    DWORD value = GetBValue(fill) | (GetGValue(fill) << 8) | (GetRValue(fill) << 16);
    for (int i = 0; i < width * height; ++i)
        m_bits[i] = value;
}

COLORREF Canvas::At(int x, int y) const
{
    DWORD v = m_bits[y * m_width + x];
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

int Canvas::Count(COLORREF color) const
{
    int n = 0;
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x)
            n += At(x, y) == color;
    return n;
}

RECT Canvas::BoundsOf(COLORREF color) const
{
    RECT r = {m_width, m_height, -1, -1};
    for (int y = 0; y < m_height; ++y) {
        for (int x = 0; x < m_width; ++x) {
            if (At(x, y) != color)
                continue;
            r.left = x < r.left ? x : r.left;
            r.top = y < r.top ? y : r.top;
            r.right = x + 1 > r.right ? x + 1 : r.right;
            r.bottom = y + 1 > r.bottom ? y + 1 : r.bottom;
        }
    }
    if (r.right < 0)
        return RECT{0, 0, 0, 0};
    return r;
}

std::vector<DWORD> Canvas::Pixels() const
{
    GdiFlush();
    std::vector<DWORD> pixels(m_bits, m_bits + m_width * m_height);
    for (DWORD& p : pixels)
        p &= 0xFFFFFF;
    return pixels;
}

bool Canvas::SameAs(const Canvas& other) const
{
    return Pixels() == other.Pixels();
}

static std::vector<std::pair<WORD, WORD>> parentCommands;

std::vector<std::pair<WORD, WORD>>& ParentCommands()
{
    return parentCommands;
}

LRESULT CALLBACK TestParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND)
        parentCommands.emplace_back(HIWORD(wParam), LOWORD(wParam));
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

static const char* RegisterParentClass()
{
    static const char name[] = "ImageButtonTestParent";
    static bool registered = false;
    if (!registered) {
        WNDCLASSEXA wc = {};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = TestParentProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = name;
        registered = RegisterClassExA(&wc) != 0;
    }
    return name;
}

ButtonWindows::ButtonWindows(int width, int height, const char* caption, DWORD extraStyle, bool visible)
    : m_button(nullptr)
{
    m_parent.Reset(CreateWindowExA(0, RegisterParentClass(), "image button test",
                                   WS_POPUP | WS_CLIPCHILDREN | (visible ? WS_VISIBLE : 0), 100, 100,
                                   width + 60, height + 60, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr));
    m_button = AddButton(10, 10, width, height, caption, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW | extraStyle);
}

HWND ButtonWindows::AddButton(int x, int y, int width, int height, const char* caption, DWORD style)
{
    static int nextId = 2001;
    return CreateWindowExA(0, "BUTTON", caption, style, x, y, width, height, m_parent.Get(),
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(nextId++)),
                           GetModuleHandleA(nullptr), nullptr);
}

DRAWITEMSTRUCT ButtonWindows::Paint(const Canvas& canvas, UINT itemState) const
{
    return PaintButton(m_button, canvas, itemState);
}

DRAWITEMSTRUCT ButtonWindows::PaintButton(HWND button, const Canvas& canvas, UINT itemState) const
{
    RECT client;
    GetClientRect(button, &client);
    return PaintItem(m_parent.Get(), button, canvas, itemState, client);
}

DRAWITEMSTRUCT PaintItem(HWND parent, HWND button, const Canvas& canvas, UINT itemState, const RECT& rcItem)
{
    DRAWITEMSTRUCT dis = {};
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = GetDlgCtrlID(button);
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = itemState;
    dis.hwndItem = button;
    dis.hDC = canvas.dc();
    dis.rcItem = rcItem;
    SendMessageA(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
    GdiFlush();
    return dis;
}

void MoveMouseTo(POINT pt)
{
    SetCursorPos(pt.x, pt.y);
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    input.mi.dx = (pt.x * 65536 + GetSystemMetrics(SM_CXSCREEN) - 1) / GetSystemMetrics(SM_CXSCREEN);
    input.mi.dy = (pt.y * 65536 + GetSystemMetrics(SM_CYSCREEN) - 1) / GetSystemMetrics(SM_CYSCREEN);
    SendInput(1, &input, sizeof(input));
}

// Writes the pixels, row by row from the top, into a bitmap that is not selected into any DC.
static void FillPixels(HBITMAP bitmap, int width, int height, const std::vector<COLORREF>& pixels)
{
    CMemoryDc dc(CreateCompatibleDC(nullptr));
    CSelection selection(dc.Get(), bitmap);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            SetPixel(dc.Get(), x, y, pixels[y * width + x]);
}

HBITMAP MakeBitmapFromPixels(int width, int height, const std::vector<COLORREF>& pixels, int bitsPerPixel)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = static_cast<WORD>(bitsPerPixel);
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap)
        return nullptr;
    FillPixels(bitmap, width, height, pixels);
    return bitmap;
}

HBITMAP MakeSolidBitmap(int width, int height, COLORREF color, int bitsPerPixel)
{
    return MakeBitmapFromPixels(width, height, std::vector<COLORREF>(width * height, color), bitsPerPixel);
}

HICON MakeIconFromPixels(int width, int height, const std::vector<COLORREF>& pixels, BOOL isIcon,
                         DWORD xHotspot, DWORD yHotspot)
{
    CGdiObject<HBITMAP> color(CreateCompatibleBitmap(CScreenDc().Get(), width, height));
    FillPixels(color.Get(), width, height, pixels);
    std::vector<BYTE> maskBits(((width + 15) / 16) * 2 * height, 0);
    CGdiObject<HBITMAP> mask(CreateBitmap(width, height, 1, 1, maskBits.data()));
    ICONINFO info = {};
    info.fIcon = isIcon;
    info.xHotspot = xHotspot;
    info.yHotspot = yHotspot;
    info.hbmMask = mask.Get();
    info.hbmColor = color.Get();
    return CreateIconIndirect(&info);
}

HICON MakeSolidIcon(int width, int height, COLORREF color)
{
    return MakeIconFromPixels(width, height, std::vector<COLORREF>(width * height, color));
}

COLORREF PixelOf(HBITMAP bitmap, int x, int y)
{
    CMemoryDc dc(CreateCompatibleDC(nullptr));
    CSelection selection(dc.Get(), bitmap);
    return GetPixel(dc.Get(), x, y);
}

BITMAP InfoOf(HBITMAP bitmap)
{
    BITMAP bm = {};
    GetObjectA(bitmap, sizeof(bm), &bm);
    return bm;
}

SIZE SizeOfIcon(HICON icon)
{
    ICONINFO info = {};
    SIZE size = {0, 0};
    if (!GetIconInfo(icon, &info))
        return size;
    CGdiObject<HBITMAP> color(info.hbmColor), mask(info.hbmMask);
    BITMAP bm = InfoOf(color.Get());
    size.cx = bm.bmWidth;
    size.cy = bm.bmHeight;
    return size;
}

COLORREF IconColorAt(HICON icon, int x, int y)
{
    ICONINFO info = {};
    if (!GetIconInfo(icon, &info))
        return CLR_INVALID;
    CGdiObject<HBITMAP> color(info.hbmColor), mask(info.hbmMask);
    return PixelOf(color.Get(), x, y);
}

typedef BOOL(WINAPI* DeleteObjectProc)(HGDIOBJ);
typedef BOOL(WINAPI* DestroyIconProc)(HICON);
static DeleteObjectProc realDeleteObject;
static DestroyIconProc realDestroyIcon;
static std::vector<HGDIOBJ> deletedObjects;
static std::vector<HICON> destroyedIcons;

static BOOL WINAPI CountingDeleteObject(HGDIOBJ object)
{
    deletedObjects.push_back(object);
    return realDeleteObject(object);
}

static BOOL WINAPI CountingDestroyIcon(HICON icon)
{
    destroyedIcons.push_back(icon);
    return realDestroyIcon(icon);
}

// Replacing the executable's import slots catches every call that the linked-in module makes.
DestroyRecorder::DestroyRecorder()
    : m_deleteObject(GetModuleHandleA(nullptr), "DeleteObject", reinterpret_cast<void*>(CountingDeleteObject)),
      m_destroyIcon(GetModuleHandleA(nullptr), "DestroyIcon", reinterpret_cast<void*>(CountingDestroyIcon))
{
    deletedObjects.clear();
    destroyedIcons.clear();
    realDeleteObject = reinterpret_cast<DeleteObjectProc>(m_deleteObject.Original());
    realDestroyIcon = reinterpret_cast<DestroyIconProc>(m_destroyIcon.Original());
}

DestroyRecorder::~DestroyRecorder() = default;

int DestroyRecorder::TimesDeleted(HGDIOBJ object) const
{
    int n = 0;
    for (HGDIOBJ h : deletedObjects)
        n += h == object;
    return n;
}

int DestroyRecorder::TimesDestroyed(HICON icon) const
{
    int n = 0;
    for (HICON h : destroyedIcons)
        n += h == icon;
    return n;
}

const std::vector<HGDIOBJ>& DestroyRecorder::Deleted() const
{
    return deletedObjects;
}

const std::vector<HICON>& DestroyRecorder::Destroyed() const
{
    return destroyedIcons;
}

static std::vector<std::pair<HWND, AfterDestroy>> watched;

static LRESULT CALLBACK WatchDestroy(int code, WPARAM wParam, LPARAM lParam)
{
    const CWPRETSTRUCT* ret = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    if (code == HC_ACTION && ret->message == WM_DESTROY) {
        for (auto& w : watched) {
            if (w.first != ret->hwnd)
                continue;
            w.second.seen = true;
            w.second.proc = GetWindowLongPtrA(ret->hwnd, GWLP_WNDPROC);
            w.second.property = GetPropA(ret->hwnd, "ImageButtonOriginalProc");
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

DestroyWatcher::DestroyWatcher(std::vector<HWND> windows)
{
    watched.clear();
    for (HWND w : windows)
        watched.push_back({w, AfterDestroy{false, 0, nullptr}});
    m_hook.Reset(SetWindowsHookExA(WH_CALLWNDPROCRET, WatchDestroy, nullptr, GetCurrentThreadId()));
}

DestroyWatcher::~DestroyWatcher()
{
    m_hook.Reset();
    watched.clear();
}

AfterDestroy DestroyWatcher::Of(HWND hwnd) const
{
    for (const auto& w : watched)
        if (w.first == hwnd)
            return w.second;
    return AfterDestroy{false, 0, nullptr};
}

std::string Describe(COLORREF c)
{
    char text[48];
    snprintf(text, sizeof(text), "RGB(%u, %u, %u)", GetRValue(c), GetGValue(c), GetBValue(c));
    return text;
}

std::string PixelsDifferingFrom(const Canvas& canvas, HDC dc, int left, int cy, const std::string& what)
{
    int wrong = 0;
    std::string first;
    for (int y = 0; y < cy; ++y) {
        for (int x = 0; x + left < canvas.width(); ++x) {
            COLORREF expected = GetPixel(dc, x, y);
            if (canvas.At(x + left, y) == expected)
                continue;
            if (!wrong++)
                first = "at (" + std::to_string(x + left) + ", " + std::to_string(y) + ") expected " + Describe(expected) + ", saw " + Describe(canvas.At(x + left, y));
        }
    }
    if (!wrong)
        return std::string();
    return std::to_string(wrong) + " pixels differ from " + what + ", first " + first;
}

} // namespace ibtest
