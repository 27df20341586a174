// The registrar's script parser on mutated scripts (the fuzzer's bytes, one character each, in an
// array of exactly their length). A script it refuses leaves the caller's tree as it was, so
// nothing can be written from a part of it; a script it takes, written out again in the script's
// own language, parses to the same tree.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "kit/RegistrarScript.h"

// Found by argument lookup, so they live beside the types.
namespace kit {
bool operator==(const RegValue& a, const RegValue& b)
{
    return a.strName == b.strName && a.bNumber == b.bNumber && a.strText == b.strText && a.dwNumber == b.dwNumber;
}

bool operator==(const RegKey& a, const RegKey& b)
{
    return a.strName == b.strName && a.removal == b.removal && a.bHasDefault == b.bHasDefault
           && a.defaultValue == b.defaultValue && a.values == b.values && a.subkeys == b.subkeys;
}

bool operator==(const RegRoot& a, const RegRoot& b) { return a.root == b.root && a.subkeys == b.subkeys; }
} // namespace kit

using kit::KeyRemoval;
using kit::RegKey;
using kit::RegRoot;
using kit::RegValue;

namespace {

// A quote and a percent sign in the path: both need the script's escapes.
const wchar_t c_szModule[] = L"C:\\It's 100%\\DravlinPlugin.dll";

std::wstring Quoted(const std::wstring& str)
{
    std::wstring out = L"'";
    for (wchar_t ch : str) {
        if (ch == L'\'')
            out += L'\'';
        if (ch == L'%')
            out += L'%';
        out += ch;
    }
    return out + L"'";
}

std::wstring TypedValue(const RegValue& value)
{
    return value.bNumber ? L"d '" + std::to_wstring(value.dwNumber) + L"'" : L"s " + Quoted(value.strText);
}

void WriteKey(const RegKey& key, std::wstring& out)
{
    if (key.removal == KeyRemoval::NoRemove)
        out += L"NoRemove ";
    else if (key.removal == KeyRemoval::ForceRemove)
        out += L"ForceRemove ";
    out += Quoted(key.strName);
    if (key.bHasDefault)
        out += L" = " + TypedValue(key.defaultValue);
    out += L" {\n";
    for (const RegValue& value : key.values)
        out += L"val " + Quoted(value.strName) + L" = " + TypedValue(value) + L"\n";
    for (const RegKey& subkey : key.subkeys)
        WriteKey(subkey, out);
    out += L"}\n";
}

std::wstring WriteScript(const std::vector<RegRoot>& roots)
{
    static const wchar_t* const c_rootNames[] = {L"HKCR", L"HKCU", L"HKLM", L"HKU"};
    std::wstring out;
    for (const RegRoot& root : roots) {
        out += c_rootNames[static_cast<int>(root.root)];
        out += L" {\n";
        for (const RegKey& key : root.subkeys)
            WriteKey(key, out);
        out += L"}\n";
    }
    return out;
}

std::string Narrow(const std::wstring& str)
{
    std::string out;
    for (wchar_t ch : str)
        out += ch >= 0x20 && ch < 0x7F ? static_cast<char>(ch) : '?';
    return out;
}

std::vector<RegRoot> Sentinel()
{
    RegRoot root;
    root.root = kit::RegistryRoot::Users;
    root.subkeys.emplace_back();
    root.subkeys.back().strName = L"sentinel";
    return {root};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::unique_ptr<wchar_t[]> script(new wchar_t[size ? size : 1]);
    for (size_t i = 0; i < size; ++i)
        script[i] = data[i];

    std::vector<RegRoot> roots = Sentinel();
    if (!kit::ParseRegistrationScript(script.get(), size, c_szModule, roots)) {
        FUZZ_CHECK(roots == Sentinel(), "a refused script changed the caller's tree");
        return 0;
    }
    const std::wstring written = WriteScript(roots);
    std::vector<RegRoot> again;
    FUZZ_CHECK(kit::ParseRegistrationScript(written.data(), written.size(), c_szModule, again),
               "the tree written out again does not parse:\n%s", Narrow(written).c_str());
    FUZZ_CHECK(again == roots, "the tree written out again parses differently:\n%s", Narrow(written).c_str());
    return 0;
}
