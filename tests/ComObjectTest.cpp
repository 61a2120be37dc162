// IUnknown of our COM objects: the interfaces one answers, and a count of references that holds
// while threads take and drop references at once.
#include "u_ComObject.h"
#include "u_InterfacePtr.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// {3A5D0C71-54E2-4B8F-A0C6-1D9E7F204B6A}
constexpr IID IID_ISample = {0x3a5d0c71, 0x54e2, 0x4b8f, {0xa0, 0xc6, 0x1d, 0x9e, 0x7f, 0x20, 0x4b, 0x6a}};

class ISample : public IUnknown {
public:
    virtual int STDMETHODCALLTYPE Value() = 0;

protected:
    ~ISample() = default;
};

class TSample final : public TComObject<TComInterface<ISample, IID_ISample>> {
public:
    static TInterfacePtr<TSample> Create() { return TInterfacePtr<TSample>::Adopt(new TSample()); }
    int STDMETHODCALLTYPE Value() override { return 42; }

private:
    TSample() = default;
    ~TSample() override = default;
};

TEST(ComObject, AnswersItsInterfacesWithOneIdentity)
{
    const auto sample = TSample::Create();
    TInterfacePtr<IUnknown> unknown;
    ASSERT_EQ(sample->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(unknown.Put())), S_OK);
    TInterfacePtr<IUnknown> typed;
    ASSERT_EQ(sample->QueryInterface(IID_ISample, reinterpret_cast<void**>(typed.Put())), S_OK);
    EXPECT_EQ(typed.Get(), unknown.Get());
    void* other = &other;
    EXPECT_EQ(sample->QueryInterface(IID_IClassFactory, &other), E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(sample->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
}

TEST(ComObject, CountsEveryReferenceTakenAndDroppedOnManyThreadsAtOnce)
{
    const auto sample = TSample::Create();
    // Through IUnknown, as another thread's client calls it.
    TInterfacePtr<IUnknown> unknown;
    ASSERT_EQ(sample->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(unknown.Put())), S_OK);
    constexpr int Threads = 8;
    constexpr int Rounds = 200'000;
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    threads.reserve(Threads);
    for (int i = 0; i < Threads; ++i)
        threads.emplace_back([&] {
            while (!go) {
            }
            for (int round = 0; round < Rounds; ++round)
                unknown->AddRef();
            for (int round = 0; round < Rounds; ++round)
                unknown->Release();
        });
    go = true;
    for (std::thread& thread : threads)
        thread.join();
    // The maker's reference and this one are all that are left.
    EXPECT_EQ(unknown->AddRef(), 3u);
    EXPECT_EQ(unknown->Release(), 2u);
}

} // namespace
