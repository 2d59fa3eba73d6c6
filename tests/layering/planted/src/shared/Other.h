/*
 * Declares other() without a body; callers link against its separate definition.
 */
#pragma once
int other();
