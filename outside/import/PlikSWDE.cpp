/*
 * Rounds a memory span inward to whole 2 MiB pages before asking for huge pages, and quotes texts
 * for the error lists.
 */
#include "outside/import/PlikSWDE.h"

#include <sys/mman.h>

namespace swde {

void GrubeStrony(const void *poczatek, size_t bajtow)
{
    constexpr std::uintptr_t strona = std::uintptr_t(2) << 20;
    const auto p = reinterpret_cast<std::uintptr_t>(poczatek);
    // Start rounded up and end down: bytes from 1 MiB to 5 MiB leave 2 to 4 MiB.
    const std::uintptr_t od = (p + strona - 1) & ~(strona - 1);
    const std::uintptr_t doo = (p + bajtow) & ~(strona - 1);
    if (doo > od)
        madvise(reinterpret_cast<void *>(od), doo - od, MADV_HUGEPAGE);
}

QString Cudzyslow(const QString &s) { return QStringLiteral("„%1”").arg(s); }

} // namespace swde
