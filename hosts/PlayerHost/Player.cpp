/*
 * Runs a small player window with a playlist, a core and a child area for the pane of each loaded
 * settings-area plug-in. Start makes the core, the window, the plug-ins and then the first item,
 * as each step needs those before it; Shutdown takes them down in the opposite order. Buttons and
 * program calls end in the same methods, and each item change passes through SetCurrent, which
 * keeps index, position, core, panes and status in step. While the playlist has items, the current
 * index must lie within it.
 */
#include "Player.h"

#include "Capture.h"
#include "Log.h"

#include "win32/Pump.h"
#include "win32/Text.h"

#include <commctrl.h>
#include <commdlg.h>

namespace {

constexpr wchar_t kMainClass[] = L"PlayerHostWindow";
constexpr wchar_t kAreaClass[] = L"PlayerHostPaneArea";
// The reply and print ids belong to controls inside a plug-in's pane, not to the host's own
// window.
constexpr int kReplyId = 2001;
constexpr int kPrintId = 2000;
constexpr int kMargin = 8;
// Leaves room for the buttons and the two text lines, the lower of which ends at 88 (68 + 20).
constexpr int kPanesTop = 100;

enum ControlId : WORD { IdPrevious = 101,
                        IdNext,
                        IdOpen,
                        IdPrint,
                        IdSlider,
                        IdStatus,
                        IdList };

LRESULT CALLBACK AreaProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// A class that already exists counts as registered. The flag is set only after both classes
// succeed, so a failed call can be repeated.
bool RegisterClasses()
{
    static bool done = false;
    if (done) return true;
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&icc);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // A system colour as class brush is given as its index plus one, which keeps index 0 apart
    // from no brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    // The main window starts with the default procedure; CreateMainWindow puts in WindowProc once
    // the window can find its Player.
    wc.lpfnWndProc = &DefWindowProcW;
    wc.lpszClassName = kMainClass;
    if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
    wc.lpfnWndProc = &AreaProc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
    wc.lpszClassName = kAreaClass;
    if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
    done = true;
    return true;
}

HWND Child(HWND parent, const wchar_t* cls, const wchar_t* text, DWORD style, int x, int y, int w, int h, WORD id)
{
    HWND hwnd = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                                reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    return hwnd;
}

// #32770 is the window class of system dialogs, and 0xFFFF the id of a message box's text. TRUE
// keeps the enumeration going to the next window.
BOOL CALLBACK AnswerMessageBox(HWND hwnd, LPARAM)
{
    wchar_t cls[16] = L"";
    GetClassNameW(hwnd, cls, 16);
    if (wcscmp(cls, L"#32770") != 0 || !IsWindowVisible(hwnd)) return TRUE;
    wchar_t text[256] = L"";
    GetDlgItemTextW(hwnd, 0xFFFF, text, 256);
    HostLog("message box shown: \"%s\" (answered OK)", Utf8(text).c_str());
    // Posted, not sent, so the box closes from its own loop after the enumeration has moved on.
    PostMessageW(hwnd, WM_COMMAND, IDOK, 0);
    return TRUE;
}

// A modal box would stop a script; it is reported and answered instead.
void CloseMessageBoxes()
{
    EnumThreadWindows(GetCurrentThreadId(), &AnswerMessageBox, 0);
}

// The modal loop of a message box still dispatches thread timers.
void CALLBACK MessageBoxTimer(HWND, UINT, UINT_PTR, DWORD)
{
    CloseMessageBoxes();
}

} // namespace

// Captures the window about every 100 ms until two pictures in a row are equal. The first is
// compared with an empty one, so a window with content needs at least two rounds. False means that
// time ran out or a capture failed.
bool Player::WaitUntilDrawn(DWORD maxMs) const
{
    DWORD start = GetTickCount();
    Pixels last;
    // The unsigned difference stays right when the tick count wraps around to 0.
    while (GetTickCount() - start < maxMs) {
        PumpFor(100);
        Pixels now;
        if (!CaptureWindow(m_window.Get(), now)) return false;
        if (now.width == last.width && now.height == last.height && now.bgra == last.bgra) return true;
        last = std::move(now);
    }
    return false;
}

