// The one way a window of our classes is bound to its object, and the creation step of a form.
#include "DialogCatcher.h"
#include "WindowQueries.h"
#include "u_Exception.h"
#include "u_SystemText.h"
#include "vcl_Application.h"
#include "vcl_FindDialog.h"
#include "vcl_Form.h"
#include "vcl_Label.h"
#include "vcl_Memo.h"
#include "vcl_Window.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

namespace {

constexpr UINT ThrowMessage = WM_APP + 1;

struct TSeen {
    UINT Message;
    HWND Handle; // what the owner's Handle() was when the message came
};

// A window of a class of its own that notes every message its owner handles.
class TProbe : public TWindowOwner {
public:
    // Messages arrive while CreateWindowExW is still running, before TakeHandle gets its result,
    // so FSeen has to be bound before the call. The last argument, this, is the creation parameter
    // that WM_NCCREATE carries.
    explicit TProbe(std::vector<TSeen>& seen, HWND parent = nullptr) : FSeen(seen)
    {
        TakeHandle(CreateWindowExW(0, ProbeClass(), L"probe", parent ? WS_CHILD | WS_VISIBLE : WS_OVERLAPPEDWINDOW,
                                   0, 0, 200, 100, parent, nullptr, GetModuleHandleW(nullptr), this),
                   L"the probe");
    }
    // The window has to go while the object is still a TProbe: in a base destructor the virtual
    // HandleMessage would no longer lead here, and the closing messages would not be noted.
    ~TProbe() override { DestroyHandle(); }

    void Destroy() { DestroyHandle(); }

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Noted before anything else, so that a message whose handler throws is in the list too,
        // and Handle() is read before the base class acts on the message.
        FSeen.push_back({message, Handle()});
        if (message == ThrowMessage)
            throw Exception(L"The probe failed");
        return TWindowOwner::HandleMessage(message, wParam, lParam);
    }

private:
    static const wchar_t* ProbeClass()
    {
        // A static initialised once lets several probes share one registration;
        // RegisterWindowClass raises an exception when a class is registered a second time.
        static const wchar_t* const name = [] {
            WNDCLASSEXW windowClass{};
            windowClass.lpfnWndProc = BoundWindowProc<TProbe>;
            windowClass.lpszClassName = L"PellwickProbe";
            RegisterWindowClass(windowClass);
            return windowClass.lpszClassName;
        }();
        return name;
    }

    // Messages are noted up to the window's end, so the vector must outlive the probe; the tests
    // declare it first.
    std::vector<TSeen>& FSeen;
};

bool Saw(const std::vector<TSeen>& seen, UINT message)
{
    return std::any_of(seen.begin(), seen.end(), [message](const TSeen& s) { return s.Message == message; });
}

TEST(WindowBinding, OwnerHandlesEveryMessageFromNcCreateToNcDestroy)
{
    std::vector<TSeen> seen;
    TProbe probe(seen);
    const HWND window = probe.Handle();
    ASSERT_NE(window, nullptr);
    ASSERT_FALSE(seen.empty());
    // The system can send WM_GETMINMAXINFO to a window with a sizing border before WM_NCCREATE.
    // Such a message must not be in the list, as it comes before the owner is bound.
    EXPECT_EQ(seen.front().Message, static_cast<UINT>(WM_NCCREATE));
    EXPECT_TRUE(Saw(seen, WM_CREATE));
    SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"renamed"));
    EXPECT_EQ(seen.back().Message, static_cast<UINT>(WM_SETTEXT));

    probe.Destroy();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(probe.Handle(), nullptr);
    EXPECT_TRUE(Saw(seen, WM_DESTROY));
    EXPECT_EQ(seen.back().Message, static_cast<UINT>(WM_NCDESTROY));
    // This includes WM_NCCREATE, which comes before CreateWindowExW has returned the handle, and
    // WM_NCDESTROY, after which Handle() is null. Hence the comparison with the handle saved
    // earlier.
    for (const TSeen& s : seen)
        EXPECT_EQ(s.Handle, window) << "message " << s.Message;
}

