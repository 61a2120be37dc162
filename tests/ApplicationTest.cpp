#include "u_Exception.h"
#include "u_SystemText.h"
#include "vcl_Application.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <objbase.h>

#include <functional>
#include <string>
#include <thread>

namespace {

// Runs the step on a thread of its own, which ends its COM apartment when done.
void OnOwnThread(const std::function<void()>& step)
{
    std::thread([&] {
        step();
        CoUninitialize();
    }).join();
}

// The first single-threaded apartment of a process is its main one.
bool InSingleThreadedApartment()
{
    APTTYPE type{};
    APTTYPEQUALIFIER qualifier{};
    return SUCCEEDED(CoGetApartmentType(&type, &qualifier)) && (type == APTTYPE_STA || type == APTTYPE_MAINSTA);
}

} // namespace

// The file dialogs need a single-threaded apartment; a thread that is in another can't have one.
TEST(Application, RefusesAThreadOfAnotherApartment)
{
    std::wstring message;
    OnOwnThread([&] {
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        try {
            Application().Initialize();
        } catch (const Exception& error) {
            message = error.Message();
        }
    });
    EXPECT_EQ(message, L"CoInitializeEx: " + SystemErrorText(static_cast<unsigned long>(RPC_E_CHANGED_MODE)));
}

// A thread already in a single-threaded apartment keeps it.
TEST(Application, TakesAThreadThatHasItsApartment)
{
    bool singleThreaded = false;
    OnOwnThread([&] {
        EXPECT_NO_THROW(Application().Initialize());
        EXPECT_NO_THROW(Application().Initialize());
        singleThreaded = InSingleThreadedApartment();
        CoUninitialize();
    });
    EXPECT_TRUE(singleThreaded);
}
