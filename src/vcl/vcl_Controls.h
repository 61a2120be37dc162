#pragma once

#include "vcl_AccessibleName.h"
#include "vcl_ControlOwner.h"
#include "vcl_Dpi.h"
#include "vcl_FormDescription.h"
#include "vcl_Handles.h"
#include "vcl_Window.h"

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

// How a control is made: its parent window, its identifier, the scale of the window's DPI, its font,
// the folder that relative paths in its text count from, and what the form's owner lends it.
struct TCreateContext {
    HWND Parent;
    int Id;
    UINT Dpi;
    HFONT Font;
    std::wstring_view BaseFolder;
    const TControlOwner& Owner;
};

// A window on a form, made from one row of the form description. It keeps its place relative to
// the sides of its parent that it is anchored to.
class TControl : public TWindowOwner {
public:
    const std::wstring& Name() const noexcept { return FName; }
    // The window that child controls are put in, and the one the user types into.
    virtual HWND ContainerHandle() const noexcept { return Handle(); }
    virtual HWND InputHandle() const noexcept { return Handle(); }

    std::wstring Text() const;
    void SetText(const std::wstring& text);
    bool Enabled() const;
    void SetEnabled(bool enabled);

    // Messages that the form routes to the control that owns the window they came from.
    virtual bool OwnsWindow(HWND window) const { return window == Handle(); }
    virtual void Command(HWND /*from*/, WORD /*code*/) {}
    virtual LRESULT Notify(const NMHDR& /*header*/) { return 0; }
    virtual HBRUSH ControlColor(HWND /*from*/, HDC /*dc*/) { return nullptr; }

    // Moves the control after its parent was resized.
    virtual void Realign();
    // Takes the window's new DPI and the font made for it; Realign then puts the control in place.
    virtual void ChangeDpi(UINT dpi, HFONT font);

protected:
    TControl(const TControlDescription& description, const TCreateContext& context);
    // Makes the control's window, at the place of its row and in the form's font. The most-derived
    // class calls it, so that a window of our own classes finds its owner whole from its first
    // message; boundOwner is that owner, as the class's BoundWindowProc takes it (nullptr for a
    // system class).
    void CreateHandle(const TCreateContext& context, const wchar_t* windowClass, const wchar_t* windowText,
                      DWORD style, DWORD exStyle = 0, void* boundOwner = nullptr);
    virtual void Place(const RECT& bounds);
    // Pixels at 96 DPI in pixels at the window's DPI.
    int Scale(int pixelsAt96) const { return ScaleToDpi(pixelsAt96, FDpi); }

private:
    std::wstring FName;
    const TControlDescription& FRow;
    UINT FDpi;
    UINT FCreatedDpi;
    SIZE FParentAtCreation;
};

// A line of text that sizes itself to its text in its font (the VCL's AutoSize): its row gives only
// where it starts.
class TLabel : public TControl {
public:
    TLabel(const TControlDescription& description, const TCreateContext& context);
    HBRUSH ControlColor(HWND from, HDC dc) override;

protected:
    void Place(const RECT& bounds) override;
};

class TButton : public TControl {
public:
    TButton(const TControlDescription& description, const TCreateContext& context);
    // The window outlives the button's members by a little (TWindowOwner destroys it): the focus it
    // loses as it goes must not reach a handler that has gone.
    ~TButton() override;
    void Command(HWND from, WORD code) override;
    // Draws the button as the default one (BS_DEFPUSHBUTTON), or as a plain one.
    void SetDefault(bool isDefault);

    TNotifyEvent OnClick;
    // The focus came to the button, or left it for the window given (none: for no window).
    std::function<void(HWND focus)> OnFocusMoved;

private:
    static LRESULT CALLBACK ButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                       DWORD_PTR self);
};

// A drop-down list that accepts only its items: typing a letter picks the item that begins with it.
// Its box is as tall as its row.
class TComboBox : public TControl {
public:
    TComboBox(const TControlDescription& description, const TCreateContext& context);

    int ItemIndex() const;
    void SetItemIndex(int index);

protected:
    void Place(const RECT& bounds) override;
};

class TTabSheet;

// A row of tabs, one per page; the page of the selected tab is shown.
class TPageControl : public TControl {
public:
    TPageControl(const TControlDescription& description, const TCreateContext& context);

    void AddPage(TTabSheet& page);
    int ActivePageIndex() const;
    void SetActivePageIndex(int index);
    // Ctrl+Tab and Ctrl+Shift+Tab: the next or the previous page, round.
    void SelectNextPage(bool forward);

    LRESULT Notify(const NMHDR& header) override;
    void Realign() override;
    void ChangeDpi(UINT dpi, HFONT font) override;

    // The rectangle within the page control that a page fills.
    RECT PageBounds() const;

private:
    void SetTabPadding(UINT dpi);

    std::vector<TTabSheet*> FPages;
};

// A plain window that holds other controls, and passes what they report on to the form.
class TContainer : public TControl {
protected:
    using TControl::TControl;
    // Makes the container's window; the most-derived class calls it, as CreateHandle.
    void CreateContainerHandle(const TCreateContext& context, const wchar_t* windowText);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class TTabSheet : public TContainer {
public:
    TTabSheet(const TControlDescription& description, const TCreateContext& context, TPageControl& owner);
    void Realign() override {}
    void SetBounds(const RECT& bounds) { Place(bounds); }
};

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
