// The kit's registrar on scripts of its own, under a private key of the current user.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include "kit/Registrar.h"
#include "win32/Registry.h"
#include "win32/Text.h"

namespace {

// Only a prefix: Base() appends the process id, so process 1234 works under
// Software\DravlinRegistrarTest1234 and test processes running side by side do not delete each
// other's keys.
const char c_szBase[] = "Software\\DravlinRegistrarTest";

// Each test writes through the registrar and reads back through separate registry calls, so the
// registrar is not checked against itself. The readers take a subkey relative to Base(), where an
// empty string means the base key, and a null value name means the key's default value.
class RegistrarTest : public ::testing::Test
{
protected:
    // Clears what an interrupted run with the same process id may have left. The result is ignored
    // because the key is normally absent.
    void SetUp() override { ::RegDeleteTreeA(HKEY_CURRENT_USER, Base().c_str()); }
    void TearDown() override { ::RegDeleteTreeA(HKEY_CURRENT_USER, Base().c_str()); }

    static std::string Base() { return std::string(c_szBase) + std::to_string(::GetCurrentProcessId()); }

    // Scripts name the test's base key as BASE.
    static HRESULT Run(std::string strScript, BOOL bRegister, const char* pszModule = "C:\\dir\\m.dll")
    {
        // The search restarts from the front after each replacement, so the loop ends only because
        // Base() does not itself contain BASE in capitals. Any other BASE in a script, even inside
        // a quoted value, is replaced too.
        for (size_t i; (i = strScript.find("BASE")) != std::string::npos;)
            strScript.replace(i, 4, Base());
        return kit::RunRegistrationScript(strScript.c_str(), strScript.size(), pszModule, bRegister);
    }

    static bool Exists(const std::string& strSub)
    {
        std::string strKey = strSub.empty() ? Base() : Base() + "\\" + strSub;
        return KeyExists(HKEY_CURRENT_USER, Wide(strKey));
    }

    static std::string Text(const std::string& strSub, const char* pszValue)
    {
        char szData[512] = {};
        // Leaves 511 of the 512 bytes usable. A longer value makes the read fail and so comes back
        // as <missing>, as does a value that is not REG_SZ.
        DWORD cbData = sizeof(szData) - 1;
        std::string strKey = strSub.empty() ? Base() : Base() + "\\" + strSub;
        if (::RegGetValueA(HKEY_CURRENT_USER, strKey.c_str(), pszValue, RRF_RT_REG_SZ, nullptr, szData, &cbData)
            != ERROR_SUCCESS)
            return "<missing>";
        return szData;
    }

