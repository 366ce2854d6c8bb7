// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// This process's memory, for the tests that bound what a flood leaves behind.

#ifdef _WIN32
#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <vector>
#else
#include <malloc.h>

#include <fstream>
#include <string>
#endif

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace pellory::testing {

// The resident memory (the working set on Windows), in MiB; -1 where the system tells none.
inline long residentMiB() {
#ifdef _WIN32
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        return -1;
    return static_cast<long>(counters.WorkingSetSize >> 20);
#else
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6)) / 1024;
    }
    return -1;
#endif
}

// What the heap holds now, in MiB, by the allocator's own count: neither the blocks a sanitizer
// keeps back after they are freed nor the pages the allocator keeps for reuse are in it.
inline long heapInUseMiB() {
#if defined(__SANITIZE_ADDRESS__)
    return static_cast<long>(__sanitizer_get_current_allocated_bytes() >> 20);
#elif defined(_WIN32)
    // The C runtime allocates from a heap of the system's, its own or the process's: the blocks
    // in use on all of them.
    std::vector<HANDLE> heaps(GetProcessHeaps(0, nullptr) + 16);
    const DWORD count = GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data());
    heaps.resize(std::min<std::size_t>(count, heaps.size()));
    std::size_t used = 0;
    for (HANDLE heap : heaps) {
        if (!HeapLock(heap))
            continue;
        PROCESS_HEAP_ENTRY entry{};
        while (HeapWalk(heap, &entry)) {
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY)
                used += entry.cbData;
        }
        HeapUnlock(heap);
    }
    return static_cast<long>(used >> 20);
#else
    const struct mallinfo2 heap = mallinfo2();
    return static_cast<long>((heap.uordblks + heap.hblkhd) >> 20);
#endif
}

} // namespace pellory::testing
