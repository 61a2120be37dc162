#pragma once

#include "u_TextPosition.h"

#include <ostream>

// Positions in test messages as {line, column}.
inline void PrintTo(const TTextPosition& position, std::ostream* out)
{
    *out << "{" << position.Line << ", " << position.Column << "}";
}
