#include "u_LogCommands.h"

#include "vcl_Dialogs.h"

#include <algorithm>
#include <utility>

namespace {

const TFileType LogFileTypes[] = {{L"Text files (*.txt)", L"*.txt"}, {L"All files", L"*.*"}};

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
        {nullptr, {VK_F3, 0}, [this] { FindAgain(TFindDirection::AsChosen); }, {}},
        {nullptr, {VK_F3, FSHIFT}, [this] { FindAgain(TFindDirection::Opposite); }, {}},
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
    // The selection now shows in the highlight colours.
    if (opening)
        FLog.SetSelectionHighlighted(true);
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

void TLogCommands::KeepMatchInSight()
{
    const HWND dialog = FFindDialog.Handle();
    if (!dialog)
        return;
    RECT shown{};
    GetWindowRect(dialog, &shown);
    TScreenRect bounds{shown.left, shown.top, shown.right, shown.bottom};
    RECT window{};
    GetWindowRect(FWindow, &window);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromWindow(FWindow, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& work = monitor.rcWork;
    const TScreenRect workArea{work.left, work.top, work.right, work.bottom};
    const auto moveTo = [dialog](TScreenPoint place) {
        SetWindowPos(dialog, nullptr, place.X, place.Y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    };
    // As word processors do: the dialog moves off the window, else the log scrolls the line out from
    // under it, else the dialog moves just off the line.
    if (const auto place = PlaceBesideWindow(bounds, CaretLineOnScreen(),
                                             {window.left, window.top, window.right, window.bottom}, workArea))
        return moveTo(*place);
    if (!Overlap(bounds, CaretLineOnScreen()))
        return;
    const RECT text = FLog.TextRect();
    const int row = static_cast<int>(FLog.Caret().Line) - FLog.TopLine();
    if (const auto free = FreeRow(row, text.top, text.bottom, FLog.LineHeight(), bounds.Top, bounds.Bottom))
        FLog.ShowLineAtRow(FLog.Caret().Line, *free);
    if (const auto place = PlaceBesideLine(bounds, CaretLineOnScreen(), workArea))
        moveTo(*place);
}

void TLogCommands::SaveAs()
{
    if (FLog.Saving()) {
        MessageBeep(MB_OK);
        return;
    }
    const std::wstring path =
        BrowseForSaveFile(FWindow, FSaveTarget ? FSaveTarget() : TDialogStart{}, LogFileTypes, L"txt");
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