    static DWORD Number(const std::string& strSub, const char* pszValue)
    {
        // Stays in place when the value cannot be found, since the result of the read is not
        // looked at. No test may therefore expect 0xBADBAD as a real value.
        DWORD dw = 0xBADBAD;
        DWORD cb = sizeof(dw);
        std::string strKey = strSub.empty() ? Base() : Base() + "\\" + strSub;
        ::RegGetValueA(HKEY_CURRENT_USER, strKey.c_str(), pszValue, RRF_RT_REG_DWORD, nullptr, &dw, &cb);
        return dw;
    }
};

// Parsing has to finish before the first write: in the stray brace case the error comes only after
// the key BASE and its subkey A have been read in full.
TEST_F(RegistrarTest, ScriptsThatDoNotParseWriteNothing)
{
    // Each begins with a well-formed key, so that a partial write would show.
    const char* const c_scripts[] = {
        "HKCU { BASE { A = s 'x' } ",                      // root block not closed
        "HKCU { BASE { A = s 'x' } } HKNOWHERE { B }",     // unknown root
        "HKCU { BASE { A = s 'x' } B = s 'unterminated }", // quote not closed
        "HKCU { BASE { A = s 'x' } B = d '12x' }",         // not a number
        "HKCU { BASE { A = s 'x' } B = d '4294967296' }",  // beyond 32 bits
        "HKCU { BASE { A = s 'x' } B = q 'x' }",           // unknown value type
        "HKCU { BASE { A = s 'x' } B = s }",               // value missing
        "HKCU { BASE { A = s 'x' } B = s unquoted }",      // value not quoted
        "HKCU { BASE { A = s 'x' } B = s '%UNKNOWN%' }",   // unknown variable
        "HKCU { BASE { A = s 'x' } B = s '%MODULE' }",     // variable not closed
        "HKCU { BASE { A = s 'x' } val V = s 'v' }",       // value directly under a root
        "HKCU { BASE { A = s 'x' val = s 'v' } }",         // value without a name
        "HKCU { BASE { A = s 'x' } } }",                   // stray brace
        "HKCU BASE",                                       // no block
        "{ }",                                             // no root
    };
    for (const char* pszScript : c_scripts) {
        HRESULT hr = Run(pszScript, TRUE);
        EXPECT_TRUE(FAILED(hr)) << "accepted: " << pszScript;
        // The base key is not cleared between scripts, so one script that writes makes this check
        // fail for those after it as well; the first failure is the one to look at.
        EXPECT_FALSE(Exists("")) << "written although it does not parse: " << pszScript;
    }
}

TEST_F(RegistrarTest, ValuesAndQuotesAreReadBack)
{
    // Inside quotes a doubled quote stands for one and %% for one percent sign, so 'it''s here' is
    // stored as it's here and '100%%' as 100%. A value after a key name, as in Numbered = d '7',
    // becomes that key's default value.
    const char c_szScript[] =
        "HKCU\r\n{\r\n\tNoRemove BASE = s 'root default'\r\n\t{\r\n"
        "\t\tKey = s 'it''s here'\r\n\t\t{\r\n"
        "\t\t\tval Text = s 'a ''quoted'' word'\r\n"
        "\t\t\tval Empty = s ''\r\n"
        "\t\t\tval Number = d '1073741828'\r\n"
        "\t\t\tval Hex = d '0x10'\r\n"
        "\t\t\tval Max = d '4294967295'\r\n"
        "\t\t\tval Percent = s '100%%'\r\n"
        "\t\t\tval Module = s '%MODULE%'\r\n"
        "\t\t\tval Raw = s '%MODULE_RAW%'\r\n"
        "\t\t\tval 'Spaced Name' = s 'x y'\r\n"
        "\t\t}\r\n"
        "\t\tNumbered = d '7'\r\n"
        "\t}\r\n}\r\n";
    // The path carries two quotes of its own. Pasted into the script text unescaped, the first
    // would end the quoted value early.
    ASSERT_EQ(Run(c_szScript, TRUE, "C:\\it's\\a'b.dll"), S_OK);
    EXPECT_EQ(Text("", nullptr), "root default");
    EXPECT_EQ(Text("Key", nullptr), "it's here");
    EXPECT_EQ(Text("Key", "Text"), "a 'quoted' word");
    // Tells an empty value from an absent one, for which Text would return <missing>.
    EXPECT_EQ(Text("Key", "Empty"), "");
    EXPECT_EQ(Number("Key", "Number"), 1073741828u);
    EXPECT_EQ(Number("Key", "Hex"), 16u);
    // The largest 32-bit value, 2^32 - 1; a signed 32-bit conversion would stop at 2147483647.
    EXPECT_EQ(Number("Key", "Max"), 4294967295u);
    EXPECT_EQ(Text("Key", "Percent"), "100%");
    EXPECT_EQ(Text("Key", "Module"), "C:\\it's\\a'b.dll") << "the module path lost or doubled a quote";
    EXPECT_EQ(Text("Key", "Raw"), "C:\\it's\\a'b.dll");
    EXPECT_EQ(Text("Key", "Spaced Name"), "x y");
    EXPECT_EQ(Number("Numbered", nullptr), 7u);
}

// The module path in wide form is written as it is, and an ANSI path gives the same value in either form.
TEST_F(RegistrarTest, TheModulePathIsWrittenInWideForm)
{
    std::string strScript = "HKCU { NoRemove BASE { val Module = s '%MODULE%' } }";
    // Run takes only a narrow module path, so this test fills in BASE itself and calls the
    // registrar directly.
    strScript.replace(strScript.find("BASE"), 4, Base());
    const std::string strBase = Base();
    // Widening char by char is enough because the base key's name is plain ASCII.
    const std::wstring strKey(strBase.begin(), strBase.end());
    auto wideText = [&strKey]() {
        wchar_t wszData[512] = {};
        // The size is in bytes: 1022 of 1024, which keeps the last wide character zero.
        DWORD cbData = sizeof(wszData) - sizeof(wchar_t);
        if (::RegGetValueW(HKEY_CURRENT_USER, strKey.c_str(), L"Module", RRF_RT_REG_SZ, nullptr, wszData, &cbData)
            != ERROR_SUCCESS)
            return std::wstring(L"<missing>");
        return std::wstring(wszData);
    };

    const struct
    {
        const char* pszName;
        const wchar_t* pwszPath;
    } c_cases[] = {
        {"Greek and CJK letters with a quote", L"C:\\\u0395\u03bb\u03bb\u03ac\u03b4\u03b1 \u6f22'\u5b57\\m.dll"},
        {"Cyrillic letters", L"C:\\\u041f\u0430\u043f\u043a\u0430\\m.dll"},
        {"plain ASCII", L"C:\\dir\\m.dll"},
    };
    // Each pass overwrites the same value, so a write that did nothing would leave the previous
    // path and fail the comparison.
    for (const auto& c : c_cases) {
        ASSERT_EQ(kit::RunRegistrationScript(strScript.c_str(), strScript.size(), c.pwszPath, TRUE), S_OK) << c.pszName;
        EXPECT_TRUE(wideText() == c.pwszPath) << c.pszName << ": the value read back differs from the path given";
    }

    // A path the code page holds: the narrow and the wide form give the same bytes to a narrow reader.
    const wchar_t c_wszAnsiPath[] = L"C:\\caf\u00e9 \u00e0 la cr\u00e8me\\m.dll";
    char szAnsiPath[64] = {};
    BOOL bUsedDefault = FALSE;
    ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, c_wszAnsiPath, -1, szAnsiPath, sizeof(szAnsiPath), nullptr,
                          &bUsedDefault);
    // Without the no-best-fit flag a letter the code page lacks could silently become a
    // look-alike. A code page such as 1251, which has no é, stops the test here.
    ASSERT_FALSE(bUsedDefault) << "the ANSI code page " << ::GetACP() << " does not hold the path";
    ASSERT_EQ(kit::RunRegistrationScript(strScript.c_str(), strScript.size(), szAnsiPath, TRUE), S_OK);
    // Copied now because the next run overwrites the value.
    const std::string strFromNarrow = Text("", "Module");
    ASSERT_EQ(kit::RunRegistrationScript(strScript.c_str(), strScript.size(), c_wszAnsiPath, TRUE), S_OK);
    EXPECT_EQ(strFromNarrow, szAnsiPath) << "the narrow form changed the bytes";
    EXPECT_EQ(Text("", "Module"), szAnsiPath) << "the wide form changed the bytes";
}

