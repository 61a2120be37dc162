#pragma once

#include "vcl_ExceptionReport.h"

#include <windows.h>

#include <exception>
#include <memory>
#include <string>
#include <vector>

class TForm;

// The program's message loop, its forms and its standard report of exceptions.
class TApplication {
public:
    // Sets up COM and the common controls for this thread, and installs the standard report.
    void Initialize();

    // The caption of the standard report.
    std::wstring Title;

    // Creates a form, then runs its creation step (OnCreate) on the whole form. The first form made
    // is the main form: closing it ends the application. The forms live until DestroyForms.
    template <class T>
    T& CreateForm()
    {
        auto form = std::make_unique<T>();
        T& created = *form;
        AddForm(std::move(form));
        CreationStep(created);
        return created;
    }
    void DestroyForms() noexcept;

    // Shows the main form and handles messages until the application is terminated.
    void Run();
    // Handles every message that is waiting, then returns.
    void ProcessMessages();
    // A modeless dialog's keys reach it through both message loops while it is listed here.
    void AddModelessDialog(HWND dialog);
    void RemoveModelessDialog(HWND dialog) noexcept;
    // Asks the message loop to end.
    void Terminate();
    bool Terminated() const noexcept { return FTerminated; }

    // The standard report: a box with the error icon, the title as caption, and the message.
    void HandleException(const std::exception& error) noexcept;
    void HandleUnknownException() noexcept;

    TForm* MainForm() const noexcept { return FMainForm; }
    HWND MainFormHandle() const noexcept;
    // The full path of the running program.
    std::wstring ExeName() const;
    // The folder of the program's file, ending in "\".
    std::wstring ExeFolder() const;

private:
    void AddForm(std::unique_ptr<TForm> form);
    static void CreationStep(TForm& form);
    void Dispatch(MSG& message);
    void ShowReport(const std::wstring& message) noexcept;

    std::vector<std::unique_ptr<TForm>> FForms;
    TForm* FMainForm = nullptr;
    std::vector<HWND> FModelessDialogs;
    bool FTerminated = false;
};

TApplication& Application();
