#pragma once

#include "u_TextSearch.h"
#include "vcl_ControlOwner.h"

#include <windows.h>

#include <memory>
#include <optional>

// The system's modeless Find dialog, as Notepad shows it: find what, match case, whole word, up and
// down. Its owner hears from it by the registered message Message(), and reads each with Request.
class TFindDialog {
public:
    // While open, the dialog is on the given list of the message loop's modeless dialogs.
    explicit TFindDialog(TModelessDialogs dialogs);
    ~TFindDialog();
    TFindDialog(const TFindDialog&) = delete;
    TFindDialog& operator=(const TFindDialog&) = delete;

    static UINT Message();

    // Opens the dialog over owner with the search filled in, or brings it forward as it is with what
    // in it. Raises Exception when the system can't open it.
    void Show(HWND owner, const TTextSearch& search);
    void Close();
    HWND Handle() const noexcept { return FDialog; }

    // The search that a message of the dialog asks for; nothing when it tells of the dialog closing,
    // or when it carries anything but the open dialog's own request (another process posted it).
    std::optional<TTextSearch> Request(LPARAM lParam);
    // The search that the open dialog shows now, as its Find Next would ask it; nothing while it is
    // closed.
    std::optional<TTextSearch> Shown() const;

private:
    // What the open dialog reads and writes, at one address for as long as it is open.
    struct TRequest;
    std::unique_ptr<TRequest> FRequest;
    TModelessDialogs FDialogs;
    HWND FDialog = nullptr;
};
