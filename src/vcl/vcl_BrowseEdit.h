#pragma once

#include "vcl_AccessibleName.h"
#include "vcl_Container.h"
#include "vcl_Handles.h"

#include <string>

// An edit box with a browse button 18 pixels wide at its right.
class TBrowseEdit : public TContainer {
public:
    HWND InputHandle() const noexcept override { return FEdit.Get(); }
    // The name that assistive tools give the field: its label's text.
    void SetAccessibleName(const std::wstring& name) { FEditName.Set(FEdit.Get(), name); }
    HWND BrowseButton() const noexcept { return FButton.Get(); }

    bool OwnsWindow(HWND window) const override;
    void Command(HWND from, WORD code) override;
    HBRUSH ControlColor(HWND from, HDC dc) override;
    void ChangeDpi(UINT dpi, HFONT font) override;

protected:
    TBrowseEdit(const TControlDescription& description, const TCreateContext& context);
    // Makes the field's windows: its container, the edit box with the platform's path completion
    // (completion: files or folders, as SHACF_ flags) and the browse button. The most-derived class
    // calls it.
    void CreateHandles(const TControlDescription& description, const TCreateContext& context, DWORD completion);
    void Place(const RECT& bounds) override;
    // The folder that a relative path in the field counts from.
    const std::wstring& BaseFolder() const noexcept { return FBaseFolder; }
    // Asks the user for a path; empty when the user cancelled.
    virtual std::wstring Browse() = 0;

private:
    static LRESULT CALLBACK EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                     DWORD_PTR self);
    // Opens the browse dialog; the path chosen becomes the text, and the focus stays in the field.
    void BrowseIntoField();

    TWindowHandle FEdit;
    TWindowHandle FButton;
    // Declared after the windows they name, so that they let go first.
    TAccessibleName FEditName;
    TAccessibleName FButtonName;
    std::wstring FBaseFolder;
    bool FFocusButtonFace;
};

// The browse button opens the standard Open or Save dialog.
class TAdvFileNameEdit : public TBrowseEdit {
public:
    TAdvFileNameEdit(const TControlDescription& description, const TCreateContext& context);

protected:
    std::wstring Browse() override;

private:
    bool FSaveDialog;
};

// The browse button opens a folder browser.
class TAdvDirectoryEdit : public TBrowseEdit {
public:
    TAdvDirectoryEdit(const TControlDescription& description, const TCreateContext& context);

protected:
    std::wstring Browse() override;

private:
    std::wstring FBrowseDialogText;
};
