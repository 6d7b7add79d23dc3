#include "engine/extruder.h"

REN_extruder::~REN_extruder() = default;
