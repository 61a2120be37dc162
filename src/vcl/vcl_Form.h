#pragma once

#include "vcl_Action.h"
#include "vcl_Control.h"
#include "vcl_DialogManager.h"
#include "vcl_FormDescription.h"
#include "vcl_Handles.h"
#include "vcl_Window.h"
#include "u_Exception.h"

#include <windows.h>

#include <shellapi.h>

#include <functional>
#include <memory>
#include <source_location>
#include <string>
#include <vector>

// A top-level window whose controls are made from a form description. Exceptions raised while it
// handles a message go to the application's standard report and never reach the platform.
class TForm : public TWindowOwner {
public:
    // baseFolder: the folder that relative paths in the form's fields count from, ending in "\".
    // owner: what the form's controls get from its owner. factories: the makers of the kinds of
    // control that the toolkit does not make. Raises EAssertionFailed for a row of a kind that none makes.
    TForm(const TFormDescription& description, std::wstring baseFolder, TControlOwner owner,
          const std::vector<TControlFactory>& factories = {});
    ~TForm() override;

    void Show();
    // Does what closing the form is set to do: hide it, unless the application set otherwise.
    virtual void Close();
    void SetCloseAction(std::function<void()> action) { FCloseAction = std::move(action); }
    // The form's shortcuts, for a key pressed in the form or in a modeless dialog that the form owns
    // (its Find dialog), before the dialog or the focused control sees it. True when handled.
    bool TranslateShortcut(const MSG& message);
    // Keys the form acts on before the focused control sees them, as a dialog does (Tab, Ctrl+Tab,
    // Enter). True when handled.
    bool PreTranslateMessage(const MSG& message);

    // Keys of the window's own (an accelerator table), from the actions' shortcuts: each works
    // wherever the focus is in the form, and the focused control never sees it. Raises Exception when
    // the system can't make the table.
    void SetShortcuts(const std::vector<TAction>& actions);

    // The window within the form that has the focus, or had it when the form was last active.
    HWND FocusedWindow() const;
    // Puts the focus in the control (WM_NEXTDLGCTL); an inactive form gives it when it is activated.
    void FocusControl(const TControl& control);

    // The control of the given name and class. Raises EAssertionFailed, naming both, where the form
    // has none.
    template <class T>
    T& Find(const wchar_t* name) const
    {
        for (const auto& control : FControls)
            if (control->Name() == name)
                if (auto* typed = dynamic_cast<T*>(control.get()))
                    return *typed;
        // This function's own name is the one standard place that spells out T.
        throw EAssertionFailed(NoSuchControl(name, std::source_location::current().function_name()));
    }

    TNotifyEvent OnCreate;
    TNotifyEvent OnActivate;

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    friend class TApplication;
    static std::wstring NoSuchControl(const wchar_t* name, const char* finder);
    // Runs OnCreate, reporting what it raises. CreateForm calls it once the derived form is whole.
    void DoCreate();
    void CreateControls(const TFormDescription& description, const std::vector<TControlFactory>& factories);
    void StackControls();
    void NameFieldsByLabels(const TFormDescription& description);
    TControl* FindControl(HWND window) const;
    void DropFiles(HDROP drop);
    SIZE DesignFrameSize() const;
    void MakeFont();
    void ChangeDpi(UINT dpi, const RECT& suggested);

    std::wstring FBaseFolder;
    TControlOwner FOwner;
    std::function<void()> FCloseAction;
    TGdiObject<HFONT> FFont;
    UINT FDpi = 96;
    int FDesignClientWidth = 0;
    int FDesignClientHeight = 0;
    std::wstring FFontName;
    int FFontHeight = 0;
    // In the order of the description's rows: a control's identifier gives its place here.
    std::vector<std::unique_ptr<TControl>> FControls;
    TDialogManager FDialog{*this};
    TAcceleratorTable FAccelerators;
    std::vector<std::function<void()>> FShortcutActions;
};
