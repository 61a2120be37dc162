#pragma once

#include "u_ComObject.h"
#include "vcl_MemoView.h"
#include "vcl_UiAutomation.h"

#include <windows.h>

#include <functional>

// UI Automation's answer when a call waited too long for the view.
inline constexpr HRESULT AutomationTimeout = static_cast<HRESULT>(0x80131505); // UIA_E_TIMEOUT

// Runs an automation call on the view's thread, where the view's text and state live: at once when
// called there, else carried there by a message sent to the view's window, waiting at most a few
// seconds. Answers RPC_E_WRONG_THREAD from another thread for a view with no window,
// UIA_E_ELEMENTNOTAVAILABLE once the window is gone, and UIA_E_TIMEOUT when the wait runs out.
HRESULT OnViewThread(const TMemoViewLink& link, const std::function<HRESULT()>& call);

// The view's side: the message that carries a call, and its answer, given on the view's thread; the
// call's exceptions become its HRESULT. The message carries the id of a call in flight: one with
// any other number (another process sent or posted it) runs nothing and answers 0.
UINT ViewCallMessage();
LRESULT RunViewCall(LPARAM id) noexcept;

// Runs the body of an automation method with the view, on the view's thread: answers
// UIA_E_ELEMENTNOTAVAILABLE once the view is gone, and what the body raises as its HRESULT.
template <class TBody>
HRESULT WithView(const TMemoViewLink& link, TBody&& body)
{
    return ComMethod([&] {
        return OnViewThread(link, [&] {
            return ComMethod([&]() -> HRESULT {
                IMemoView* view = link.View;
                return view ? body(*view) : Uia::ElementNotAvailable;
            });
        });
    });
}
