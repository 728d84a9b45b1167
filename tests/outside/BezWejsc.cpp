// A loadable library without the entry points that the program looks for
// ("ProcWersjeV", "VL_data"): it has only VL_change_host and VL_raport, which
// a program that took it for usable would call.

#include <cstdint>

#define BEZ_WEJSC_EXPORT extern "C" __attribute__((visibility("default")))

BEZ_WEJSC_EXPORT int32_t VL_change_host(int32_t host) { return host; }

BEZ_WEJSC_EXPORT int32_t VL_raport(const char *, const void *, int32_t liczba, uintptr_t)
{
    return liczba;
}
