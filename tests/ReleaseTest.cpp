#include "Pellwick_version.h"
#include "TempFolder.h"
#include "u_ProgramFolder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

namespace {

std::wstring VersionText(const std::vector<BYTE>& info, const wchar_t* name)
{
    void* value = nullptr;
    UINT length = 0;
    const std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    if (!VerQueryValueW(info.data(), key.c_str(), &value, &length) || length == 0)
        return {};
    return static_cast<const wchar_t*>(value);
}

TEST(Release, ProgramFileCarriesIconAndVersion)
{
    const std::wstring program = ProgramFolder() + L"Pellwick.exe";
    std::vector<BYTE> info(GetFileVersionInfoSizeW(program.c_str(), nullptr));
    ASSERT_FALSE(info.empty());
    ASSERT_TRUE(GetFileVersionInfoW(program.c_str(), 0, static_cast<DWORD>(info.size()), info.data()));
    EXPECT_EQ(VersionText(info, L"ProductName"), L"Pellwick");
    EXPECT_EQ(VersionText(info, L"FileDescription"), L"Pellwick");
    EXPECT_EQ(VersionText(info, L"ProductVersion"), L"" PELLWICK_VERSION_TEXT);

    const HMODULE module = LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    EXPECT_NE(FindResourceW(module, L"MAINICON", MAKEINTRESOURCEW(14)), nullptr) << "no icon group";
    FreeLibrary(module);
}

} // namespace
