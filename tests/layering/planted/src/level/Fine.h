#pragma once
// A level header that includes downwards only.
#include "shared/Damage.h"
