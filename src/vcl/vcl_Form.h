#pragma once

#include "vcl_Controls.h"
#include "vcl_FormDescription.h"
#include "vcl_Handles.h"
#include "vcl_Object.h"

#include <windows.h>

#include <shellapi.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// A top-level window whose controls are made from a form description. Exceptions raised while it
// handles a message go to the application's standard report and never reach the platform.
class TForm : public TObject {
public:
    explicit TForm(const TFormDescription& description);
    ~TForm() override;

    HWND Handle() const noexcept { return FWindow.Get(); }
    void Show();
    // Closing the main form ends the application.
    virtual void Close();
    // Keys the form acts on before the focused control sees them (Ctrl+Tab). True when handled.
    bool PreTranslateMessage(const MSG& message);

    // The control of the given name and class.
    template <class T>
    T& Find(const wchar_t* name) const
    {
        for (const auto& control : FControls)
            if (control->Name() == name)
                if (auto* typed = dynamic_cast<T*>(control.get()))
                    return *typed;
        throw std::logic_error("the form description has no such control");
    }

    TNotifyEvent OnCreate;

protected:
    // Runs OnCreate, reporting what it raises; the derived form calls it once its fields are set.
    void DoCreate();
    virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void CreateControls(const TFormDescription& description);
    void ApplyTabOrder(const TFormDescription& description);
    void NameFieldsByLabels(const TFormDescription& description);
    TControl* FindControl(HWND window) const;
    void DropFiles(HDROP drop);
    SIZE DesignFrameSize() const;
    void MakeFont();
    void ChangeDpi(UINT dpi, const RECT& suggested);

    TWindowHandle FWindow;
    TGdiObject<HFONT> FFont;
    UINT FDpi = 96;
    int FDesignClientWidth = 0;
    int FDesignClientHeight = 0;
    std::wstring FFontName;
    int FFontHeight = 0;
    std::vector<std::unique_ptr<TControl>> FControls;
};
