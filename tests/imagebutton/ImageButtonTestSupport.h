// Small fixtures shared by the image button tests: a readable canvas, windows, images,
// and a count of the images the module destroys.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "win32/Gdi.h"
#include "win32/Holder.h"
#include "win32/ImportPatch.h"
#include "win32/Pump.h"

namespace ibtest {

// A 32-bit top-down DIB section selected into a memory DC, so that every pixel can be read back.
class Canvas
{
public:
    Canvas(int width, int height, COLORREF fill);
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC dc() const { return m_dc.Get(); }
    int width() const { return m_width; }
    int height() const { return m_height; }
    COLORREF At(int x, int y) const;
    int Count(COLORREF color) const;
    // Bounding box of all pixels of this colour; empty (0,0,0,0) if there are none.
    RECT BoundsOf(COLORREF color) const;
    bool SameAs(const Canvas& other) const;
    std::vector<DWORD> Pixels() const;

private:
    int m_width;
    int m_height;
    CMemoryDc m_dc;
    DWORD* m_bits;
    CGdiObject<HBITMAP> m_dib;
    CSelection m_selection;
};

// A hidden top-level parent with one owner-drawn button (id 2001) in it.
class ButtonWindows
{
public:
    ButtonWindows(int width, int height, const char* caption, DWORD extraStyle = 0, bool visible = false);
    HWND parent() const { return m_parent.Get(); }
    HWND button() const { return m_button; }
    HWND AddButton(int x, int y, int width, int height, const char* caption, DWORD style);

    // Sends WM_DRAWITEM for the button to the parent; rcItem is the button's client size.
    DRAWITEMSTRUCT Paint(const Canvas& canvas, UINT itemState) const;
    DRAWITEMSTRUCT PaintButton(HWND button, const Canvas& canvas, UINT itemState) const;

private:
    COwnedWindow m_parent;
    HWND m_button;
};

// Sends WM_DRAWITEM for an owner-drawn button to its parent, to paint into the canvas.
DRAWITEMSTRUCT PaintItem(HWND parent, HWND button, const Canvas& canvas, UINT itemState, const RECT& rcItem);
// The real pointer to a screen position, as a person's mouse moves it (SetCursorPos, SendInput).
void MoveMouseTo(POINT pt);

LRESULT CALLBACK TestParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// WM_COMMAND messages seen by TestParentProc: (notification code, control id).
std::vector<std::pair<WORD, WORD>>& ParentCommands();

HBITMAP MakeSolidBitmap(int width, int height, COLORREF color, int bitsPerPixel = 24);
HBITMAP MakeBitmapFromPixels(int width, int height, const std::vector<COLORREF>& pixels, int bitsPerPixel = 24);
HICON MakeSolidIcon(int width, int height, COLORREF color);
HICON MakeIconFromPixels(int width, int height, const std::vector<COLORREF>& pixels,
                         BOOL isIcon = TRUE, DWORD xHotspot = 0, DWORD yHotspot = 0);
COLORREF PixelOf(HBITMAP bitmap, int x, int y);
BITMAP InfoOf(HBITMAP bitmap);
SIZE SizeOfIcon(HICON icon);
COLORREF IconColorAt(HICON icon, int x, int y);

// Counts the DeleteObject and DestroyIcon calls made from this executable while alive.
class DestroyRecorder
{
public:
    DestroyRecorder();
    ~DestroyRecorder();
    int TimesDeleted(HGDIOBJ object) const;
    int TimesDestroyed(HICON icon) const;
    const std::vector<HGDIOBJ>& Deleted() const;
    const std::vector<HICON>& Destroyed() const;
    bool installed() const { return m_deleteObject.Applied() && m_destroyIcon.Applied(); }

private:
    CImportPatch m_deleteObject;
    CImportPatch m_destroyIcon;
};

// What a window's procedure and "ImageButtonOriginalProc" property were right after it handled WM_DESTROY.
struct AfterDestroy
{
    bool seen;
    LONG_PTR proc;
    HANDLE property;
};
class DestroyWatcher
{
public:
    explicit DestroyWatcher(std::vector<HWND> windows);
    ~DestroyWatcher();
    AfterDestroy Of(HWND hwnd) const;

private:
    CHook m_hook;
};

std::string Describe(COLORREF c);

// Empty when the canvas shows the image selected into dc, its left column at x = left, in every
// pixel of its cy rows that the canvas holds; else how many pixels differ from what, and the first.
std::string PixelsDifferingFrom(const Canvas& canvas, HDC dc, int left, int cy, const std::string& what);

} // namespace ibtest
