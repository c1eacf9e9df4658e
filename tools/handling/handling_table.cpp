// Prints the handling table of the shipped bikes (or of the templates named on the command line) as
// Markdown: rerun it after changing a bike's tuning or the wheel model.
//   build/handling_table [bikes/Bike0 ...]
#include <cstdio>
#include <string>
#include <vector>

#include "proving_ground.h"

int main(int argc, char** argv) {
  std::vector<std::string> bikes;
  for (int i = 1; i < argc; ++i) bikes.emplace_back(argv[i]);
  if (bikes.empty()) bikes = {"bikes/Bike0", "bikes/Bike1", "bikes/Bike2", "bikes/Bike3"};
  std::printf("| bike | 0-100 (s) | at 15 s | top speed | time to top (s) | rear spin 0-100 | spins up to gear | brake 100-0 (m) "
              "| turn radius at 60 (m) | nitro heading drift (deg) |\n");
  std::printf("|---|---|---|---|---|---|---|---|---|---|\n");
  for (const std::string& name : bikes) {
    ProvingGround ground(name);
    HandlingFigures f = ground.Measure();
    std::printf("| %s | %.1f | %.0f | %.0f | %.1f | %.0f %% | %d | %.1f | %.1f | %.1f |\n", name.c_str(), f.zeroToHundred,
                f.speedAt15, f.topSpeed, f.timeToTop, 100.0f * f.rearSpinShare, f.spinsUpToGear, f.brakeFromHundred, f.turnRadiusAt60,
                f.nitroHeadingDrift);
    std::fflush(stdout);
  }
  return 0;
}
