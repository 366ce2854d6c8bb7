// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Whether a Windows test program runs under wine rather than on Windows itself, for the few
// checks that meet a limit of wine's and must say so instead of failing.

#ifdef _WIN32
#include <windows.h>
#endif

namespace pellory::testing {

inline bool underWine() {
#ifdef _WIN32
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
    return false;
#endif
}

} // namespace pellory::testing
