// The host's own core: the shared fake player, given a current item the way a player changes items.
#include "PlayerCore.h"

#include "FakeCore.h"

#include <map>
#include <memory>

namespace {

// The fake core is a member, so Core lends a pointer that dies with this object; plug-ins must let
// go of it before.
class OwnCore : public PlayerCore
{
public:
    const char* Name() const override { return "own core"; }
    IWMPCore* Core() override { return &m_core; }
    bool FiresEvents() const override { return true; }

    HRESULT MakeCurrent(const std::wstring& path, double durationSeconds) override
    {
        CFakeMedia* media = MediaFor(path, durationSeconds);
        CFakeEventPoint& events = m_core.eventPoint;
        events.FireOpenStateChange(wmposMediaChanging);
        events.FirePlayStateChange(wmppsTransitioning);
        // Item and position are set before the two change events, so a handler that reads the core
        // back meets the new item at 0.
        m_core.SetCurrentMedia(media);
        m_core.controls.position.value = 0.0;
        events.FireMediaChange(media);
        events.FireCurrentItemChange(media);
        // Handlers of the two change events still read the old count; those of the two that follow
        // read the new one.
        ++m_changes;
        events.FireOpenStateChange(wmposMediaOpen);
        events.FirePlayStateChange(wmppsPlaying);
        return S_OK;
    }

    void SetPosition(double seconds) override { m_core.controls.position.value = seconds; }
    int ItemChanges() const override { return m_changes; }

    // Items that are no longer current are counted too, so a reference kept to an old one still
    // shows.
    long HeldReferences() const override
    {
        long held = m_core.RefCount() + m_core.eventPoint.RefCount() + m_core.controls.RefCount();
        for (const auto& item : m_media) held += item.second->RefCount();
        return held;
    }

private:
    // Items stay alive for the core's lifetime: a plug-in may still hold one it was handed.
    CFakeMedia* MediaFor(const std::wstring& path, double durationSeconds)
    {
        // A path played again gets the same object with its duration renewed. The map owns
        // pointers, so an item's address stays the same as others are added.
        auto& slot = m_media[path];
        if (!slot) slot = std::make_unique<CFakeMedia>(path, durationSeconds);
        slot->duration.value = durationSeconds;
        return slot.get();
    }

    CFakeCore m_core;
    std::map<std::wstring, std::unique_ptr<CFakeMedia>> m_media;
    int m_changes = 0;
};

} // namespace

std::unique_ptr<PlayerCore> CreateOwnCore()
{
    return std::make_unique<OwnCore>();
}
