// motorbike: the game. See --help.
#include <iostream>

#include "app/command_line.h"
#include "app/game_app.h"

// Parses the command line against the program's options, then returns 2 for a bad one, 0 after
// printing help, or else Run's exit code.
int main(int argc, char** argv) {
  const app::Program program = app::GameProgram();
  auto parsed = app::ParseCommandLine(argc, argv, program.options);
  if (!parsed.options) {
    std::cerr << "motorbike: " << parsed.error << '\n';
    return 2;
  }
  if (parsed.options->help) {
    std::cout << app::HelpText(program.options);
    return 0;
  }
  return app::Run(*parsed.options, program);
}