HRESULT Player::Start(const HostOptions& options)
{
    m_options = options;
    // The playlist holds converted paths, and Open converts too, so SetCurrent passes them on as
    // they are.
    for (const auto& item : options.playlist) m_playlist.push_back(WinePath(item));
    if (options.wineCore) {
        HRESULT hr = CreateWineCore(m_core);
        if (FAILED(hr)) {
            HostLog("Wine's player core cannot be created: %s", HresultText(hr).c_str());
            return hr;
        }
    } else {
        m_core = CreateOwnCore();
    }
    HostLog("core: %s (%s)", m_core->Name(), m_core->FiresEvents() ? "fires IWMPEvents" : "no IWMPEvents");
    HRESULT hr = CreateMainWindow();
    if (FAILED(hr)) return hr;
    // Set before the plug-ins load, so that a box shown while one is being created is answered
    // too. Without a window the system picks the timer's id, which Shutdown needs to stop it.
    if (options.answerMessageBoxes) m_boxTimer = SetTimer(nullptr, 0, 200, &MessageBoxTimer);
    LoadPlugins();
    // The plug-ins are attached by now, so they can hear of the first item through the core's
    // events.
    if (!m_playlist.empty()) SetCurrent(0);
    ShowStatus();
    return S_OK;
}

// Plug-ins go first because closing them still uses their panes and the core. The window and then
// the core can follow once nothing is attached.
void Player::Shutdown()
{
    if (m_boxTimer) KillTimer(nullptr, m_boxTimer);
    m_boxTimer = 0;
    UnloadPlugins();
    m_window.Reset();
    m_core.reset();
}

HRESULT Player::CreateMainWindow()
{
    if (!RegisterClasses()) return HRESULT_FROM_WIN32(GetLastError());
    DWORD exStyle = m_options.topmost ? WS_EX_TOPMOST : 0;
    // The size is provisional: Layout sets the final one when the plug-ins are loaded.
    HWND hwnd = CreateWindowExW(exStyle, kMainClass, L"PlayerHost", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 640,
                                300, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!hwnd) return HRESULT_FROM_WIN32(GetLastError());
    m_window.Reset(hwnd);
    // The Player pointer must be in place before WindowProc is, as each message looks it up there.
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Player::WindowProc));
    // Players learn of installed and removed plug-ins through this broadcast.
    m_addRemoveMessage = RegisterWindowMessageA("WMPlayer_PluginAddRemove");
    CreateControls(hwnd);
    ShowWindow(hwnd, SW_SHOWNORMAL);
    UpdateWindow(hwnd);
    return S_OK;
}

void Player::CreateControls(HWND hwnd)
{
    Child(hwnd, L"BUTTON", L"Previous", BS_PUSHBUTTON, kMargin, kMargin, 80, 26, IdPrevious);
    Child(hwnd, L"BUTTON", L"Next", BS_PUSHBUTTON, 96, kMargin, 80, 26, IdNext);
    Child(hwnd, L"BUTTON", L"Open...", BS_PUSHBUTTON, 184, kMargin, 80, 26, IdOpen);
    Child(hwnd, L"BUTTON", L"Print", BS_PUSHBUTTON, 272, kMargin, 80, 26, IdPrint);
    m_slider = Child(hwnd, TRACKBAR_CLASSW, L"", TBS_HORZ | TBS_NOTICKS, 360, kMargin, 260, 28, IdSlider);
    m_status = Child(hwnd, L"STATIC", L"", SS_LEFTNOWORDWRAP, kMargin, 44, 612, 20, IdStatus);
    m_list = Child(hwnd, L"STATIC", L"", SS_LEFTNOWORDWRAP, kMargin, 68, 612, 20, IdList);
}

// Catches everything because a C++ exception must not travel through the system's message
// dispatch. The message then counts as handled, with result 0.
LRESULT CALLBACK Player::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<Player*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
    try {
        return self->HandleMessage(hwnd, message, wParam, lParam);
    } catch (...) {
        HostLog("unexpected failure while handling message 0x%04X", message);
        return 0;
    }
}