// Memory at the top of the address space: above 4 GB in a 64-bit process, where 64-bit Windows may
// put any object, and where Wine puts few.
class TTopOfAddressSpace {
public:
    explicit TTopOfAddressSpace(size_t size)
        : FAddress(VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT | MEM_TOP_DOWN, PAGE_READWRITE))
    {
        if (!FAddress)
            throw std::runtime_error("no memory at the top of the address space");
    }
    // MEM_RELEASE requires a size of 0 and gives back the whole reservation.
    ~TTopOfAddressSpace() { VirtualFree(FAddress, 0, MEM_RELEASE); }
    TTopOfAddressSpace(const TTopOfAddressSpace&) = delete;
    TTopOfAddressSpace& operator=(const TTopOfAddressSpace&) = delete;

    void* Address() const noexcept { return FAddress; }

private:
    void* FAddress;
};

// The probe lies in memory from VirtualAlloc, so delete must not touch it: the destructor runs
// here, and TTopOfAddressSpace releases the memory.
struct TDestroyInPlace {
    void operator()(TProbe* probe) const noexcept { probe->~TProbe(); }
};

TEST(WindowBinding, OwnerAtTheTopOfTheAddressSpaceHandlesItsMessages)
{
    // Declared before the probe, so it is released after the probe's destructor has run.
    const TTopOfAddressSpace memory(sizeof(TProbe));
    // Checks that the test means something: an owner's address cut to 32 bits on its way through
    // the window would still be right if the memory lay below 4 GB.
    if constexpr (sizeof(void*) == 8) {
        ASSERT_GT(reinterpret_cast<std::uintptr_t>(memory.Address()), std::uintptr_t{0xFFFFFFFF});
    }
    std::vector<TSeen> seen;
    const std::unique_ptr<TProbe, TDestroyInPlace> probe(new (memory.Address()) TProbe(seen));
    const HWND window = probe->Handle();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front().Message, static_cast<UINT>(WM_NCCREATE));
    SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"renamed"));
    EXPECT_EQ(seen.back().Message, static_cast<UINT>(WM_SETTEXT));
    probe->Destroy();
    EXPECT_EQ(seen.back().Message, static_cast<UINT>(WM_NCDESTROY));
    for (const TSeen& s : seen)
        EXPECT_EQ(s.Handle, window) << "message " << s.Message;
}

TEST(WindowBinding, WindowDestroyedWithItsParentLetsGoOfItsOwner)
{
    std::vector<TSeen> parentSeen;
    std::vector<TSeen> childSeen;
    TProbe parent(parentSeen);
    TProbe child(childSeen, parent.Handle());
    const HWND childWindow = child.Handle();
    // The system destroys the child along with its parent, without a call to the child's own
    // Destroy. The child's Handle() must still become null, or its destructor would act on a
    // window that is gone.
    parent.Destroy();
    EXPECT_FALSE(IsWindow(childWindow));
    EXPECT_EQ(child.Handle(), nullptr);
    ASSERT_FALSE(childSeen.empty());
    EXPECT_EQ(childSeen.back().Message, static_cast<UINT>(WM_NCDESTROY));
}

TEST(WindowBinding, ExceptionInAHandlerGoesToTheStandardReport)
{
    Application().Title = L"Binding test";
    Application().Initialize();
    std::vector<TSeen> seen;
    TProbe probe(seen);
    // Must exist before the message is sent, since the report comes up while SendMessageW is still
    // running.
    TDialogCatcher catcher;
    EXPECT_EQ(SendMessageW(probe.Handle(), ThrowMessage, 0, 0), 0);
    const auto reports = catcher.Seen();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].Caption, L"Binding test");
    // The report ends the text with a full stop that the exception's message does not have.
    EXPECT_EQ(reports[0].Text, L"The probe failed.");
    EXPECT_TRUE(IsWindow(probe.Handle()));
}

TEST(WindowBinding, RefusedRegistrationRaisesTheSystemsText)
{
    WNDCLASSEXW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.lpszClassName = L"PellwickRegisteredTwice";
    // Outside the try block, so that a failure of this first registration fails the test instead
    // of passing for the refusal expected below.
    RegisterWindowClass(windowClass);
    try {
        RegisterWindowClass(windowClass);
        ADD_FAILURE() << "a second registration of the same class was accepted";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), L"Cannot register the window class PellwickRegisteredTwice: " +
                                       SystemErrorText(ERROR_CLASS_ALREADY_EXISTS));
    }
}

