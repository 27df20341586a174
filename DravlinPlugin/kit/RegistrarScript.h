#pragma once
// The registration script's language, parsed without the system: the registrar writes what this
// gives, and the sanitizer and fuzz runs build it on their own.
//   script := root "{" key* "}" ...      root := HKCR | HKCU | HKLM | HKU (or the long names)
//   key    := [NoRemove | ForceRemove] name [= type 'data'] ["{" (key | val name = type 'data')* "}"]
//   type   := s 'text' | d 'number' (decimal or 0x hex, at most 32 bits)
// Names and data are bare words or 'quoted' ('' for a quote); %MODULE% and %MODULE_RAW% are the
// module path, %% one percent sign.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kit {

enum class KeyRemoval { Plain,
                        NoRemove,
                        ForceRemove };

struct RegValue
{
    std::wstring strName; // empty: the key's default value
    bool bNumber = false;
    std::wstring strText;
    uint32_t dwNumber = 0;
};

struct RegKey
{
    std::wstring strName;
    KeyRemoval removal = KeyRemoval::Plain;
    bool bHasDefault = false;
    RegValue defaultValue;
    std::vector<RegValue> values;
    std::vector<RegKey> subkeys;
};

enum class RegistryRoot { ClassesRoot,
                          CurrentUser,
                          LocalMachine,
                          Users };

struct RegRoot
{
    RegistryRoot root = RegistryRoot::ClassesRoot;
    std::vector<RegKey> subkeys;
};

// Parses the whole script before anything can be written: false for a script that does not
// parse, and then roots is left empty. pszModulePath replaces the variables, with each single quote
// doubled so that it stays inside the script's quoted strings.
bool ParseRegistrationScript(const wchar_t* pchScript, size_t cchScript, const wchar_t* pszModulePath,
                             std::vector<RegRoot>& roots);

} // namespace kit
