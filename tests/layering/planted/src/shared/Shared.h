/*
 * Defines shared() inline, so several sources can include it without clashing.
 */
#pragma once
inline int shared() {
    return 1;
}
