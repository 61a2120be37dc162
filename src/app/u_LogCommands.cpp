#include "u_LogCommands.h"

#include "vcl_Dialogs.h"
#include "vcl_ExceptionReport.h"

#include <commctrl.h>

#include <algorithm>
#include <utility>

namespace {

// The menu's words, without its access key and ellipsis.
const wchar_t SaveLogAsTitle[] = L"Save Log As";

const TFileType LogFileTypes[] = {{L"Text files (*.txt)", L"*.txt"}, {L"All files", L"*.*"}};

TScreenRect ScreenRect(const RECT& rect)
{
    return {rect.left, rect.top, rect.right, rect.bottom};
}

RECT WindowRect(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

} // namespace

TLogCommands::TLogCommands(TMemo& log, HWND window, const TControlOwner& owner,
                           std::function<TDialogStart()> saveTarget)
    : FLog(log), FWindow(window), FCaption(owner.Caption), FSaveTarget(std::move(saveTarget)),
      FFindDialog(owner.ModelessDialogs)
{
}

std::vector<TAction> TLogCommands::Actions()
{
    return {
        {L"&Find...", {'F', FCONTROL}, [this] { OpenFindDialog(); }, {}},
        {L"Find &Next", {VK_F3, 0}, [this] { FindAgain(TFindDirection::AsChosen); }, {}},
        {L"Find Pre&vious", {VK_F3, FSHIFT}, [this] { FindAgain(TFindDirection::Opposite); }, {}},
        {L"&Save Log As...", {'S', FCONTROL}, [this] { SaveAs(); }, [this] { return !FLog.Saving(); }},
    };
}

void TLogCommands::OpenFindDialog()
{
    // As in Notepad, a selection within a line is what to find; what the user is typing in the
    // dialog stays.
    TTextSearch search = FSearch;
    const bool typing = FFindDialog.Handle() && GetActiveWindow() == FFindDialog.Handle();
    if (!typing && FLog.Anchor() != FLog.Caret() && FLog.Anchor().Line == FLog.Caret().Line)
        search.What = FLog.SelectedText();
    else if (typing)
        search.What.clear();
    const bool opening = !FFindDialog.Handle();
    FFindDialog.Show(FWindow, search);
    if (!opening)
        return;
    // The selection now shows in the highlight colours.
    FLog.SetSelectionHighlighted(true);
    // Off the log from the start, where there is room, so that it need not move while the user
    // clicks its Find Next.
    FPlacing = true;
    SetWindowSubclass(FFindDialog.Handle(), FindDialogProc, 0, reinterpret_cast<DWORD_PTR>(this));
    PlaceOffLog();
}

void TLogCommands::FindAndSelect(const TTextSearch& search, HWND boxOwner)
{
    const TTextPosition from = search.Down ? std::max(FLog.Anchor(), FLog.Caret()) : std::min(FLog.Anchor(), FLog.Caret());
    if (const auto match = FindInText(FLog.Model(), search, from)) {
        FLog.Select(match->From, match->To);
        KeepMatchInSight();
        return;
    }
    const std::wstring message = L"Cannot find \"" + search.What + L"\"";
    MessageBoxW(boxOwner, message.c_str(), FCaption.c_str(), MB_ICONINFORMATION | MB_OK);
}

void TLogCommands::FindAgain(TFindDirection direction)
{
    // While the dialog is open, what it shows is the search, as its Find Next would ask it.
    if (const auto shown = FFindDialog.Shown(); shown && !shown->What.empty())
        FSearch = *shown;
    if (FSearch.What.empty())
        return OpenFindDialog();
    TTextSearch search = FSearch;
    search.Down = FSearch.Down == (direction == TFindDirection::AsChosen);
    // The box goes over the dialog when the key was pressed there.
    const HWND dialog = FFindDialog.Handle();
    FindAndSelect(search, dialog && GetActiveWindow() == dialog ? dialog : FWindow);
}

TScreenRect TLogCommands::CaretLineOnScreen() const
{
    const RECT text = FLog.TextRect();
    const POINT at = FLog.PointOf({FLog.Caret().Line, 0});
    return {text.left, at.y, text.right, at.y + FLog.LineHeight()};
}

TScreenRect TLogCommands::WorkArea() const
{
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromWindow(FWindow, MONITOR_DEFAULTTONEAREST), &monitor);
    return ScreenRect(monitor.rcWork);
}

