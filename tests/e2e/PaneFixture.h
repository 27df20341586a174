#pragma once
// A registered plug-in, an installed companion, a folder for media, and the plug-in DLL not yet
// loaded, so that its item-change count starts at zero in this test.
#include "E2eSupport.h"
#include "Player.h"
#include "pluginlibrary/PaneCommands.h"
#include "win32/Com.h"

#include <gtest/gtest.h>

class PaneFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(m_com.Result()));
        ASSERT_EQ(0u, m_registration.RegisterExit()) << "regsvr32 failed";
        ASSERT_TRUE(FreePluginDll()) << "the plug-in DLL is loaded before the test: its count would not start at 0";
    }

    HostOptions Options(std::vector<std::wstring> playlist = {}) const
    {
        HostOptions options;
        options.playlist = std::move(playlist);
        options.paneWidth = 180; // room for the whole 150x108 Reply button
        options.paneHeight = 130;
        options.topmost = true;
        options.answerMessageBoxes = true;
        return options;
    }

    std::wstring Marked(const wchar_t* name) { return MakeMedia(m_folder, name, true); }
    std::wstring Plain(const wchar_t* name) { return MakeMedia(m_folder, name, false); }

    CComApartment m_com;
    ScopedRegistration m_registration;
    CTempFolder m_folder = MediaFolder();
    CompanionInstall m_companion{m_folder};
};
