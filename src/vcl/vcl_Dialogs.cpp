#include "vcl_Dialogs.h"

#include "vcl_Application.h"

#include "u_InterfacePtr.h"

#include <shobjidl.h>

namespace {

// The path the user chose in a common item dialog, or empty.
std::wstring ShowItemDialog(REFCLSID dialogClass, HWND owner, FILEOPENDIALOGOPTIONS extraOptions,
                            const std::wstring& title, const TDialogStart& start)
{
    TInterfacePtr<IFileDialog> dialog;
    if (FAILED(CoCreateInstance(dialogClass, nullptr, CLSCTX_INPROC_SERVER, IID_IFileDialog,
                                reinterpret_cast<void**>(dialog.Put()))))
        return {};
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    dialog->SetOptions(options | FOS_FORCEFILESYSTEM | extraOptions);
    if (!title.empty())
        dialog->SetTitle(title.c_str());
    // A folder that the shell can't name leaves the dialog where it would open anyway.
    if (TInterfacePtr<IShellItem> folder;
        !start.Folder.empty() && SUCCEEDED(SHCreateItemFromParsingName(start.Folder.c_str(), nullptr, IID_IShellItem,
                                                                      reinterpret_cast<void**>(folder.Put()))))
        dialog->SetFolder(folder.Get());
    if (!start.FileName.empty())
        dialog->SetFileName(start.FileName.c_str());
    if (FAILED(dialog->Show(owner)))
        return {};
    TInterfacePtr<IShellItem> item;
    if (FAILED(dialog->GetResult(item.Put())))
        return {};
    wchar_t* path = nullptr;
    if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &path)))
        return {};
    std::wstring result = path;
    CoTaskMemFree(path);
    return result;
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

int MessageDlg(const std::wstring& message, TMsgDlgType type, std::initializer_list<TMsgDlgBtn> buttons,
               int helpContext)
{
    MSGBOXPARAMSW params{};
    params.cbSize = sizeof(params);
    params.hwndOwner = Application().MainFormHandle();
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

std::wstring BrowseForFolder(HWND owner, const std::wstring& title, const TDialogStart& start)
{
    return ShowItemDialog(CLSID_FileOpenDialog, owner, FOS_PICKFOLDERS, title, start);
}
