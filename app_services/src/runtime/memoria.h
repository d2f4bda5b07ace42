#pragma once

namespace svc::memoria {

// glibc hands a freed block back to the kernel at once when it was above the mmap threshold, and
// trims the top of the heap once the free space there passes the trim threshold; both thresholds
// move with the blocks freed so far. Reading answer after answer then kept faulting in fresh zeroed
// pages for the texts and lists of each one (a large article, a turn's event stream), which cost
// more than the reading itself, and whether it happened hung on what the process had freed before.
// Fixed thresholds keep blocks of a few MB in the heap for the next answer. Call at start-up,
// before any other thread runs. Changes nothing elsewhere than glibc.
void guardarLosBloquesGrandes();

// Hands the free memory of every heap back to the system, for after a burst of large blocks that
// will not come again soon (a PDF closed). Any thread, at any time.
void devolverLoLibre();

} // namespace svc::memoria
