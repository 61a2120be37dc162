#pragma once

#include "TempFolder.h"
#include "frm_Main.h"
#include "u_AppTitle.h"
#include "u_ProgramFolder.h"
#include "vcl_Application.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <functional>
#include <thread>

// The main window in this process, with the scripted tool standing in as the packer tool.
class MainWindowTest : public ::testing::Test {
protected:
    // As the program's entry sets it up.
    static void SetUpTestSuite()
    {
        Application().Title = AppTitle;
        Application().Initialize();
    }

    void SetUp() override
    {
        Form = &Application().CreateForm<TfrmMain>();
        Form->Show();
        Application().ProcessMessages();
        WriteFileBytes(Input(), "root");
    }

    void TearDown() override
    {
        SetEnvironmentVariableW(L"PELLWICK_TOOL_SCRIPT", nullptr);
        Application().DestroyForms();
    }

    static void Click(TControl& button) { SendMessageW(button.Handle(), BM_CLICK, 0, 0); }

    // Clicks a page's tab as the user's mouse would.
    void ClickTab(int index)
    {
        RECT item{};
        SendMessageW(Form->pgc1.Handle(), TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
        const LPARAM at = MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);
        SendMessageW(Form->pgc1.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(Form->pgc1.Handle(), WM_LBUTTONUP, 0, at);
        Application().ProcessMessages();
    }

    static void Type(TControl& field, const std::wstring& text) { SetWindowTextW(field.InputHandle(), text.c_str()); }

    // What the scripted tool does when the window starts it.
    static void Script(const std::wstring& steps) { SetEnvironmentVariableW(L"PELLWICK_TOOL_SCRIPT", steps.c_str()); }

    std::wstring Input() const { return Temp.Path() + L"dbRoot.v5"; }
    std::wstring UnpackParams() const { return L"unpack " + Input() + L" " + Temp.Path() + L"out\\"; }
    std::wstring Echo(const std::wstring& params) const
    {
        return L">> " + ProgramFolder() + L"PellwickPy\\PellwickPy.exe " + params + L" [" + ProgramFolder() + L"]\r\n";
    }

    void FillUnpack()
    {
        Type(Form->edtOpenFileUnpack, Input());
        Type(Form->diredtUnpack, Temp.Path() + L"out");
    }

    // What the system sends when the window moves to a monitor of the given DPI: the suggested
    // rectangle holds the design's client size at that DPI inside the frame the window has now.
    void ChangeDpi(int dpi)
    {
        RECT window{};
        RECT client{};
        GetWindowRect(Form->Handle(), &window);
        GetClientRect(Form->Handle(), &client);
        const RECT frame{40, 30, 40 + MulDiv(559, dpi, 96) + (window.right - window.left) - client.right,
                         30 + MulDiv(316, dpi, 96) + (window.bottom - window.top) - client.bottom};
        SendMessageW(Form->Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&frame));
    }

    // The log shows new text a few times a second; this waits until it has.
    static void LetTheLogCatchUp()
    {
        Sleep(150);
        Application().ProcessMessages();
    }

    // A save of the log goes on on a thread of its own; this waits for its end, as the window hears of it.
    void LetTheSaveEnd()
    {
        for (int waited = 0; waited < 30'000 && Form->mmoLog.Saving(); waited += 5) {
            Application().ProcessMessages();
            Sleep(5);
        }
        ASSERT_FALSE(Form->mmoLog.Saving()) << "the save went on for 30 s";
    }

    // Does something from another thread after a pause, as a user acting during a run.
    static std::thread Later(DWORD ms, std::function<void()> action)
    {
        return std::thread([ms, action = std::move(action)] {
            Sleep(ms);
            action();
        });
    }

    TTempFolder Temp;
    TfrmMain* Form = nullptr;
};
