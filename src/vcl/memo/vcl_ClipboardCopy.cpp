#include "vcl_ClipboardCopy.h"

#include "u_Exception.h"
#include "u_SystemText.h"

namespace {

// A piece takes a few milliseconds.
constexpr size_t Piece = 4'000'000;

} // namespace

TClipboardCopy::TClipboardCopy(const TLogText& text, TTextPosition from, TTextPosition to) : FCopy(text, from, to)
{
    FMemory = GlobalAlloc(GMEM_MOVEABLE, (FCopy.Length() + 1) * sizeof(wchar_t));
    if (FMemory)
        FRoom = static_cast<wchar_t*>(GlobalLock(FMemory));
    if (!FRoom) {
        const DWORD error = GetLastError();
        if (FMemory)
            GlobalFree(FMemory);
        throw Exception(L"Cannot copy: " + SystemErrorText(error));
    }
    FRoom[FCopy.Length()] = L'\0';
}

TClipboardCopy::~TClipboardCopy()
{
    if (FRoom)
        GlobalUnlock(FMemory);
    if (FMemory)
        GlobalFree(FMemory);
}

TTextCopy::TStep TClipboardCopy::Next(const TLogText& text, HWND window)
{
    const TTextCopy::TStep step = FCopy.Next(text, FRoom, Piece);
    if (step != TTextCopy::TStep::Done)
        return step;
    GlobalUnlock(FMemory);
    FRoom = nullptr;
    if (!OpenClipboard(window))
        return step;
    EmptyClipboard();
    SetClipboardData(CF_UNICODETEXT, nullptr);
    CloseClipboard();
    return step;
}

void TClipboardCopy::Render()
{
    // Once the clipboard has taken the memory, it is the clipboard's to free.
    if (!FRoom && FMemory && SetClipboardData(CF_UNICODETEXT, FMemory))
        FMemory = nullptr;
}

void TClipboardCopy::RenderAll(HWND window)
{
    if (!OpenClipboard(window))
        return;
    if (GetClipboardOwner() == window)
        Render();
    CloseClipboard();
}
