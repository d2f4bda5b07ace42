// A version's program that starts and then neither shows a window nor ends: it ignores SIGTERM as a
// program hung with its signals caught does, and only SIGKILL stops it.

#include <csignal>

#include <unistd.h>

int main() {
    std::signal(SIGTERM, SIG_IGN);
    for (;;)
        ::pause();
}
