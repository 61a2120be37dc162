#pragma once

#include <cstddef>

// Makes operator new fail on demand in the program that links FailingAllocation.cpp: while an object
// lives, every allocation of at least Size bytes raises std::bad_alloc, on the threads it names.
class TFailingAllocations {
public:
    enum class TThreads { Others, This };

    // Others: every thread but the one that makes the object (the runner's reader, for one); This:
    // only the one that makes it (where the runner puts the output into lines and hands it on).
    TFailingAllocations(size_t size, TThreads threads);
    ~TFailingAllocations();
    TFailingAllocations(const TFailingAllocations&) = delete;
    TFailingAllocations& operator=(const TFailingAllocations&) = delete;

    // How many allocations have failed so far.
    static size_t Failed();
};
