#pragma once

// Programmer mistakes stop the program with a message; recoverable failures use Result.
#define VELMOTH_ASSERT(cond, msg)                                        \
  do {                                                                   \
    if (!(cond)) ::engine::AssertFailed(#cond, msg, __FILE__, __LINE__); \
  } while (0)

namespace engine {
[[noreturn]] void AssertFailed(const char* cond, const char* msg, const char* file, int line);
}  // namespace engine
