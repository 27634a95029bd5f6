// The page's cross-reference of names: for every name its kind, its address in the bits
// table, and the program lines that declare, read and write it, each line linked to its rung.
#pragma once
#include <memory>

#include "diagram/page.h"

struct CrossReference;

// Section id "xref"; each name's row is "name-NAME". The page refers to `xref`, which must
// outlive it.
std::unique_ptr<PageSection> XrefSection(const CrossReference& xref);
