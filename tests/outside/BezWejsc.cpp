// A loadable library without the entry points that the program looks for
// ("ProcWersjeV", "VL_data"): it has only VL_change_host, which the program
// calls while binding.

#include <cstdint>

extern "C" __attribute__((visibility("default"))) int32_t VL_change_host(int32_t host)
{
    return host;
}
