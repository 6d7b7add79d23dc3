/*
 * Defines the shared hook table; every call in it starts null.
 */
#include "engine/engine_hooks.h"

REN_hooks_t REN_hooks;
