#include "u_SystemText.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

TEST(SystemErrorText, TrimmedPlatformMessage)
{
    const std::wstring text = SystemErrorText(ERROR_FILE_NOT_FOUND);
    ASSERT_FALSE(text.empty());
    EXPECT_GT(text.back(), L' ');
    EXPECT_NE(text.back(), L'.');
}

TEST(SystemErrorText, InsertFilledAndNumberWhereThereIsNoText)
{
    const std::wstring text = SystemErrorText(ERROR_BAD_EXE_FORMAT, L"C:\\tools\\x.exe");
    EXPECT_NE(text.find(L"C:\\tools\\x.exe"), std::wstring::npos) << ::testing::PrintToString(text);
    EXPECT_EQ(text.find(L"%1"), std::wstring::npos);
    // The customer bit: no system message has such a code.
    EXPECT_EQ(SystemErrorText(0x2000ABCDu), L"(error 0x2000ABCD)");
    EXPECT_EQ(SystemErrorText(0xFFFFu), L"(error 65535)");
}

} // namespace
