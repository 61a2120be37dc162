#include "vcl_Application.h"

#include "vcl_Form.h"

#include "u_Exception.h"
#include "u_ProgramFolder.h"
#include "u_SystemText.h"

#include <commctrl.h>
#include <objbase.h>

TApplication& Application()
{
    static TApplication application;
    return application;
}

void TApplication::Initialize()
{
    // The file dialogs need a single-threaded apartment: in any other they quietly show nothing.
    const HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    if (FAILED(result))
        throw Exception(L"CoInitializeEx: " + SystemErrorText(static_cast<unsigned long>(result)));
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES | ICC_TAB_CLASSES};
    InitCommonControlsEx(&controls);
    SetExceptionReport({[](const std::exception& error) noexcept { Application().HandleException(error); },
                        []() noexcept { Application().HandleUnknownException(); }});
}

void TApplication::AddForm(std::unique_ptr<TForm> form)
{
    if (!FMainForm) {
        FMainForm = form.get();
        FMainForm->SetCloseAction([this] { Terminate(); });
    }
    FForms.push_back(std::move(form));
}

void TApplication::CreationStep(TForm& form)
{
    form.DoCreate();
}

void TApplication::DestroyForms() noexcept
{
    FMainForm = nullptr;
    while (!FForms.empty())
        FForms.pop_back();
}

HWND TApplication::MainFormHandle() const noexcept
{
    return FMainForm ? FMainForm->Handle() : nullptr;
}

std::wstring TApplication::ExeName() const
{
    return ProgramPath();
}

std::wstring TApplication::ExeFolder() const
{
    return ProgramFolder();
}

void TApplication::Run()
{
    if (FMainForm)
        FMainForm->Show();
    while (!FTerminated) {
        MSG message;
        if (GetMessageW(&message, nullptr, 0, 0) <= 0) {
            FTerminated = true;
            break;
        }
        Dispatch(message);
    }
}

void TApplication::ProcessMessages()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        // The end asked for inside a nested loop is kept: the outer loop ends once control is back there.
        if (message.message == WM_QUIT) {
            FTerminated = true;
            continue;
        }
        Dispatch(message);
    }
}

void TApplication::Terminate()
{
    PostQuitMessage(0);
}

void TApplication::AddModelessDialog(HWND dialog)
{
    FModelessDialogs.push_back(dialog);
}

void TApplication::RemoveModelessDialog(HWND dialog) noexcept
{
    std::erase(FModelessDialogs, dialog);
}

void TApplication::Dispatch(MSG& message)
{
    // The main form's keys work in its modeless dialogs too: F3 in its Find dialog finds the next match.
    if (FMainForm && FMainForm->TranslateShortcut(message))
        return;
    // By index: a dialog that a key closes leaves the list while IsDialogMessage runs.
    for (size_t i = 0; i < FModelessDialogs.size(); ++i)
        if (IsDialogMessageW(FModelessDialogs[i], &message))
            return;
    if (FMainForm && FMainForm->PreTranslateMessage(message))
        return;
    if (FMainForm && IsDialogMessageW(FMainForm->Handle(), &message))
        return;
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

void TApplication::HandleException(const std::exception& error) noexcept
{
    try {
        ShowReport(ExceptionMessage(error));
    } catch (...) {
        ShowReport(L"Out of memory");
    }
}

void TApplication::HandleUnknownException() noexcept
{
    ShowReport(L"Unknown exception");
}

void TApplication::ShowReport(const std::wstring& message) noexcept
{
    try {
        // As the VCL's report does: a full stop only after a character that sorts after '.', so that
        // a message ending in '.', '!' or ')' keeps its own end.
        std::wstring text = message;
        if (!text.empty() && text.back() > L'.')
            text += L'.';
        MessageBoxW(MainFormHandle(), text.c_str(), Title.c_str(), MB_ICONERROR | MB_OK);
    } catch (...) {
        MessageBoxW(MainFormHandle(), L"Out of memory.", Title.c_str(), MB_ICONERROR | MB_OK);
    }
}
