// How the simulated network looks in the window: a full-screen ad over the game with its countdown and a
// close button (it takes the pointer while shown), and the banner as a strip at the bottom of the screen.
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/desktop/simulated_ad_network.h"

namespace engine::desktop {

namespace {

void CentredText(ImDrawList& list, float size, float centreX, float y, ImU32 colour, const char* text) {
  ImVec2 extent = ImGui::GetFont()->CalcTextSizeA(size, FLT_MAX, 0.0f, text);
  list.AddText(ImGui::GetFont(), size, ImVec2(centreX - 0.5f * extent.x, y), colour, text);
}

void DrawBanner(float w, float h) {
  ImDrawList& list = *ImGui::GetForegroundDrawList();
  float stripH = std::max(40.0f, 0.09f * h);
  float stripW = std::min(w, 8.0f * stripH);
  ImVec2 lo(0.5f * (w - stripW), h - stripH), hi(0.5f * (w + stripW), h);
  list.AddRectFilled(lo, hi, IM_COL32(250, 250, 245, 255));
  list.AddRect(lo, hi, IM_COL32(120, 120, 120, 255));
  list.AddRectFilled(ImVec2(lo.x + 0.15f * stripH, lo.y + 0.15f * stripH),
                     ImVec2(lo.x + 0.85f * stripH, hi.y - 0.15f * stripH), IM_COL32(230, 120, 30, 255), 6.0f);
  float size = 0.36f * stripH;
  list.AddText(ImGui::GetFont(), size, ImVec2(lo.x + 1.1f * stripH, lo.y + 0.12f * stripH), IM_COL32(30, 30, 30, 255),
               "Trail Tyres - grip for every ride");
  list.AddText(ImGui::GetFont(), 0.26f * stripH, ImVec2(lo.x + 1.1f * stripH, lo.y + 0.56f * stripH),
               IM_COL32(90, 90, 90, 255), "Ad - simulated banner");
}

}  // namespace

void SimulatedAdNetwork::DrawOverlay(int width, int height, float scale) {
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  if (bannerVisible() && !showingActive_) DrawBanner(w, h);
  if (!showingActive_) return;

  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(ImVec2(w, h));
  ImGui::SetNextWindowFocus();  // over the game's UI, and the pointer is ours while the ad shows
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, IM_COL32(12, 14, 20, 245));
  ImGui::Begin("##simulated_ad", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoScrollWithMouse);
  ImDrawList& list = *ImGui::GetWindowDrawList();
  bool rewarded = showing_.format == AdFormat::Rewarded;
  double left = std::max(0.0, showing_.startedAt + showing_.watchSeconds - now_);
  int seconds = static_cast<int>(std::ceil(left));
  float unit = 24.0f * scale;

  // The advert itself: a card in the middle.
  ImVec2 lo(0.18f * w, 0.16f * h), hi(0.82f * w, 0.78f * h);
  list.AddRectFilledMultiColor(lo, hi, IM_COL32(40, 90, 170, 255), IM_COL32(20, 140, 160, 255),
                               IM_COL32(230, 150, 40, 255), IM_COL32(200, 60, 50, 255));
  CentredText(list, 2.2f * unit, 0.5f * w, lo.y + 0.18f * (hi.y - lo.y), IM_COL32(255, 255, 255, 255),
              "MOUNTAIN RALLY 2");
  CentredText(list, 1.0f * unit, 0.5f * w, lo.y + 0.42f * (hi.y - lo.y), IM_COL32(255, 255, 240, 255),
              rewarded ? "Watch to the end to earn your reward" : "Race the peaks - free to play");
  CentredText(list, 0.7f * unit, 0.5f * w, hi.y - 1.4f * unit, IM_COL32(255, 255, 255, 200),
              rewarded ? "Rewarded video - simulated ad" : "Interstitial - simulated ad");

  // The countdown, and the progress of the watch time along the bottom.
  char text[64];
  if (rewarded) {
    if (seconds > 0) {
      std::snprintf(text, sizeof text, "Reward in %d s", seconds);
    } else {
      std::snprintf(text, sizeof text, "Reward earned");
    }
  } else {
    std::snprintf(text, sizeof text, seconds > 0 ? "Ad ends in %d s" : "Ad ended", seconds);
  }
  list.AddText(ImGui::GetFont(), unit, ImVec2(0.03f * w, 0.04f * h), IM_COL32(255, 255, 255, 255), text);
  float done = showing_.watchSeconds > 0 ? static_cast<float>(1.0 - left / showing_.watchSeconds) : 1.0f;
  list.AddRectFilled(ImVec2(0, h - 0.012f * h), ImVec2(w, h), IM_COL32(60, 60, 60, 255));
  list.AddRectFilled(ImVec2(0, h - 0.012f * h), ImVec2(w * done, h), IM_COL32(250, 200, 40, 255));

  // Close: a rewarded ad may be left early (and then grants nothing); an interstitial once it has run.
  bool closable = rewarded || seconds == 0;
  float size = 2.0f * unit;
  ImVec2 closeLo(w - 0.03f * w - size, 0.03f * h);
  ImGui::SetCursorScreenPos(closeLo);
  bool pressed = ImGui::InvisibleButton("##close_ad", ImVec2(size, size)) && closable;
  ImU32 ring = closable ? IM_COL32(255, 255, 255, 255) : IM_COL32(140, 140, 140, 255);
  ImVec2 c(closeLo.x + 0.5f * size, closeLo.y + 0.5f * size);
  list.AddCircleFilled(c, 0.5f * size, IM_COL32(0, 0, 0, 180));
  list.AddCircle(c, 0.5f * size, ring, 0, 2.0f);
  float arm = 0.2f * size;
  list.AddLine(ImVec2(c.x - arm, c.y - arm), ImVec2(c.x + arm, c.y + arm), ring, 3.0f);
  list.AddLine(ImVec2(c.x - arm, c.y + arm), ImVec2(c.x + arm, c.y - arm), ring, 3.0f);
  ImGui::End();
  ImGui::PopStyleColor();
  ImGui::PopStyleVar(2);
  if (pressed) Close();
}

}  // namespace engine::desktop
