#pragma once
// The core the host hands its plug-ins: its own with events, or Wine's player core.
#include <windows.h>
#include <wmp.h>

#include <memory>
#include <string>

class PlayerCore
{
public:
    virtual ~PlayerCore() = default;
    virtual const char* Name() const = 0;
    virtual IWMPCore* Core() = 0;
    virtual bool FiresEvents() const = 0;
    // Makes the file the current item, with the events a player fires around the change.
    virtual HRESULT MakeCurrent(const std::wstring& path, double durationSeconds) = 0;
    virtual void SetPosition(double seconds) = 0;
    // Items changed so far, as CurrentItemChange would have counted them.
    virtual int ItemChanges() const = 0;
    // References the plug-ins still hold on the core and what it handed out; -1 when unknown.
    virtual long HeldReferences() const = 0;
};

std::unique_ptr<PlayerCore> CreateOwnCore();
// Fails with the HRESULT of CoCreateInstance when Wine's player is not there.
HRESULT CreateWineCore(std::unique_ptr<PlayerCore>& core);
