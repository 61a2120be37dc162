// A file dialog that fails is an error, never taken for the user's cancel.
#include "u_Exception.h"
#include "u_SystemText.h"
#include "vcl_Dialogs.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <objbase.h>

#include <string>
#include <thread>

namespace {

// The dialogs' COM objects can't be made on a thread that has not joined COM.
std::wstring ErrorOnThreadWithoutCom(bool folder)
{
    std::wstring message = L"no error";
    std::thread([&] {
        try {
            const std::wstring chosen =
                folder ? BrowseForFolder(nullptr, L"Select Directory", {}) : BrowseForFile(nullptr, false, {});
            message = L"chose \"" + chosen + L"\"";
        } catch (const Exception& error) {
            message = error.Message();
        }
    }).join();
    return message;
}

TEST(Dialogs, FailureRaisesTheSystemsText)
{
    // Wine's message table has no text for this code; the message then gives the code.
    const std::wstring system = SystemErrorText(static_cast<unsigned long>(CO_E_NOTINITIALIZED));
    const std::wstring expected = L"The dialog failed: " + system;
    EXPECT_EQ(ErrorOnThreadWithoutCom(false), expected);
    EXPECT_EQ(ErrorOnThreadWithoutCom(true), expected);
}

} // namespace