void TLogCommands::MoveFindDialog(TScreenPoint place)
{
    FMoving = true;
    SetWindowPos(FFindDialog.Handle(), nullptr, place.X, place.Y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    FMoving = false;
}

TLogCommands::~TLogCommands()
{
    if (FFindDialog.Handle())
        RemoveWindowSubclass(FFindDialog.Handle(), FindDialogProc, 0);
}

void TLogCommands::PlaceOffLog()
{
    const HWND dialog = FFindDialog.Handle();
    if (const auto place = ::PlaceOffLog(ScreenRect(WindowRect(dialog)), ScreenRect(FLog.TextRect()),
                                         ScreenRect(WindowRect(FWindow)), WorkArea()))
        MoveFindDialog(*place);
}

LRESULT CALLBACK TLogCommands::FindDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                              DWORD_PTR self)
{
    return ReportingExceptions([&] {
        auto& commands = *reinterpret_cast<TLogCommands*>(self);
        if (message == WM_ENTERSIZEMOVE)
            commands.FPlacing = false;
        else if (message == WM_WINDOWPOSCHANGED && commands.FPlacing && !commands.FMoving &&
                 !(reinterpret_cast<const WINDOWPOS*>(lParam)->flags & SWP_NOMOVE))
            commands.PlaceOffLog();
        else if (message == WM_NCDESTROY)
            RemoveWindowSubclass(dialog, FindDialogProc, 0);
        return DefSubclassProc(dialog, message, wParam, lParam);
    });
}

void TLogCommands::KeepMatchInSight()
{
    const HWND dialog = FFindDialog.Handle();
    if (!dialog)
        return;
    const TScreenRect bounds = ScreenRect(WindowRect(dialog));
    if (!Overlap(bounds, CaretLineOnScreen()))
        return;
    // The dialog stays where it is, as Notepad's does, while the log can scroll the line out from
    // under it.
    const TScreenRect text = ScreenRect(FLog.TextRect());
    const int row = static_cast<int>(FLog.Caret().Line) - FLog.TopLine();
    if (const auto free = FreeRow(row, text.Top, text.Bottom, FLog.LineHeight(), bounds.Top, bounds.Bottom))
        FLog.ShowLineAtRow(FLog.Caret().Line, *free);
    if (!Overlap(bounds, CaretLineOnScreen()))
        return;
    // Else it moves off the line (off the window where there is room), but never out from under the
    // pointer: the next click on Find Next must find it there.
    POINT pointer{};
    if (GetCursorPos(&pointer) && Inside(bounds, {pointer.x, pointer.y}))
        return;
    const TScreenRect workArea = WorkArea();
    if (const auto place = PlaceBesideWindow(bounds, CaretLineOnScreen(), ScreenRect(WindowRect(FWindow)), workArea))
        MoveFindDialog(*place);
    else if (const auto beside = PlaceBesideLine(bounds, CaretLineOnScreen(), workArea))
        MoveFindDialog(*beside);
}

void TLogCommands::SaveAs()
{
    if (FLog.Saving()) {
        MessageBeep(MB_OK);
        return;
    }
    const std::wstring path =
        BrowseForSaveFile(FWindow, SaveLogAsTitle, FSaveTarget ? FSaveTarget() : TDialogStart{}, LogFileTypes, L"txt");
    // What the log holds once the user has chosen: output that came while the dialog was open too.
    if (!path.empty())
        FLog.SaveTo(path);
}

void TLogCommands::FindMessage(LPARAM lParam)
{
    if (const auto search = FFindDialog.Request(lParam)) {
        FSearch = *search;
        FindAndSelect(FSearch, FFindDialog.Handle());
    } else if (!FFindDialog.Handle()) {
        FLog.SetSelectionHighlighted(false);
    }
}
