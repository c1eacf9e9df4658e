// Runs the game's own binary with the given arguments, as a player's shell would, and keeps what it prints.
#pragma once

#include <array>
#include <cstdio>
#include <string>

namespace testing_support {

struct ProgramRun {
  int status = -1;  // pclose's: 0 when the program exited with 0
  std::string out;  // its standard output (standard error is dropped)
};

inline ProgramRun RunGameProgram(const std::string& arguments) {
  std::string command = std::string(MOTORBIKE_BINARY) + " " + arguments + " 2>/dev/null";
  ProgramRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  std::array<char, 4096> buffer{};
  while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) run.out.append(buffer.data(), n);
  run.status = pclose(pipe);
  return run;
}

}  // namespace testing_support
