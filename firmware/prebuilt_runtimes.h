// The runtimes avr-gcc built for each chip while the project was built (a generated source
// holds them); none when avr-gcc was missing.
#pragma once
#include <span>

#include "firmware/avr_chips.h"

std::span<const PrebuiltRuntime> PrebuiltRuntimes();
