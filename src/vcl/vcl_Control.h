#pragma once

#include "vcl_ControlOwner.h"
#include "vcl_Dpi.h"
#include "vcl_FormDescription.h"
#include "vcl_Window.h"

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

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

// Makes the control of a row whose kind the toolkit does not make itself (the log view); the program
// hands the form one for each such kind it describes.
struct TControlFactory {
    TControlKind Kind;
    std::function<std::unique_ptr<TControl>(const TControlDescription& row, const TCreateContext& context)> Make;
};

template <class T>
TControlFactory ControlFactory(TControlKind kind)
{
    return {kind, [](const TControlDescription& row, const TCreateContext& context) -> std::unique_ptr<TControl> {
                return std::make_unique<T>(row, context);
            }};
}

// A child window of a control, in the form's font; nullptr when the system could not make it.
HWND CreateChildWindow(const wchar_t* windowClass, const wchar_t* text, DWORD style, DWORD exStyle, const RECT& r,
                       HWND parent, int id, HFONT font, void* creationParameter = nullptr);
// A WM_CTLCOLOR* answer: the text's colour and its background's, both system colours, so that the
// text shows in every colour scheme; the brush is the system's own, which follows the scheme.
HBRUSH SystemColors(HDC dc, int text, int background);
// WS_TABSTOP for a row with a place in the tab order.
DWORD TabStop(const TControlDescription& d);
