// qrbtool learn: a program species learns a table without a terminal, with CSV of its passes.
#pragma once

namespace quorb::tool {

// argv[0] is "learn". Returns the exit code: 0 when every bit is right, 3 when the passes ran out,
// 1 for wrong options, a file that cannot be read or written or a table that does not fit.
int learnCommand(int argc, char** argv);

extern const char* const LEARN_HELP;

}  // namespace quorb::tool