const TControlDescription OneButton[] = {{TControlKind::Button, L"btnOk", nullptr, L"OK", {8, 8, 75, 25}}};
const TFormDescription OneButtonForm{L"Creation step", 100, 50, L"Tahoma", -11, OneButton};

// A form that sets its OnCreate and leaves running it to whoever creates the form.
class TCountingForm : public TForm {
public:
    TCountingForm() : TForm(OneButtonForm, L"", {})
    {
        // Set after the TForm constructor has finished, so whoever runs the step must do so once
        // the form is complete. The lambda holds this, which ties it to the form's address.
        OnCreate = [this](TObject&) { ++CreateCount; };
    }
    int CreateCount = 0;
};

TEST(CreateForm, RunsTheFormsCreationStepOnce)
{
    Application().Initialize();
    const TCountingForm& form = Application().CreateForm<TCountingForm>();
    // A count of 0 would mean that CreateForm left the step out, 2 that it ran it twice. It is
    // read before DestroyForms, which ends the form that the reference names.
    EXPECT_EQ(form.CreateCount, 1);
    Application().DestroyForms();
}

const TControlDescription OneMemo[] = {{TControlKind::Memo, L"mmoLog", nullptr, L"", {0, 0, 200, 100}}};
const TFormDescription OneMemoForm{L"No dialog list", 200, 100, L"Tahoma", -11, OneMemo};

// An owner that lends nothing (no list of modeless dialogs): a Find dialog over the form still opens,
// and goes with the form.
class TOwnerlessForm : public TForm {
public:
    TOwnerlessForm() : TForm(OneMemoForm, L"", {}, {ControlFactory<TMemo>(TControlKind::Memo)}) {}
    TFindDialog FindDialog{TControlOwner{}.ModelessDialogs};
};

TEST(CreateForm, AnOwnerThatLendsNothingStillGivesAFindDialog)
{
    Application().Initialize();
    auto& form = Application().CreateForm<TOwnerlessForm>();
    form.FindDialog.Show(form.Handle(), {});
    EXPECT_NE(FindTopLevelWindow(GetCurrentProcessId(), L"#32770", L"Find"), nullptr);
    Application().DestroyForms();
    EXPECT_EQ(FindTopLevelWindow(GetCurrentProcessId(), L"#32770", L"Find"), nullptr);
}

struct TFindCase {
    const char* Name;
    const wchar_t* Control;
    // The class sought is a template argument, which a table cannot hold as a value, so each case
    // brings a function with its own Find call.
    void (*Find)(const TForm& form, const wchar_t* name);
    const wchar_t* Message;
};

// In the second case btnOk exists but is a button, so asking for a TLabel must fail, and the
// message names the class asked for, not the one the control has.
const TFindCase FindCases[] = {
    {"NoControlOfTheName", L"btnCancel",
     [](const TForm& form, const wchar_t* name) { static_cast<void>(form.Find<TButton>(name)); },
     L"The form has no control \"btnCancel\" of the class TButton"},
    {"ControlOfAnotherClass", L"btnOk",
     [](const TForm& form, const wchar_t* name) { static_cast<void>(form.Find<TLabel>(name)); },
     L"The form has no control \"btnOk\" of the class TLabel"},
};

TEST(FormFind, NamesTheControlAndTheClassItDidNotFind)
{
    Application().Initialize();
    const TCountingForm& form = Application().CreateForm<TCountingForm>();
    // Asking by the base class must give the same object as asking by the exact one.
    EXPECT_EQ(&form.Find<TButton>(L"btnOk"), &form.Find<TControl>(L"btnOk"));
    for (const TFindCase& c : FindCases) {
        SCOPED_TRACE(c.Name);
        try {
            c.Find(form, c.Control);
            ADD_FAILURE() << "the form found a control it does not have";
        } catch (const EAssertionFailed& error) {
            EXPECT_EQ(error.Message(), c.Message);
        }
    }
    Application().DestroyForms();
}

} // namespace
