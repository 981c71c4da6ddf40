// The DLL's public surface as the file states it: export directory, imports, version resource
// and string table. The image is mapped without running its entry point.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <map>
#include <set>
#include <string>

#include "tests/support/scratch.h"

namespace qor::test {
namespace {

// Export names with their public ordinals, compared whole with what the image holds, so a missing,
// extra or renumbered export fails. The lowest ordinal, 20, and the highest, 1203, also fix the
// expected base and size of the function table. Where a function has both an A and a W form, the W
// ordinal is the A one plus 1000, as with 20 and 1020.
const std::map<std::string, WORD> kExports = {
    {"WTInfoA", 20}, {"WTOpenA", 21}, {"WTClose", 22}, {"WTPacketsGet", 23}, {"WTPacket", 24},
    {"WTEnable", 40}, {"WTOverlap", 41}, {"WTConfig", 60}, {"WTGetA", 61}, {"WTSetA", 62},
    {"WTExtGet", 63}, {"WTExtSet", 64}, {"WTSave", 65}, {"WTRestore", 66}, {"WTPacketsPeek", 80},
    {"WTDataGet", 81}, {"WTDataPeek", 82}, {"WTQueueSizeGet", 84}, {"WTQueueSizeSet", 85},
    {"WTMgrOpen", 100}, {"WTMgrClose", 101}, {"WTMgrContextEnum", 120}, {"WTMgrContextOwner", 121},
    {"WTMgrDefContext", 122}, {"WTMgrDeviceConfig", 140}, {"WTMgrExt", 180}, {"WTMgrCsrEnable", 181},
    {"WTMgrCsrButtonMap", 182}, {"WTMgrCsrPressureBtnMarks", 183}, {"WTMgrCsrPressureResponse", 184},
    {"WTMgrCsrExt", 185}, {"WTQueuePacketsEx", 200}, {"WTMgrCsrPressureBtnMarksEx", 201},
    {"WTMgrConfigReplaceExA", 202}, {"WTMgrPacketHookExA", 203}, {"WTMgrPacketUnhook", 204},
    {"WTMgrPacketHookNext", 205}, {"WTMgrDefContextEx", 206}, {"OrvEventPacket", 598},
    {"OrvEvent", 599}, {"OrvEventEx", 600}, {"OrvelaGetOEMNumber", 601},
    {"OrvelaDoSpecialContextHandling", 602}, {"OrvelaTabletOnOff", 603}, {"OrvelaExtHook", 604},
    {"OrvelaVersion", 605}, {"OrvelaDoSpecialMouseData", 606}, {"WTInfoW", 1020}, {"WTOpenW", 1021},
    {"WTGetW", 1061}, {"WTSetW", 1062}, {"WTMgrConfigReplaceExW", 1202}, {"WTMgrPacketHookExW", 1203},
};

class MappedLibrary : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_path = ProgramDirectory() + L"\\Qor_Tablet.dll";
        // This flag maps the file as an image but neither calls DllMain nor loads the imported
        // DLLs. Sections lie at their virtual addresses, so an RVA added to the module handle is a
        // valid pointer. A plain data-file mapping would need each RVA translated through the
        // section table.
        m_module = LoadLibraryExW(m_path.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
        ASSERT_NE(m_module, nullptr);
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown even when the assertion in SetUp has failed, so the handle can
        // still be null here.
        if (m_module)
            FreeLibrary(m_module);
    }

    const BYTE* Base() const { return reinterpret_cast<const BYTE*>(m_module); }
    template <typename T>
    const T* At(DWORD rva) const { return reinterpret_cast<const T*>(Base() + rva); }
    // The headers of this program's own bitness: the DLL beside it is its twin.
    const IMAGE_NT_HEADERS* Headers() const
    {
        return At<IMAGE_NT_HEADERS>(reinterpret_cast<const IMAGE_DOS_HEADER*>(Base())->e_lfanew);
    }
    const IMAGE_DATA_DIRECTORY& Directory(int entry) const
    {
        return Headers()->OptionalHeader.DataDirectory[entry];
    }

