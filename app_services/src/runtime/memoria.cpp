#include "runtime/memoria.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace svc::memoria {

void guardarLosBloquesGrandes() {
#if defined(__GLIBC__)
    // Above the largest block an answer's reading makes (a stream's list of events, an article's
    // texts); twice that stays free at the top before the heap shrinks, as glibc itself would pick.
    constexpr int kMapaDesde = 16 * 1024 * 1024;
    mallopt(M_MMAP_THRESHOLD, kMapaDesde);
    mallopt(M_TRIM_THRESHOLD, 2 * kMapaDesde);
#endif
}

} // namespace svc::memoria
