#include "vcl_Dialogs.h"

#include "u_CoTaskMem.h"
#include "u_Exception.h"
#include "u_InterfacePtr.h"
#include "u_SystemText.h"

#include <shobjidl.h>

#include <vector>

namespace {

// Raises Exception with the system's text for a failure (its code where the system has none).
void Check(HRESULT result)
{
    if (FAILED(result))
        throw Exception(L"The dialog failed: " + SystemErrorText(static_cast<unsigned long>(result)));
}

// The file types a Save dialog offers, and the extension it adds to a bare name.
struct TSaveTypes {
    std::span<const TFileType> Types;
    const wchar_t* DefaultExtension = nullptr;
};

// Gives the activation back to a dialog's owner once the dialog has closed, where the owner (or a
// window of its own, its Find dialog) had it as the dialog opened. Wine's item dialog leaves a hidden
// window of its own (its "idlg_container_pane") active as it closes, until the dialog object goes;
// the system then activates whichever window is next in line, another program's as often as not,
// and typed keys reach no window of the owner's until a click.
class TOwnerActivation {
public:
    explicit TOwnerActivation(HWND owner) : FOwner(owner), FHadIt(owner && OwnersOwn(owner, GetForegroundWindow())) {}
    ~TOwnerActivation()
    {
        if (FHadIt && !OwnersOwn(FOwner, GetForegroundWindow()))
            SetForegroundWindow(FOwner);
    }
    TOwnerActivation(const TOwnerActivation&) = delete;
    TOwnerActivation& operator=(const TOwnerActivation&) = delete;

private:
    static bool OwnersOwn(HWND owner, HWND window)
    {
        return window && (window == owner || GetWindow(window, GW_OWNER) == owner);
    }

    HWND FOwner;
    bool FHadIt;
};

// The path the user chose in a common item dialog; empty when the user cancelled it. A dialog that
// fails raises Exception with the system's text.
std::wstring ShowItemDialog(REFCLSID dialogClass, HWND owner, FILEOPENDIALOGOPTIONS extraOptions,
                            const std::wstring& title, const TDialogStart& start, const TSaveTypes& saveTypes = {})
{
    TInterfacePtr<IFileDialog> dialog;
    Check(CoCreateInstance(dialogClass, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(dialog.Put())));
    FILEOPENDIALOGOPTIONS options = 0;
    Check(dialog->GetOptions(&options));
    Check(dialog->SetOptions(options | FOS_FORCEFILESYSTEM | extraOptions));
    if (!title.empty())
        Check(dialog->SetTitle(title.c_str()));
    // A folder that the shell can't name leaves the dialog where it would open anyway.
    if (TInterfacePtr<IShellItem> folder;
        !start.Folder.empty() &&
        SUCCEEDED(SHCreateItemFromParsingName(start.Folder.c_str(), nullptr, IID_PPV_ARGS(folder.Put()))))
        Check(dialog->SetFolder(folder.Get()));
    if (!start.FileName.empty())
        Check(dialog->SetFileName(start.FileName.c_str()));
    if (!saveTypes.Types.empty()) {
        std::vector<COMDLG_FILTERSPEC> fileTypes;
        for (const TFileType& type : saveTypes.Types)
            fileTypes.push_back({type.Name, type.Pattern});
        Check(dialog->SetFileTypes(static_cast<UINT>(fileTypes.size()), fileTypes.data()));
        Check(dialog->SetDefaultExtension(saveTypes.DefaultExtension));
    }
    const HRESULT shown = [&] {
        const TOwnerActivation activation(owner);
        return dialog->Show(owner);
    }();
    if (shown == HRESULT_FROM_WIN32(ERROR_CANCELLED))
        return {};
    Check(shown);
    TInterfacePtr<IShellItem> item;
    Check(dialog->GetResult(item.Put()));
    wchar_t* name = nullptr;
    Check(item->GetDisplayName(SIGDN_FILESYSPATH, &name));
    const TCoTaskMem<wchar_t> path(name);
    return path.Get();
}

const wchar_t* Caption(TMsgDlgType type)
{
    switch (type) {
    case TMsgDlgType::mtWarning:
        return L"Warning";
    case TMsgDlgType::mtError:
        return L"Error";
    case TMsgDlgType::mtInformation:
        return L"Information";
    case TMsgDlgType::mtConfirmation:
        return L"Confirm";
    }
    return L"";
}

UINT Icon(TMsgDlgType type)
{
    switch (type) {
    case TMsgDlgType::mtWarning:
        return MB_ICONWARNING;
    case TMsgDlgType::mtError:
        return MB_ICONERROR;
    case TMsgDlgType::mtInformation:
        return MB_ICONINFORMATION;
    case TMsgDlgType::mtConfirmation:
        return MB_ICONQUESTION;
    }
    return 0;
}

UINT Buttons(std::initializer_list<TMsgDlgBtn> buttons)
{
    bool yes = false, no = false, cancel = false;
    for (const TMsgDlgBtn button : buttons) {
        yes |= button == TMsgDlgBtn::mbYes;
        no |= button == TMsgDlgBtn::mbNo;
        cancel |= button == TMsgDlgBtn::mbCancel;
    }
    if (yes && no)
        return cancel ? MB_YESNOCANCEL : MB_YESNO;
    return cancel ? MB_OKCANCEL : MB_OK;
}

} // namespace

int MessageDlg(HWND owner, const std::wstring& message, TMsgDlgType type,
               std::initializer_list<TMsgDlgBtn> buttons, int helpContext)
{
    MSGBOXPARAMSW params{};
    params.cbSize = sizeof(params);
    params.hwndOwner = owner;
    params.lpszText = message.c_str();
    params.lpszCaption = Caption(type);
    params.dwStyle = Icon(type) | Buttons(buttons);
    params.dwContextHelpId = static_cast<DWORD_PTR>(helpContext);
    return MessageBoxIndirectW(&params);
}

std::wstring BrowseForFile(HWND owner, bool save, const TDialogStart& start)
{
    return save ? ShowItemDialog(CLSID_FileSaveDialog, owner, 0, L"", start)
                : ShowItemDialog(CLSID_FileOpenDialog, owner, FOS_FILEMUSTEXIST, L"", start);
}

std::wstring BrowseForSaveFile(HWND owner, const std::wstring& title, const TDialogStart& start,
                               std::span<const TFileType> types, const wchar_t* defaultExtension)
{
    return ShowItemDialog(CLSID_FileSaveDialog, owner, 0, title, start, {types, defaultExtension});
}

std::wstring BrowseForFolder(HWND owner, const std::wstring& title, const TDialogStart& start)
{
    return ShowItemDialog(CLSID_FileOpenDialog, owner, FOS_PICKFOLDERS, title, start);
}
