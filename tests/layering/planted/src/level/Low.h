#pragma once
// A level header that includes downwards only.
#include "shared/Shared.h"

inline int low() {
    return shared() + 1;
}