TEST_F(RegistrarTest, RemovalKeywordsDecideWhatUnregistrationDeletes)
{
    const char c_szScript[] =
        "HKCU { NoRemove BASE {"
        "  NoRemove Kept { val Mine = s 'm' }"
        "  ForceRemove Forced { Inner { val V = s 'v' } }"
        "  Plain { val V = s 'v' }"
        "  Shared { Sub } "
        "} }";
    ASSERT_EQ(Run(c_szScript, TRUE), S_OK);
    // Shows that the keys were really created, so that their absence later proves removal.
    ASSERT_TRUE(Exists("Forced\\Inner"));
    ASSERT_TRUE(Exists("Plain"));
    ASSERT_TRUE(Exists("Shared\\Sub"));

    // Content of others: under the ForceRemove key, the NoRemove key and the plain key Shared.
    for (const char* pszForeign : {"Forced\\Foreign", "Kept\\Foreign", "Shared\\Foreign"}) {
        CRegKey key;
        ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, (Base() + "\\" + pszForeign).c_str(), 0, nullptr, 0, KEY_WRITE,
                                    nullptr, key.Out(), nullptr),
                  ERROR_SUCCESS);
    }
    // The size counts the terminator: one letter and its zero make 2 bytes.
    ASSERT_EQ(::RegSetKeyValueA(HKEY_CURRENT_USER, (Base() + "\\Kept").c_str(), "Theirs", REG_SZ, "t", 2), ERROR_SUCCESS);

    ASSERT_EQ(Run(c_szScript, FALSE), S_OK);
    EXPECT_TRUE(Exists("")) << "a NoRemove key was deleted";
    EXPECT_TRUE(Exists("Kept")) << "a NoRemove key was deleted";
    EXPECT_TRUE(Exists("Kept\\Foreign"));
    EXPECT_EQ(Text("Kept", "Mine"), "<missing>") << "the script's own value under a NoRemove key stayed";
    EXPECT_EQ(Text("Kept", "Theirs"), "t");
    EXPECT_FALSE(Exists("Forced")) << "a ForceRemove key survived with foreign content";
    EXPECT_FALSE(Exists("Plain")) << "a plain key of the script survived";
    // Shared has no keyword and outlives the run only because Foreign is in it, while its own Sub
    // goes. Plain, which holds nothing foreign, is deleted.
    EXPECT_TRUE(Exists("Shared\\Foreign")) << "a plain key holding others' keys was deleted";
    EXPECT_FALSE(Exists("Shared\\Sub"));

    // Unregistering again finds nothing to do and is no error.
    EXPECT_EQ(Run(c_szScript, FALSE), S_OK);
}

