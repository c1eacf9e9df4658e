// The game's parts in their written order: set-up steps run, and report figures are added, in this order.
#include "app/program.h"

#include "app/game_components.h"

namespace app {

Program GameProgram() {
  Program program;
  program.components.push_back(RegisterGameComponents);
  AddAudioReport(program);
  AddRideOptions(program);
  AddRideRun(program);
  AddServices(program);
  AddScriptRunner(program);
  AddRandomSeed(program);
  AddWindow(program);
  AddProfileReport(program);
  return program;
}

}  // namespace app
