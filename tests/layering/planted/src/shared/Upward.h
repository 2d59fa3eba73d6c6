#pragma once
// A shared header that reaches up into a subsystem: the layering check must refuse it.
#include "level/WaveSystem.h"
