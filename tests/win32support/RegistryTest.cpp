// The registry readers on a key of this process's own under HKCU.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "win32/Registry.h"

namespace {

class RegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_strKey = L"Software\\DravlinTest\\Registry-" + std::to_wstring(GetCurrentProcessId());
        CRegKey key;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, m_strKey.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, key.Out(), nullptr));
        const wchar_t wszText[] = L"some text";
        RegSetValueExW(key.Get(), L"Text", 0, REG_SZ, reinterpret_cast<const BYTE*>(wszText), sizeof wszText);
        const wchar_t wszExpand[] = L"%TEMP%\\x";
        RegSetValueExW(key.Get(), L"Expand", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(wszExpand), sizeof wszExpand);
        DWORD dwValue = 0x1234;
        RegSetValueExW(key.Get(), L"Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dwValue), sizeof dwValue);
        CRegKey child;
        RegCreateKeyExW(key.Get(), L"ChildA", 0, nullptr, 0, KEY_WRITE, nullptr, child.Out(), nullptr);
        RegCreateKeyExW(key.Get(), L"ChildB", 0, nullptr, 0, KEY_WRITE, nullptr, child.Out(), nullptr);
    }
    void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, m_strKey.c_str()); }

    std::wstring m_strKey;
};

TEST_F(RegistryTest, ReadsStringsAndNumbersOfTheirOwnTypeOnly)
{
    CRegKey key = OpenKey(HKEY_CURRENT_USER, m_strKey);
    ASSERT_TRUE(key);
    EXPECT_EQ(L"some text", ReadString(key.Get(), L"Text"));
    EXPECT_EQ(L"%TEMP%\\x", ReadString(key.Get(), L"Expand")) << "expandable strings are read as stored";
    EXPECT_EQ(L"", ReadString(key.Get(), L"Number")) << "a number is no string";
    EXPECT_EQ(L"", ReadString(key.Get(), L"Absent"));
    EXPECT_EQ(0x1234u, ReadDword(key.Get(), L"Number"));
    EXPECT_EQ(0u, ReadDword(key.Get(), L"Text")) << "a string is no number";
    EXPECT_EQ(0u, ReadDword(key.Get(), L"Absent"));
}

TEST_F(RegistryTest, ListsValueAndSubkeyNames)
{
    std::vector<std::wstring> values = ValueNames(HKEY_CURRENT_USER, m_strKey);
    std::sort(values.begin(), values.end());
    EXPECT_EQ(std::vector<std::wstring>({L"Expand", L"Number", L"Text"}), values);
    std::vector<std::wstring> subkeys = SubkeyNames(HKEY_CURRENT_USER, m_strKey);
    std::sort(subkeys.begin(), subkeys.end());
    EXPECT_EQ(std::vector<std::wstring>({L"ChildA", L"ChildB"}), subkeys);
    EXPECT_TRUE(ValueNames(HKEY_CURRENT_USER, m_strKey + L"\\Absent").empty());
    EXPECT_TRUE(SubkeyNames(HKEY_CURRENT_USER, m_strKey + L"\\Absent").empty());
}

TEST_F(RegistryTest, AnAbsentKeyGivesAnEmptyHolderAndTheStatus)
{
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, m_strKey + L"\\ChildA"));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, m_strKey + L"\\Absent"));
    LONG lStatus = ERROR_SUCCESS;
    CRegKey key = OpenKey(HKEY_CURRENT_USER, m_strKey + L"\\Absent", KEY_READ, &lStatus);
    EXPECT_FALSE(key);
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, lStatus);
}

TEST_F(RegistryTest, CreateKeyMakesOrOpensAndAnswersTheStatus)
{
    LONG lStatus = ERROR_FILE_NOT_FOUND;
    CRegKey made = CreateKey(HKEY_CURRENT_USER, m_strKey + L"\\Made\\Deeper", KEY_WRITE, &lStatus);
    EXPECT_TRUE(made);
    EXPECT_EQ(ERROR_SUCCESS, lStatus);
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, m_strKey + L"\\Made\\Deeper"));
    EXPECT_TRUE(CreateKey(HKEY_CURRENT_USER, m_strKey + L"\\ChildA")) << "an existing key is opened";

    HKEY hkeyClosed = OpenKey(HKEY_CURRENT_USER, m_strKey).Detach();
    ASSERT_NE(nullptr, hkeyClosed);
    RegCloseKey(hkeyClosed);
    lStatus = ERROR_SUCCESS;
    CRegKey refused = CreateKey(hkeyClosed, L"Refused", KEY_WRITE, &lStatus);
    EXPECT_FALSE(refused);
    EXPECT_EQ(ERROR_INVALID_HANDLE, lStatus) << "a closed parent key";
}

} // namespace
