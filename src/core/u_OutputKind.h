#pragma once

// What a piece of log text is: the program's output, or one of the runner's own lines (the echo of
// the command, the exit code).
enum class TOutputKind { Program, OwnLine };
