/*
 * Adds one to shared(), which gives 1, so other() returns 2.
 */
#include "shared/Other.h"

#include "shared/Shared.h"

int other() {
    return shared() + 1;
}