TEST_F(RegistrarTest, ForceRemoveClearsOldContentOnRegistration)
{
    ASSERT_EQ(Run("HKCU { NoRemove BASE { ForceRemove F { Old { val V = s 'old' } } } }", TRUE), S_OK);
    ASSERT_TRUE(Exists("F\\Old"));
    // The old tree must go before the new content is written; in the other order 'new' and New
    // would be deleted with it.
    ASSERT_EQ(Run("HKCU { NoRemove BASE { ForceRemove F = s 'new' { New } } }", TRUE), S_OK);
    EXPECT_FALSE(Exists("F\\Old")) << "ForceRemove kept the old content";
    EXPECT_TRUE(Exists("F\\New"));
    EXPECT_EQ(Text("F", nullptr), "new");

    // A plain key keeps what it had.
    ASSERT_EQ(Run("HKCU { NoRemove BASE { P { A } } }", TRUE), S_OK);
    // Names only B, so A survives only if registration leaves a plain key's other subkeys alone.
    ASSERT_EQ(Run("HKCU { NoRemove BASE { P { B } } }", TRUE), S_OK);
    EXPECT_TRUE(Exists("P\\A"));
    EXPECT_TRUE(Exists("P\\B"));
}

TEST_F(RegistrarTest, KeywordsAndRootsIgnoreLetterCase)
{
    // BASE stays in capitals because Run's own search is case-sensitive. Without val in front, n
    // is a subkey whose default value is 3, not a value of K.
    ASSERT_EQ(Run("hkey_current_user { noremove BASE { forceremove K { VAL v = S 'x' n = D '3' } } }", TRUE), S_OK);
    EXPECT_EQ(Text("K", "v"), "x");
    EXPECT_EQ(Number("K\\n", nullptr), 3u);
    // Names neither v nor n: ForceRemove deletes K with whatever it holds.
    EXPECT_EQ(Run("HKCU { NoRemove BASE { ForceRemove K } }", FALSE), S_OK);
    EXPECT_FALSE(Exists("K"));
}

} // namespace
