#include "runtime/memoria.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace svc::memoria {

void guardarLosBloquesGrandes() {
#if defined(__GLIBC__)
    // Above the largest block an answer's reading makes (a stream's list of events, an article's
    // texts).
    constexpr int kMapaDesde = 16 * 1024 * 1024;
    mallopt(M_MMAP_THRESHOLD, kMapaDesde);
    // A thread's heap is at most 64 MB: with a lower threshold, the thread that holds a few pictures
    // of a PDF's pages (about 14 MB each at 192 dpi) and frees them as the reader moves on had its
    // heap cut back, and faulted the same pages in again for the next picture. What stays free
    // after such a burst is given back by devolverLoLibre().
    constexpr int kRecorteDesde = 64 * 1024 * 1024;
    mallopt(M_TRIM_THRESHOLD, kRecorteDesde);
#endif
}

void devolverLoLibre() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace svc::memoria
