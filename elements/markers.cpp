// The keyword of every node: the first word of its lines in the 2.0 file and of the comments
// and diagnostics its compile prints.
#include "elements/contacts.h"
#include "elements/counter.h"
#include "elements/lists.h"
#include "elements/move.h"
#include "elements/target.h"
#include "elements/timers.h"

// Each node class overrides Marker() with a fixed keyword, so the serialiser, the comments and the
// diagnostics can name a node without knowing its class. ELEM's own text starts with "*Error*", so
// it shows when a class has no override of its own. The base list, I/O and timer classes have
// keywords too.
std::string_view ELEM::Marker() const { return "*Error* ELEM Marker"; }
std::string_view ELEM_LIST::Marker() const { return "LIST"; }
std::string_view ELEM_IO_LIST::Marker() const { return "IO_LIST"; }
std::string_view ELEM_TARGET::Marker() const { return "TARGET"; }
std::string_view ELEM_TARGET_LIST::Marker() const { return "TARGET_LIST"; }
std::string_view ELEM_IO::Marker() const { return "IO"; }
std::string_view ELEM_IO_INPUT::Marker() const { return "INPUT"; }
std::string_view ELEM_IO_OUTPUT::Marker() const { return "OUTPUT"; }
std::string_view ELEM_IO_RELAY::Marker() const { return "RELAY"; }
std::string_view ELEM_RUNG::Marker() const { return "RUNG"; }
std::string_view ELEM_SERIES::Marker() const { return "SERIES"; }
std::string_view ELEM_PARALLEL::Marker() const { return "PARALLEL"; }
std::string_view ELEM_PROGRAM::Marker() const { return "PROGRAM"; }
std::string_view ELEM_COMMENT::Marker() const { return "COMMENT"; }
std::string_view ELEM_OPEN::Marker() const { return "OPEN"; }
std::string_view ELEM_SHORT::Marker() const { return "SHORT"; }
std::string_view ELEM_CONTACTS::Marker() const { return "CONTACTS"; }
std::string_view ELEM_COIL::Marker() const { return "COIL"; }
std::string_view ELEM_TIMER::Marker() const { return "TIMER"; }
std::string_view ELEM_RTO::Marker() const { return "RTO"; }
std::string_view ELEM_TON::Marker() const { return "TON"; }
std::string_view ELEM_TOF::Marker() const { return "TOF"; }
std::string_view ELEM_CTC::Marker() const { return "CTC"; }
// The one-shots are the only classes here whose keyword is an abbreviation rather than their class
// name: OSR for rising, OSF for falling.
std::string_view ELEM_ONE_SHOT_RISING::Marker() const { return "OSR"; }
std::string_view ELEM_ONE_SHOT_FALLING::Marker() const { return "OSF"; }
std::string_view ELEM_MOVE::Marker() const { return "MOVE"; }
// EQU is listed alone among the compare kinds.
std::string_view ELEM_EQU::Marker() const { return "EQU"; }
