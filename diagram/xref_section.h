// The page's cross-reference of names: for every name its kind, its address in the bits
// table, and the program lines that declare, read and write it, each line linked to its rung.
#pragma once
#include <memory>

#include "diagram/page.h"

class PLC;
struct CrossReference;

// Section id "xref"; each name's row is "name-NAME". `xref` is the cross-reference of `plc`;
// the page refers to both, which must outlive it.
std::unique_ptr<PageSection> XrefSection(const CrossReference& xref, const PLC& plc);