LRESULT Player::HandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A registered message has no constant number and so cannot be a case label. The test for 0
    // keeps a failed registration from matching WM_NULL.
    if (message == m_addRemoveMessage && m_addRemoveMessage != 0) {
        HostLog("\"WMPlayer_PluginAddRemove\" received: reloading the plug-in list");
        ReloadPlugins();
        return 0;
    }
    switch (message) {
    case WM_COMMAND:
        OnCommand(LOWORD(wParam));
        return 0;
    case WM_HSCROLL:
        // The slider's range is in seconds, so its position is the time itself.
        if (reinterpret_cast<HWND>(lParam) == m_slider)
            SetPosition(static_cast<double>(SendMessageW(m_slider, TBM_GETPOS, 0, 0)));
        return 0;
    case WM_DPICHANGED:
    {
        // A per-monitor host moved to a screen of another DPI takes the size the system proposes;
        // the system then tells the panes (WM_DPICHANGED_AFTERPARENT).
        const RECT* proposed = reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(hwnd, nullptr, proposed->left, proposed->top, proposed->right - proposed->left,
                     proposed->bottom - proposed->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_CLOSE:
        // Only a person closes the window; a Shutdown by the program leaves the thread's loop alone.
        UnloadPlugins();
        // m_window still holds the handle after this; its IsWindow test lets the later Reset pass
        // over it.
        DestroyWindow(hwnd);
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

void Player::OnCommand(WORD id)
{
    switch (id) {
    case IdPrevious:
        Previous();
        break;
    case IdNext:
        Next();
        break;
    case IdOpen:
        OnOpenDialog();
        break;
    case IdPrint:
        Print(m_position);
        break;
    default:
        break;
    }
}

void Player::OnOpenDialog()
{
    // Must start empty, since the dialog takes the buffer's content as the proposed file name.
    wchar_t file[MAX_PATH] = L"";
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = m_window.Get();
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
    if (GetOpenFileNameW(&ofn)) Open(file);
}

// Each plug-in stands alone: one that is of another kind or fails to load is logged and skipped,
// and the rest go on.
void Player::LoadPlugins()
{
    std::vector<PluginEntry> entries = FindUIPlugins();
    HostLog("UIPlugins lists %u plug-in(s)", static_cast<unsigned>(entries.size()));
    std::wstring names;
    for (auto& entry : entries) {
        HostLog("  %s \"%s\" (\"%s\") capabilities 0x%08lX, server %s", Utf8(entry.clsidText).c_str(),
                Utf8(entry.friendlyName).c_str(), Utf8(entry.description).c_str(),
                static_cast<unsigned long>(entry.capabilities), Utf8(entry.serverPath).c_str());
        if (!entry.IsSettingsArea()) {
            HostLog("  skipped: not a settings-area plug-in");
            continue;
        }
        auto plugin = std::make_unique<LoadedPlugin>();
        plugin->slot = std::make_unique<PluginSlot>(entry);
        HRESULT hr = plugin->slot->Load();
        if (FAILED(hr)) {
            HostLog("  failed to load: CoCreateInstance/IWMPPluginUI gave %s; going on", HresultText(hr).c_str());
            continue;
        }
        HostLog("  created by class id; DefaultWidth %ld, DefaultHeight %ld", plugin->slot->DefaultWidth(),
                plugin->slot->DefaultHeight());
        // The core is attached before the pane is made, so the plug-in has it when it creates its
        // window. A failure of either step is only logged and the plug-in stays listed, which is
        // why users of Pane must expect null.
        hr = plugin->slot->Attach(m_core->Core());
        HostLog("  SetCore: %s%s", HresultText(hr).c_str(), FAILED(hr) ? " (attached without events)" : "");
        hr = OpenPane(*plugin);
        HostLog("  Create: %s, pane window %p", HresultText(hr).c_str(), static_cast<void*>(plugin->slot->Pane()));
        if (!names.empty()) names += L", ";
        names += entry.friendlyName;
        m_plugins.push_back(std::move(plugin));
    }
    if (m_list) SetWindowTextW(m_list, (L"Plug-ins: " + (names.empty() ? std::wstring(L"none") : names)).c_str());
    // OpenPane puts each new area at x 0, so they overlap until this spreads them out.
    Layout();
}

// The area is made on the first call and kept for later ones, so a re-created pane returns to the
// place Layout gave it. If the plug-in fails to make its pane, the empty area stays for the next
// try.
HRESULT Player::OpenPane(LoadedPlugin& plugin)
{
    PluginSlot& slot = *plugin.slot;
    // The sizes are those of a 96-DPI screen; an aware host gives its panes their pixels at its DPI.
    const UINT dpi = HostDpi(m_window.Get(), m_options.dpiAwareness);
    // Width and height fall back to the plug-in's defaults separately. At 120 DPI a width of 240
    // becomes 300 pixels (240 * 120 / 96).
    int width = MulDiv(m_options.paneWidth > 0 ? m_options.paneWidth : slot.DefaultWidth(), dpi, 96);
    int height = MulDiv(m_options.paneHeight > 0 ? m_options.paneHeight : slot.DefaultHeight(), dpi, 96);
    if (!plugin.area.Get()) {
        HWND area = CreateWindowExW(0, kAreaClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, kPanesTop, width,
                                    height, m_window.Get(), nullptr, GetModuleHandleW(nullptr), nullptr);
        if (!area) return HRESULT_FROM_WIN32(GetLastError());
        plugin.area.Reset(area);
    }
    HRESULT hr = slot.OpenPane(plugin.area.Get());
    if (FAILED(hr)) return hr;
    // The player fits the plug-in's window to the area it gave it.
    SetWindowPos(slot.Pane(), nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    return hr;
}

// Every plug-in is unloaded before the list, and with it the areas, is destroyed. A second call
// finds the list empty, so closing the window and then calling Shutdown does the work once.
void Player::UnloadPlugins()
{
    if (m_plugins.empty()) return;
    for (auto& plugin : m_plugins) {
        HostLog("closing %s: Destroy, SetCore(null), Release", Utf8(plugin->slot->Entry().friendlyName).c_str());
        plugin->slot->Unload();
    }
    m_plugins.clear();
}

void Player::ReloadPlugins()
{
    UnloadPlugins();
    // Lets COM unload servers that are no longer in use before the list is read again.
    CoFreeUnusedLibraries();
    ++m_reloads;
    LoadPlugins();
    ShowStatus();
}

// Lines the areas up from left to right with a margin between them: widths 240 and 200 put them at
// x 8 and 256 and leave x at 464. The window is then sized around them.
void Player::Layout()
{
    int x = kMargin;
    int bottom = kPanesTop;
    for (auto& plugin : m_plugins) {
        if (!plugin->area.Get()) continue;
        RECT rc;
        // These are screen coordinates, so only the differences are used; SetWindowPos wants the
        // place within the parent.
        GetWindowRect(plugin->area.Get(), &rc);
        int w = rc.right - rc.left, h = rc.bottom - rc.top;
        SetWindowPos(plugin->area.Get(), nullptr, x, kPanesTop, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
        x += w + kMargin;
        if (kPanesTop + h > bottom) bottom = kPanesTop + h;
    }
    // 628 is the width the controls need: 8 + 612 + 8 for the text lines, and 360 + 260 + 8 for
    // the slider.
    RECT rc{0, 0, x > 628 ? x : 628, bottom + kMargin};
    // Turns the wanted client size into the outer size with frame and caption.
    AdjustWindowRectEx(&rc, WS_OVERLAPPEDWINDOW, FALSE, 0);
    SetWindowPos(m_window.Get(), nullptr, 0, 0, rc.right - rc.left, rc.bottom - rc.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Player::ShowStatus()
{
    if (!m_status) return;
    std::wstring text = L"No item";
    if (!m_playlist.empty())
        text = L"Item " + std::to_wstring(m_current + 1) + L"/" + std::to_wstring(m_playlist.size()) + L": " + m_playlist[m_current];
    SetWindowTextW(m_status, text.c_str());
    // The range goes first, because the slider clamps a position to the range it has. Both values
    // are cut to whole seconds.
    SendMessageW(m_slider, TBM_SETRANGEMAX, TRUE, static_cast<LPARAM>(m_options.durationSeconds));
    SendMessageW(m_slider, TBM_SETPOS, TRUE, static_cast<LPARAM>(m_position));
}

// An index outside the playlist changes nothing. Otherwise index and position move on even if the
// core refuses the item; false then only reports that refusal.
bool Player::SetCurrent(size_t index)
{
    if (index >= m_playlist.size()) return false;
    m_current = index;
    m_position = 0.0;
    HRESULT hr = m_core->MakeCurrent(m_playlist[index], m_options.durationSeconds);
    HostLog("current item %u/%u: %s (%s, item change #%d)", static_cast<unsigned>(index + 1),
            static_cast<unsigned>(m_playlist.size()), Utf8(m_playlist[index]).c_str(), HresultText(hr).c_str(),
            m_core->ItemChanges());
    // Done after MakeCurrent, so that the new panes read the new item when they are created. A
    // core with events tells the existing panes itself.
    if (!m_core->FiresEvents() && m_options.recreatePaneOnChange) {
        for (auto& plugin : m_plugins) {
            plugin->slot->ClosePane();
            OpenPane(*plugin);
        }
        if (!m_plugins.empty()) HostLog("panes re-created: this core sends no events, Create's refresh decides");
    }
    ShowStatus();
    return SUCCEEDED(hr);
}

HRESULT Player::Open(const std::wstring& path)
{
    std::wstring file = WinePath(path);
    // The file goes right behind the current item and is played at once: with the first of three
    // items current it gets index 1 and the other two move back. It stays in the list even if the
    // core refuses it.
    size_t at = m_playlist.empty() ? 0 : m_current + 1;
    m_playlist.insert(m_playlist.begin() + static_cast<std::ptrdiff_t>(at), file);
    return SetCurrent(at) ? S_OK : E_FAIL;
}

bool Player::Next()
{
    if (m_playlist.empty()) return false;
    // Wraps from the last item to the first: index 2 of 3 gives 3 % 3 = 0. A single item is made
    // current again.
    return SetCurrent((m_current + 1) % m_playlist.size());
}

bool Player::Previous()
{
    if (m_playlist.empty()) return false;
    // The size is added before the 1 is taken off, so index 0 does not fall below zero: with three
    // items (0 + 3 - 1) % 3 = 2.
    return SetCurrent((m_current + m_playlist.size() - 1) % m_playlist.size());
}

// Needs a core, so it may be called only between Start and Shutdown. The core gets fractions of a
// second, the slider whole ones. TBM_SETPOS sends no WM_HSCROLL, so this does not call itself
// again through the slider.
void Player::SetPosition(double seconds)
{
    m_position = seconds;
    m_core->SetPosition(seconds);
    if (m_slider) SendMessageW(m_slider, TBM_SETPOS, TRUE, static_cast<LPARAM>(seconds));
}

void Player::Print(double seconds)
{
    // The core must be at the wanted time before the panes get the command, as a plug-in may ask
    // it for the position.
    SetPosition(seconds);
    for (auto& plugin : m_plugins) {
        HWND pane = plugin->slot->Pane();
        if (!pane) continue;
        HostLog("WM_COMMAND %d (Print) to the pane of %s at %.1f s", kPrintId,
                Utf8(plugin->slot->Entry().friendlyName).c_str(), seconds);
        // Has the form of a real button's click: id and BN_CLICKED in wParam, the button's handle
        // in lParam, or null if the pane has no such button. It returns once the pane has handled
        // it.
        SendMessageW(pane, WM_COMMAND, MAKEWPARAM(kPrintId, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(pane, kPrintId)));
    }
}

// The handle is only lent. With a core that sends no events the next item change may replace the
// pane, so ask again after it.
HWND Player::FirstPane() const
{
    for (auto& plugin : m_plugins)
        if (plugin->slot->Pane()) return plugin->slot->Pane();
    return nullptr;
}

// Searches the direct children of each pane in the order the plug-ins were loaded, and gives null
// if no open pane has the button.
HWND Player::ReplyButton() const
{
    for (auto& plugin : m_plugins) {
        HWND pane = plugin->slot->Pane();
        if (!pane) continue;
        if (HWND reply = GetDlgItem(pane, kReplyId)) return reply;
    }
    return nullptr;
}
