// Choosing a catalogue entry by the name on a MICRO= line. The choice is state of the load
// that reads the line (LineReader::mcuOldFormat0_1), never of the process.
#pragma once
#include <cstdint>
#include <string_view>

// The last catalogue entry whose chip name equals `name` or starts with it; -1 for none.
int32_t FindOldMcu(std::string_view name);
