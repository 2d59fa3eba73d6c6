/*
 * Doubles low(), which is shared() + 1, so lowTwice() gives 4.
 */
#include "level/Low.h"

int lowTwice() {
    return 2 * low();
}
