/*
 * Doubles shared(), which gives 1, so sharedTwice() returns 2.
 */
#include "shared/Shared.h"
// PLANT

int sharedTwice() {
    return 2 * shared();
}
