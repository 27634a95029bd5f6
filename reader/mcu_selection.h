// The catalogue entry selected by the last MICRO= line, shared by every target read in this
// process; a negative value means no entry is selected.
#pragma once
#include <cstdint>
#include <string_view>

extern int32_t mcuOldFormat0_1;

// Selects the last catalogue entry whose chip name equals `name` or starts with it.
void FindOldMcu(std::string_view name);
