// The one place a run's subsystems are made. Within a phase they run in the order installed here, so this
// list is the frame order of src/platform/README.md for everything that is not the engine's own.
#include "app/subsystems.h"

#include <cstdio>

#include "app/script_runner.h"
#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/gl/gl_renderer.h"
#include "platform/model_asset.h"
#include "platform/physics_world.h"
#include "platform/pointer_press.h"
#include "platform/random.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_window.h"
#include "platform/ui.h"
#include "ride/ride_session.h"

namespace app {

namespace {

// "1920x1080": a size of at least 160x90 and at most 16384 on a side.
bool ParseWindowSize(const std::string& text, engine::WindowSettings& settings) {
  int width = 0, height = 0;
  char x = 0, rest = 0;
  if (std::sscanf(text.c_str(), "%d%c%d%c", &width, &x, &height, &rest) != 3 || x != 'x') return false;
  if (width < 160 || height < 90 || width > 16384 || height > 16384) return false;
  settings.width = width;
  settings.height = height;
  return true;
}

}  // namespace

SubsystemChoices::SubsystemChoices() = default;
SubsystemChoices::~SubsystemChoices() = default;
SubsystemChoices::SubsystemChoices(SubsystemChoices&&) noexcept = default;
SubsystemChoices& SubsystemChoices::operator=(SubsystemChoices&&) noexcept = default;

bool ChooseSubsystems(const Options& options, bool windowed, SubsystemChoices& choices, std::string& error) {
  if (!options.headless) {
    std::string whyNot;
    choices.audio = engine::OpenAudioDevice(whyNot);
    if (!choices.audio) engine::Log("audio: " + whyNot + "; the game runs silently");
  }
  if (auto file = options.Value("--script")) choices.script = std::make_unique<ScriptRunner>(ReadScriptFile(*file));
  if (!options.headless && windowed) {
    engine::WindowSettings settings;
    if (auto size = options.Value("--window-size"); size && !ParseWindowSize(*size, settings)) {
      error = "--window-size takes WIDTHxHEIGHT, for example 1920x1080";
      return false;
    }
    choices.window = engine::SdlWindow::Open(settings, error);
    if (!choices.window) {
      error = "cannot open the window: " + error + " (--headless runs without one)";
      return false;
    }
    engine::Log("window: OpenGL " + choices.window->glDescription());
  }
  return true;
}

void InstallSubsystems(engine::Engine& engine, SubsystemChoices choices) {
  using Phase = engine::FramePhase;
  const std::string& assets = engine.options().assetDir;

  // Physics and Contacts: once per fixed step. First in the list because it shares no phase with the
  // others and is the one looked up most (each wheel asks for gravity every step).
  auto& physics = engine.Install(std::make_unique<engine::PhysicsWorld>(), {Phase::Physics, Phase::Contacts});
  physics.LoadSettings(assets + "/settings/physics.json");

  // Services that code looks up; no phase of their own.
  engine.Install(std::make_unique<engine::ModelLibrary>(assets), {});
  engine.Install(std::make_unique<engine::Random>(), {});  // --seed reseeds it in a set-up step
  engine.Install(std::make_unique<engine::PointerPress>(), {});
  engine.Install(std::make_unique<RideSession>(), {});  // what a try at a level keeps across its reloads

  // Input: the UI hands out the pointer events of the last drawing first, then a run script plays its due
  // steps, then the window's input source writes what changed (so a held scripted key survives it).
  // Ui: the UI's layout, before the renderer draws it.
  engine.Install(std::make_unique<engine::UiSystem>(), {Phase::Input, Phase::Ui});
  if (choices.script) engine.Install(std::move(choices.script), {Phase::Input});
  SDL_Window* native = choices.window ? choices.window->native() : nullptr;
  if (native && choices.windowInput)
    engine.Install(std::make_unique<engine::SdlInput>(engine.input(), native), {Phase::Input});

  // EndOfFrame: sources advance on real time and the device follows, after the frame's removals.
  engine.Install(std::make_unique<engine::AudioSystem>(std::move(choices.audio)), {Phase::EndOfFrame});

  // Animation: poses for drawing, after LateUpdate and the post queue, before anything is drawn.
  engine.Install(std::make_unique<engine::AnimationSystem>(), {Phase::Animation});

  // Render: the cameras; Ui: the overlays over them, after the UI's layout; EndOfFrame: pools trimmed.
  if (choices.window)
    engine.Install(std::make_unique<engine::gl::GlRenderer>(std::move(choices.window), engine.input(), assets),
                   {Phase::Render, Phase::Ui, Phase::EndOfFrame});
}

}  // namespace app
