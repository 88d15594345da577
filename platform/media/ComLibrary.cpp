// The COM library's initialisation count. A graph can be created only while it is initialised,
// which keeps the programs' CoInitialize/CoUninitialize pairing honest.
#include <atomic>

#include "platform/media/DirectShow.h"

namespace {
std::atomic<int> g_initCount{0};
}

HRESULT CoInitialize(void *) {
    // The first call initialises (S_OK); further calls only count (S_FALSE), as on Windows.
    return g_initCount.fetch_add(1) == 0 ? S_OK : S_FALSE;
}

void CoUninitialize() {
    int n = g_initCount.load();
    while (n > 0 && !g_initCount.compare_exchange_weak(n, n - 1)) {
    }
}

int CoInitializeCount() { return g_initCount.load(); }
