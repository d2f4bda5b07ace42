// The program: its start-up lives in the start-up layer, where the start-up benchmark runs it too.
#include "arrancar.h"

int main(int argc, char **argv) {
    return tavia::arrancar(argc, argv);
}
