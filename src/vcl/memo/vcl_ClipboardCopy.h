#pragma once

#include "u_LogText.h"
#include "u_TextCopy.h"

#include <windows.h>

// The log's text on its way to the clipboard: copied once, in pieces, straight into the memory that
// the clipboard takes, so that the window answers between them however much is copied.
class TClipboardCopy {
public:
    TClipboardCopy(const TLogText& text, TTextPosition from, TTextPosition to);
    TClipboardCopy(const TClipboardCopy&) = delete;
    TClipboardCopy& operator=(const TClipboardCopy&) = delete;
    ~TClipboardCopy();

    // Copies the next piece; once the copy is done, offers it on the clipboard, as window's. Gives
    // whether more is to come, it is done, or it must start again (the text changed under it).
    TTextCopy::TStep Next(const TLogText& text, HWND window);
    // The clipboard takes the copy once someone asks for it (WM_RENDERFORMAT), or as window goes
    // (WM_RENDERALLFORMATS, where window still owns the clipboard): handing over 100 M characters
    // costs a system that copies them on at once (Wine) a quarter of a second.
    void Render();
    void RenderAll(HWND window);

private:
    TTextCopy FCopy;
    HGLOBAL FMemory = nullptr;
    wchar_t* FRoom = nullptr;
};
