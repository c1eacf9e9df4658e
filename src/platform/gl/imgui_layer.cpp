// ImGui set-up, fonts, and the per-frame call of the overlays.
#include "platform/gl/imgui_layer.h"

#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <algorithm>
#include <filesystem>

#include "platform/engine.h"
#include "platform/gl/gl_program.h"
#include "platform/overlay.h"

namespace engine::gl {
namespace {

// Text is rasterised large once and drawn scaled down, so it stays sharp as the window grows.
constexpr float kAtlasPixels = 36.0f;
constexpr float kTextPixelsAt720 = 20.0f;

std::string FindFont(const std::string& assetDir, const char* file) {
  for (const std::string& dir : {assetDir + "/fonts", std::string("/usr/share/fonts/truetype/dejavu")}) {
    std::string path = dir + "/" + file;
    if (std::filesystem::exists(path)) return path;
  }
  return {};
}

}  // namespace

float UiScale(int width, int height) {
  return std::max(0.25f, std::min(static_cast<float>(width) / 1280.0f, static_cast<float>(height) / 720.0f));
}

ImGuiLayer::ImGuiLayer(SDL_Window* window, void* glContext, const std::string& assetDir) {
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // no imgui.ini next to wherever the game was started
  io.LogFilename = nullptr;
  ImGui::StyleColorsDark();
  // Fonts[0] is the UI's text, Fonts[1] the same family in bold at twice the size for titles.
  std::string regular = FindFont(assetDir, "DejaVuSans.ttf");
  std::string bold = FindFont(assetDir, "DejaVuSans-Bold.ttf");
  if (!regular.empty() && io.Fonts->AddFontFromFileTTF(regular.c_str(), kAtlasPixels)) {
    fontPixels_ = kAtlasPixels;
    if (!bold.empty()) io.Fonts->AddFontFromFileTTF(bold.c_str(), kAtlasPixels * 2.0f);
  } else {
    io.Fonts->AddFontDefault();
    Log("ui: DejaVu Sans not found; using ImGui's built-in font");
  }
  ok_ = ImGui_ImplSDL2_InitForOpenGL(window, glContext) && ImGui_ImplOpenGL3_Init("#version 330 core");
}

ImGuiLayer::~ImGuiLayer() {
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
}

void ImGuiLayer::ProcessEvent(const SDL_Event& event) { ImGui_ImplSDL2_ProcessEvent(&event); }

void ImGuiLayer::Frame(const InputState& input, int drawableWidth, int drawableHeight) {
  if (!ok_) return;
  ImGuiIO& io = ImGui::GetIO();
  float scale = UiScale(drawableWidth, drawableHeight);
  io.FontGlobalScale = scale * kTextPixelsAt720 / fontPixels_;
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  // ImGui 1.86 takes the pointer as state set between the backend's frame and its own.
  Vec2 p = input.mousePosition();
  float fbX = io.DisplayFramebufferScale.x > 0 ? io.DisplayFramebufferScale.x : 1.0f;
  float fbY = io.DisplayFramebufferScale.y > 0 ? io.DisplayFramebufferScale.y : 1.0f;
  io.MousePos = ImVec2(p.x / fbX, (static_cast<float>(drawableHeight) - p.y) / fbY);
  for (int b = 0; b < 3; ++b) io.MouseDown[b] = input.GetMouseButton(b);
  ImGui::NewFrame();
  overlay::DrawAll({static_cast<int>(io.DisplaySize.x), static_cast<int>(io.DisplaySize.y), scale});
  ImGui::Render();
  ImDrawData* data = ImGui::GetDrawData();
  ImGui_ImplOpenGL3_RenderDrawData(data);
  // Callbacks (a picture's material and the reset after it) draw nothing themselves.
  for (int i = 0; i < data->CmdListsCount; ++i)
    for (const ImDrawCmd& command : data->CmdLists[i]->CmdBuffer)
      if (!command.UserCallback) ++Stats().drawCalls;
}

}  // namespace engine::gl
