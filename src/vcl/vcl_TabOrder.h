#pragma once

#include "vcl_FormDescription.h"

#include <vector>

// The rows that are tab stops, in the order Tab goes through them, as the VCL goes: each parent's
// children by their tab order (rows in the order given where it is the same), and the children of
// each child right after it.
std::vector<size_t> TabStopsInOrder(std::span<const TControlDescription> rows);
