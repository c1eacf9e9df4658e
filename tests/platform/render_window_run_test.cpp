// The program with its window, run the way a screenshot is taken from the command line: through SDL's
// offscreen driver, a fixed number of frames, the last one written as a PNG, the renderer's figures in
// the report line.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

struct WindowedRun {
  int exitCode = -1;
  std::string output;
};

// Folders carry the process id: other runs of the suite on the same machine must not share them.
// The OpenGL driver keeps a few allocations to the end of the process; a sanitizer build's leak check
// would call them the program's and fail the run.
WindowedRun RunWindowed(const std::string& arguments) {
  std::string command = std::string("SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=detect_leaks=0 ") + MOTORBIKE_BINARY + " " +
                        arguments + " 2>&1";
  WindowedRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[512];
  while (fgets(buffer, sizeof(buffer), pipe)) run.output += buffer;
  int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(RenderWindowRunTest, ScreenshotOfTheCheckSceneAfterSomeFrames) {
  std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / ("render_window_run_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::string png = (dir / "out.png").string();
  WindowedRun run =
      RunWindowed("--data-dir " + dir.string() + " --scene RenderCheck --frames 20 --screenshot " + png + " --report");
  if (run.exitCode != 0 && run.output.find("cannot open the window") != std::string::npos)
    GTEST_SKIP() << "no OpenGL 3.3 context: " << run.output;
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find(R"("scene":"RenderCheck")"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find(R"("frames":20)"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find(R"("draw_calls":)"), std::string::npos) << run.output;

  int w = 0, h = 0, channels = 0;
  unsigned char* pixels = stbi_load(png.c_str(), &w, &h, &channels, 3);
  ASSERT_NE(pixels, nullptr) << "no PNG written";
  EXPECT_EQ(w, 1280);
  EXPECT_EQ(h, 720);
  long sum = 0;
  for (int i = 0; i < w * h * 3; ++i) sum += pixels[i];
  stbi_image_free(pixels);
  EXPECT_GT(sum, 0) << "the picture is black";
  std::filesystem::remove_all(dir);
}

TEST(RenderWindowRunTest, UnwritableScreenshotFailsTheRun) {
  std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / ("render_window_run_bad_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  WindowedRun run = RunWindowed("--data-dir " + dir.string() + " --scene RenderCheck --frames 2 --screenshot " +
                              (dir / "missing-folder" / "out.png").string());
  if (run.exitCode != 0 && run.output.find("cannot open the window") != std::string::npos)
    GTEST_SKIP() << "no OpenGL 3.3 context: " << run.output;
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_NE(run.output.find("no screenshot"), std::string::npos) << run.output;
  std::filesystem::remove_all(dir);
}

}  // namespace
