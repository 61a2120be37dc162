#pragma once

#include <unknwn.h>

#include <atomic>
#include <new>

// One interface of a COM object, with the identifiers that QueryInterface answers with it.
template <class Interface, const IID&... Ids>
struct TComInterface : Interface {
    using TInterface = Interface;
    static bool Answers(REFIID iid) noexcept { return (IsEqualIID(iid, Ids) || ...); }

protected:
    ~TComInterface() = default;
};

// IUnknown for our COM objects, written once: an atomic count of references, the object deleting
// itself at the last Release, and QueryInterface over the listed interfaces, the first of which
// also stands for IUnknown. An object starts with one reference, which its maker adopts.
template <class First, class... Rest>
class TComObject : public First, public Rest... {
public:
    TComObject(const TComObject&) = delete;
    TComObject& operator=(const TComObject&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (IsEqualIID(iid, IID_IUnknown) || First::Answers(iid))
            *object = static_cast<typename First::TInterface*>(this);
        else
            (void)((Rest::Answers(iid) && (*object = static_cast<typename Rest::TInterface*>(this))) || ...);
        if (!*object)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++FReferences; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const ULONG left = --FReferences;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    TComObject() = default;
    virtual ~TComObject() = default;

private:
    std::atomic<ULONG> FReferences{1};
};

// Runs the body of a COM method: nothing may leave one, so an exception becomes its HRESULT.
template <class TBody>
HRESULT ComMethod(TBody&& body) noexcept
{
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}
