#pragma once

// What a UI Automation provider needs beyond IRawElementProviderSimple. MinGW-w64's headers declare
// only that interface, and it has no import library for uiautomationcore.dll, so the text and value
// interfaces are declared here (in their own namespace, apart from any fuller SDK's) and the
// functions are found at run time. The DLL is loaded only once a client has asked for the provider.
#include <windows.h>

#include <ole2.h>
#include <uiautomationcore.h>

namespace Uia {

// The lParam of WM_GETOBJECT when UI Automation asks a window for its provider.
inline constexpr LPARAM RootObjectId = -25;
// These codes have the top bit set, so FAILED holds for them; the cast is needed because the
// literals do not fit a signed 32-bit HRESULT.
inline constexpr HRESULT ElementNotAvailable = static_cast<HRESULT>(0x80040201);
inline constexpr HRESULT InvalidOperation = static_cast<HRESULT>(0x80131509);

inline constexpr PATTERNID ValuePatternId = 10002;
inline constexpr PATTERNID TextPatternId = 10014;
inline constexpr PROPERTYID ControlTypePropertyId = 30003;
inline constexpr PROPERTYID NamePropertyId = 30005;
inline constexpr PROPERTYID HasKeyboardFocusPropertyId = 30008;
inline constexpr PROPERTYID IsKeyboardFocusablePropertyId = 30009;
inline constexpr PROPERTYID AutomationIdPropertyId = 30011;
inline constexpr PROPERTYID IsControlElementPropertyId = 30016;
inline constexpr PROPERTYID IsContentElementPropertyId = 30017;
inline constexpr PROPERTYID ValueIsReadOnlyPropertyId = 30046;
inline constexpr CONTROLTYPEID DocumentControlTypeId = 50030;
inline constexpr EVENTID TextSelectionChangedEventId = 20014;
inline constexpr EVENTID TextChangedEventId = 20015;
inline constexpr TEXTATTRIBUTEID BackgroundColorAttributeId = 40001;
inline constexpr TEXTATTRIBUTEID ForegroundColorAttributeId = 40008;
inline constexpr TEXTATTRIBUTEID IsReadOnlyAttributeId = 40015;

// Clients pass these as plain integers, so they must not be renumbered. They run from the smallest
// unit to the largest.
enum TextUnit {
    TextUnit_Character = 0,
    TextUnit_Format = 1,
    TextUnit_Word = 2,
    TextUnit_Line = 3,
    TextUnit_Paragraph = 4,
    TextUnit_Page = 5,
    TextUnit_Document = 6,
};

enum TextPatternRangeEndpoint { TextPatternRangeEndpoint_Start = 0, TextPatternRangeEndpoint_End = 1 };

enum SupportedTextSelection {
    SupportedTextSelection_None = 0,
    SupportedTextSelection_Single = 1,
    SupportedTextSelection_Multiple = 2,
};

// Passed by value to RangeFromPoint, so its size and layout are part of the call: two doubles, in
// screen coordinates.
struct UiaPoint {
    double x;
    double y;
};

// The three methods of IUnknown take slots 0 to 2 of the virtual table, so Clone is slot 3.
// Inserting or swapping a method here would send a client's call to the wrong one.
struct ITextRangeProvider : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Clone(ITextRangeProvider** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE Compare(ITextRangeProvider* range, BOOL* result) = 0;
    // The result is negative, zero or positive as this range's endpoint lies before, at or after
    // the target's.
    virtual HRESULT STDMETHODCALLTYPE CompareEndpoints(TextPatternRangeEndpoint endpoint,
                                                       ITextRangeProvider* targetRange,
                                                       TextPatternRangeEndpoint targetEndpoint, int* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE ExpandToEnclosingUnit(TextUnit unit) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindAttribute(TEXTATTRIBUTEID attribute, VARIANT value, BOOL backward,
                                                    ITextRangeProvider** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindText(BSTR text, BOOL backward, BOOL ignoreCase,
                                               ITextRangeProvider** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetAttributeValue(TEXTATTRIBUTEID attribute, VARIANT* result) = 0;
    // The array holds doubles, four for each rectangle: left, top, width and height. A range
    // showing on two lines gives eight.
    virtual HRESULT STDMETHODCALLTYPE GetBoundingRectangles(SAFEARRAY** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetEnclosingElement(IRawElementProviderSimple** result) = 0;
    // A maxLength of -1 asks for the whole text.
    virtual HRESULT STDMETHODCALLTYPE GetText(int maxLength, BSTR* result) = 0;
    // The result is the number of units really moved, negative when going back; it falls short of
    // count where the text ends.
    virtual HRESULT STDMETHODCALLTYPE Move(TextUnit unit, int count, int* result) = 0;
    // An endpoint moved past the other one takes it along, so the start never comes after the end.
    virtual HRESULT STDMETHODCALLTYPE MoveEndpointByUnit(TextPatternRangeEndpoint endpoint, TextUnit unit, int count,
                                                         int* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE MoveEndpointByRange(TextPatternRangeEndpoint endpoint,
                                                          ITextRangeProvider* targetRange,
                                                          TextPatternRangeEndpoint targetEndpoint) = 0;
    virtual HRESULT STDMETHODCALLTYPE Select() = 0;
    virtual HRESULT STDMETHODCALLTYPE AddToSelection() = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveFromSelection() = 0;
    virtual HRESULT STDMETHODCALLTYPE ScrollIntoView(BOOL alignToTop) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetChildren(SAFEARRAY** result) = 0;
};

// Like the ranges, this depends on the order of its methods, as does IValueProvider below.
struct ITextProvider : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetSelection(SAFEARRAY** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetVisibleRanges(SAFEARRAY** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE RangeFromChild(IRawElementProviderSimple* child,
                                                     ITextRangeProvider** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE RangeFromPoint(UiaPoint point, ITextRangeProvider** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_DocumentRange(ITextRangeProvider** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_SupportedTextSelection(SupportedTextSelection* result) = 0;
};

struct IValueProvider : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetValue(LPCWSTR value) = 0;
    // The BSTR is the caller's to free.
    virtual HRESULT STDMETHODCALLTYPE get_Value(BSTR* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsReadOnly(BOOL* result) = 0;
};

// QueryInterface is asked for these values, so they have to be the system's own; the C++ names and
// namespace play no part in it.
inline constexpr IID IID_ITextRangeProvider{
    0x5347ad7b, 0xc355, 0x46f8, {0xaf, 0xf5, 0x90, 0x90, 0x33, 0x58, 0x2f, 0x63}};
inline constexpr IID IID_ITextProvider{0x3589c92c, 0x63f3, 0x4367, {0x99, 0xbb, 0xad, 0xa6, 0x53, 0xb7, 0x7c, 0xf2}};
inline constexpr IID IID_IValueProvider{0xc7935180, 0x6fb3, 0x4201, {0xb1, 0x74, 0x7d, 0xf7, 0x3a, 0xdb, 0xf6, 0x4a}};

// The functions of uiautomationcore.dll that a provider calls. Each is null when the system lacks it.
struct TCore {
    LRESULT(WINAPI* ReturnRawElementProvider)(HWND, WPARAM, LPARAM, IRawElementProviderSimple*) = nullptr;
    HRESULT(WINAPI* HostProviderFromHwnd)(HWND, IRawElementProviderSimple**) = nullptr;
    BOOL(WINAPI* ClientsAreListening)() = nullptr;
    HRESULT(WINAPI* RaiseAutomationEvent)(IRawElementProviderSimple*, EVENTID) = nullptr;
    HRESULT(WINAPI* DisconnectProvider)(IRawElementProviderSimple*) = nullptr;
    HRESULT(WINAPI* GetReservedNotSupportedValue)(IUnknown**) = nullptr;
    HRESULT(WINAPI* GetReservedMixedAttributeValue)(IUnknown**) = nullptr;
};

// Loads the DLL on the first call; the same functions for the life of the process.
const TCore& Core() noexcept;

} // namespace Uia
