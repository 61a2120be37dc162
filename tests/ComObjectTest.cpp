// IUnknown of our COM objects, as the console runner has it: the interfaces it answers, and a count
// of references that holds while threads take and drop references at once.
#include "u_ConsoleAppRunner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(ComObject, AnswersItsInterfacesWithOneIdentity)
{
    const auto runner = TConsoleAppRunner::Create(true, {}, {});
    TInterfacePtr<IUnknown> unknown;
    ASSERT_EQ(runner->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(unknown.Put())), S_OK);
    TInterfacePtr<IUnknown> typed;
    ASSERT_EQ(runner->QueryInterface(IID_IConsoleAppRunner, reinterpret_cast<void**>(typed.Put())), S_OK);
    EXPECT_EQ(typed.Get(), unknown.Get());
    void* other = &other;
    EXPECT_EQ(runner->QueryInterface(IID_IClassFactory, &other), E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(runner->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
}

TEST(ComObject, CountsEveryReferenceTakenAndDroppedOnManyThreadsAtOnce)
{
    const auto runner = TConsoleAppRunner::Create(true, {}, {});
    // Through IUnknown, as another thread's client calls it.
    TInterfacePtr<IUnknown> unknown;
    ASSERT_EQ(runner->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(unknown.Put())), S_OK);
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
    // The runner's reference and this one are all that are left.
    EXPECT_EQ(unknown->AddRef(), 3u);
    EXPECT_EQ(unknown->Release(), 2u);
}

} // namespace
