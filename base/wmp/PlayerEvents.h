#pragma once
// The player's events (IWMPEvents) in the order of the interface's slots, one line each:
// X(slot, name, parameter types, zero or null arguments). The sink that ignores every event, the
// fake core's table of calls and the tests' recording sink are all made from this list.
#include <windows.h>
#include <wmp.h>

#define WMP_EVENTS(X)                                                                             \
    X(1, OpenStateChange, (LONG), (0))                                                            \
    X(2, PlayStateChange, (LONG), (0))                                                            \
    X(3, AudioLanguageChange, (LONG), (0))                                                        \
    X(4, StatusChange, (), ())                                                                    \
    X(5, ScriptCommand, (BSTR, BSTR), (nullptr, nullptr))                                         \
    X(6, NewStream, (), ())                                                                       \
    X(7, Disconnect, (LONG), (0))                                                                 \
    X(8, Buffering, (VARIANT_BOOL), (VARIANT_FALSE))                                              \
    X(9, Error, (), ())                                                                           \
    X(10, Warning, (LONG, LONG, BSTR), (0, 0, nullptr))                                           \
    X(11, EndOfStream, (LONG), (0))                                                               \
    X(12, PositionChange, (double, double), (0.0, 0.0))                                           \
    X(13, MarkerHit, (LONG), (0))                                                                 \
    X(14, DurationUnitChange, (LONG), (0))                                                        \
    X(15, CdromMediaChange, (LONG), (0))                                                          \
    X(16, PlaylistChange, (IDispatch*, WMPPlaylistChangeEventType), (nullptr, wmplcUnknown))      \
    X(17, CurrentPlaylistChange, (WMPPlaylistChangeEventType), (wmplcUnknown))                    \
    X(18, CurrentPlaylistItemAvailable, (BSTR), (nullptr))                                        \
    X(19, MediaChange, (IDispatch*), (nullptr))                                                   \
    X(20, CurrentMediaItemAvailable, (BSTR), (nullptr))                                           \
    X(21, CurrentItemChange, (IDispatch*), (nullptr))                                             \
    X(22, MediaCollectionChange, (), ())                                                          \
    X(23, MediaCollectionAttributeStringAdded, (BSTR, BSTR), (nullptr, nullptr))                  \
    X(24, MediaCollectionAttributeStringRemoved, (BSTR, BSTR), (nullptr, nullptr))                \
    X(25, MediaCollectionAttributeStringChanged, (BSTR, BSTR, BSTR), (nullptr, nullptr, nullptr)) \
    X(26, PlaylistCollectionChange, (), ())                                                       \
    X(27, PlaylistCollectionPlaylistAdded, (BSTR), (nullptr))                                     \
    X(28, PlaylistCollectionPlaylistRemoved, (BSTR), (nullptr))                                   \
    X(29, PlaylistCollectionPlaylistSetAsDeleted, (BSTR, VARIANT_BOOL), (nullptr, VARIANT_FALSE)) \
    X(30, ModeChange, (BSTR, VARIANT_BOOL), (nullptr, VARIANT_FALSE))                             \
    X(31, MediaError, (IDispatch*), (nullptr))                                                    \
    X(32, OpenPlaylistSwitch, (IDispatch*), (nullptr))                                            \
    X(33, DomainChange, (BSTR), (nullptr))                                                        \
    X(34, SwitchedToPlayerApplication, (), ())                                                    \
    X(35, SwitchedToControl, (), ())                                                              \
    X(36, PlayerDockedStateChange, (), ())                                                        \
    X(37, PlayerReconnect, (), ())                                                                \
    X(38, Click, (short, short, LONG, LONG), (0, 0, 0, 0))                                        \
    X(39, DoubleClick, (short, short, LONG, LONG), (0, 0, 0, 0))                                  \
    X(40, KeyDown, (short, short), (0, 0))                                                        \
    X(41, KeyPress, (short), (0))                                                                 \
    X(42, KeyUp, (short, short), (0, 0))                                                          \
    X(43, MouseDown, (short, short, LONG, LONG), (0, 0, 0, 0))                                    \
    X(44, MouseMove, (short, short, LONG, LONG), (0, 0, 0, 0))                                    \
    X(45, MouseUp, (short, short, LONG, LONG), (0, 0, 0, 0))

namespace WmpEventsDetail {
#define WMP_EVENT_SLOT(slot, name, params, args) slot,
constexpr int kSlots[] = {WMP_EVENTS(WMP_EVENT_SLOT)};
#undef WMP_EVENT_SLOT
constexpr bool SlotsRunInOrder()
{
    for (int i = 0; i < static_cast<int>(sizeof(kSlots) / sizeof(kSlots[0])); ++i)
        if (kSlots[i] != i + 1)
            return false;
    return true;
}
static_assert(SlotsRunInOrder(), "each event's slot is its place in the list, from 1");
} // namespace WmpEventsDetail

constexpr int kWmpEventCount = static_cast<int>(sizeof(WmpEventsDetail::kSlots) / sizeof(int));

// An IWMPEvents that ignores every event: a sink derives from it and overrides only those it follows.
class CWmpEventsIgnored : public IWMPEvents
{
public:
#define WMP_EVENT_IGNORED(slot, name, params, args) \
    void STDMETHODCALLTYPE name params override {}
    WMP_EVENTS(WMP_EVENT_IGNORED)
#undef WMP_EVENT_IGNORED
};
