#pragma once

#include "vcl_UiAutomation.h"

// UI Automation's core as far as events go, for a view whose events no client here can hear: clients
// listen, and each event raised is counted.
struct TEventCounts {
    int TextChanged = 0;
    int SelectionChanged = 0;
};

inline TEventCounts& EventCounts()
{
    static TEventCounts counts;
    return counts;
}

inline BOOL WINAPI CountingClientsAreListening()
{
    return TRUE;
}

inline HRESULT WINAPI CountingRaiseAutomationEvent(IRawElementProviderSimple*, EVENTID event)
{
    if (event == Uia::TextChangedEventId)
        ++EventCounts().TextChanged;
    else if (event == Uia::TextSelectionChangedEventId)
        ++EventCounts().SelectionChanged;
    return S_OK;
}

inline const Uia::TCore& CountingCore() noexcept
{
    static const Uia::TCore core = [] {
        Uia::TCore counting;
        counting.ClientsAreListening = CountingClientsAreListening;
        counting.RaiseAutomationEvent = CountingRaiseAutomationEvent;
        return counting;
    }();
    return core;
}