    std::wstring m_path;
    HMODULE m_module = nullptr;
};

#if defined(_WIN64)
constexpr WORD kMachine = IMAGE_FILE_MACHINE_AMD64;
constexpr WORD kOptionalHeaderMagic = IMAGE_NT_OPTIONAL_HDR64_MAGIC;  // PE32+
#else
constexpr WORD kMachine = IMAGE_FILE_MACHINE_I386;
constexpr WORD kOptionalHeaderMagic = IMAGE_NT_OPTIONAL_HDR32_MAGIC;  // PE32
#endif

TEST_F(MappedLibrary, IsAWindowsDllOfTheProgramsBitness)
{
    EXPECT_EQ(Headers()->Signature, IMAGE_NT_SIGNATURE);
    EXPECT_EQ(Headers()->FileHeader.Machine, kMachine);
    EXPECT_TRUE(Headers()->FileHeader.Characteristics & IMAGE_FILE_DLL);
    EXPECT_EQ(Headers()->OptionalHeader.Magic, kOptionalHeaderMagic);
}

TEST_F(MappedLibrary, ExportsExactlyTheWintabTableUnderItsOrdinals)
{
    const auto& directory = Directory(IMAGE_DIRECTORY_ENTRY_EXPORT);
    // Address 0 means the image has no such directory. The test must stop here, or the DOS header
    // would be read as an export directory.
    ASSERT_NE(directory.VirtualAddress, 0u);
    const auto* exports = At<IMAGE_EXPORT_DIRECTORY>(directory.VirtualAddress);
    EXPECT_STREQ(At<char>(exports->Name), "Qor_Tablet.dll");
    EXPECT_EQ(exports->Base, 20u);
    // The function table has a slot for every ordinal between the lowest and the highest, gaps
    // included: 1184 slots.
    EXPECT_EQ(exports->NumberOfFunctions, 1203u - 20u + 1u);
    ASSERT_EQ(exports->NumberOfNames, kExports.size());

    const auto* functions = At<DWORD>(exports->AddressOfFunctions);
    const auto* names = At<DWORD>(exports->AddressOfNames);
    const auto* ordinals = At<WORD>(exports->AddressOfNameOrdinals);
    std::map<std::string, WORD> found;
    // The name and ordinal tables run in parallel. The stored ordinal is an index into the
    // function table, so the base is added to get the public one: index 0 becomes 20 for WTInfoA,
    // index 1000 becomes 1020 for WTInfoW.
    for (DWORD i = 0; i < exports->NumberOfNames; ++i)
        found[At<char>(names[i])] = static_cast<WORD>(ordinals[i] + exports->Base);
    EXPECT_EQ(found, kExports);

    std::set<WORD> filled;
    // The name table cannot show a function exported by ordinal alone, so this second pass
    // collects each slot with an address. Gaps between ordinals hold 0.
    for (DWORD i = 0; i < exports->NumberOfFunctions; ++i)
        if (functions[i] != 0)
            filled.insert(static_cast<WORD>(i + exports->Base));
    std::set<WORD> expected;
    for (const auto& entry : kExports)
        expected.insert(entry.second);
    EXPECT_EQ(filled, expected) << "only the named ordinals have an address";
}

TEST_F(MappedLibrary, ImportsOnlyWindowsSystemLibraries)
{
    const std::set<std::wstring> system = {L"kernel32.dll", L"user32.dll", L"advapi32.dll",
                                           L"msvcrt.dll", L"version.dll"};
    const auto& directory = Directory(IMAGE_DIRECTORY_ENTRY_IMPORT);
    ASSERT_NE(directory.VirtualAddress, 0u);
    // The descriptor array carries no count; it ends at an entry whose fields are zero, which the
    // test on Name detects.
    for (auto* import = At<IMAGE_IMPORT_DESCRIPTOR>(directory.VirtualAddress); import->Name; ++import) {
        std::string name = At<char>(import->Name);
        std::wstring lower(name.begin(), name.end());
        // Windows ignores case in DLL names and linkers record them in varying case, so both sides
        // are compared in lower case.
        std::transform(lower.begin(), lower.end(), lower.begin(), ::towlower);
        EXPECT_TRUE(system.count(lower)) << name;
    }
}

TEST_F(MappedLibrary, StatesItsVersionAsSevenFiveOneFortyThree)
{
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(m_path.c_str(), &ignored);
    ASSERT_GT(size, 0u);
    std::string data(size, '\0');
    ASSERT_TRUE(GetFileVersionInfoW(m_path.c_str(), 0, size, data.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The pointer returned leads into the data buffer, which must outlive each use of it.
    ASSERT_TRUE(VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    // Each half packs two 16-bit numbers: 0x00070005 is 7.5, and 0x0001002B is 1.43 because 0x2B
    // is 43.
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00070005u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x0001002Bu);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00070005u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0x0001002Bu);
    // The string block is named by language and code page in hex: 0409 is US English and 04B0 is
    // 1200, Unicode.
    for (const wchar_t* item : {L"\\StringFileInfo\\040904B0\\FileVersion", L"\\StringFileInfo\\040904B0\\ProductVersion"}) {
        wchar_t* text = nullptr;
        ASSERT_TRUE(VerQueryValueW(data.data(), item, reinterpret_cast<void**>(&text), &length)) << item;
        EXPECT_STREQ(text, L"7.5.1.43");
    }
}

// Strings 0 to 15 share one block; each entry is a length followed by that many characters.
std::map<int, std::wstring> StringBlockEntries(HMODULE module, WORD language)
{
    std::map<int, std::wstring> entries;
    // Type 6 is RT_STRING. Blocks are numbered from 1, as id / 16 + 1, so ids 0 to 15 are in block
    // 1.
    HRSRC resource = FindResourceExW(module, MAKEINTRESOURCEW(6), MAKEINTRESOURCEW(1), language);
    if (!resource)
        return entries;
    const auto* data = static_cast<const WCHAR*>(LockResource(LoadResource(module, resource)));
    for (int id = 0; id < 16; ++id) {
        const WORD length = *data++;
        // A zero length marks an id without a string. It is left out of the map, but its length
        // word has still been stepped over.
        if (length)
            entries[id] = std::wstring(data, length);
        // The text has no terminator, so the next entry is found only by skipping this one's exact
        // length; the entries must be walked in order.
        data += length;
    }
    return entries;
}

TEST_F(MappedLibrary, StringTableHoldsTheExtensionNamesInUsEnglish)
{
    const std::map<int, std::wstring> expected = {{2, L"Cursor Mask"}, {3, L"Sidepads (Deprecated)"},
                                                  {4, L"Glidebars"}, {5, L"Dialwheels"}, {6, L"Sidepads"}};
    EXPECT_EQ(StringBlockEntries(m_module, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)), expected);
    char name[256] = {};
    // LoadStringA returns the characters copied without the terminator: 8 for the first word, 1
    // space and 12 for the bracketed word make 21.
    EXPECT_EQ(LoadStringA(m_module, 3, name, sizeof name), 21);
    EXPECT_STREQ(name, "Sidepads (Deprecated)");
}

}  // namespace
}  // namespace qor::test
