// Render targets and generated textures. Patterns are mostly light greys, so a material's colour tints them.
#include "platform/gl/gl_texture.h"

#include <cmath>
#include <vector>

#include <stb_image.h>

#include "platform/engine.h"
#include "platform/model_asset.h"

namespace engine::gl {
namespace {

// Makes GL textures and hands them out by name. Find is the one way in for names: it answers from
// its map, or else tries Pattern, then an image file, and stores an entry even when both fail, so
// a bad name is not tried again. Get turns such an entry into White, while Index and ByIndex work
// through a list of plain pointers to textures that the library's own members keep alive. Textures
// need a current GL context both when made and when destroyed.
constexpr int kPatternSize = 256;
constexpr int kMostImageSide = 4096;

// The sums are unsigned, so overflow wraps and the same pixel and seed give the same value. The
// low 16 bits over 65535 give 0 to 1, both ends included.
float Hash(int x, int y, int seed) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                    static_cast<std::uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xffffu) / 65535.0f;
}

// Value noise that tiles over the pattern: cells of `cell` pixels.
float Noise(int x, int y, int cell, int seed) {
  // The cell size must divide the pattern size for the edges to meet. With cells of 32 there are 8
  // across: pixel 255 lies in cell 7, whose right neighbour, 8, wraps to 0.
  int cells = kPatternSize / cell;
  float fx = static_cast<float>(x) / static_cast<float>(cell), fy = static_cast<float>(y) / static_cast<float>(cell);
  int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
  float tx = fx - static_cast<float>(x0), ty = fy - static_cast<float>(y0);
  // Eases the blend so its slope is zero at cell borders, which would otherwise show as creases:
  // 0.25 becomes 0.15625.
  tx = tx * tx * (3 - 2 * tx);
  ty = ty * ty * (3 - 2 * ty);
  auto at = [&](int cx, int cy) { return Hash(cx % cells, cy % cells, seed); };
  float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * tx;
  float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * tx;
  return a + (b - a) * ty;
}

// An unknown name returns false and leaves rgb untouched, which lets Find test a name with a
// single pixel.
bool Pattern(std::string_view name, int x, int y, float rgb[3]) {
  float v = 1.0f;
  if (name == "checker") {
    v = ((x / (kPatternSize / 2)) + (y / (kPatternSize / 2))) % 2 == 0 ? 1.0f : 0.72f;
  } else if (name == "asphalt") {
    // Stays between 0.73 and 0.95, since the per-pixel grain is centred on zero.
    v = 0.78f + 0.12f * Noise(x, y, 32, 1) + 0.10f * (Hash(x, y, 2) - 0.5f);
  } else if (name == "grass") {
    v = 0.70f + 0.18f * Noise(x, y, 16, 3) + 0.12f * Noise(x, y, 4, 4);
    rgb[0] = v * 0.92f;
    rgb[1] = v;
    rgb[2] = v * 0.85f;
    return true;
  } else if (name == "stripes") {
    v = (x / (kPatternSize / 4)) % 2 == 0 ? 1.0f : 0.55f;
  } else if (name == "grid") {
    int line = kPatternSize / 32;
    // Lines are 8 pixels wide and start every 64, at 0 to 7, 64 to 71 and so on. They lie on the
    // low edge only, so repeats do not double them.
    v = (x % (kPatternSize / 4) < line || y % (kPatternSize / 4) < line) ? 0.45f : 1.0f;
  } else {
    return false;
  }
  rgb[0] = rgb[1] = rgb[2] = v;
  return true;
}

}  // namespace

std::unique_ptr<GlTexture> GlTexture::CreateTarget(int width, int height, bool depth) {
  std::unique_ptr<GlTexture> t(new GlTexture());
  glGenTextures(1, &t->texture_);
  glGenFramebuffers(1, &t->framebuffer_);
  // A nonzero depth name is what makes Resize give the target a depth buffer.
  if (depth) glGenRenderbuffers(1, &t->depth_);
  if (!t->Resize(width, height)) return nullptr;
  return t;
}

// Also makes the first storage for CreateTarget. The GL names stay the same across sizes, but
// framebuffer 0 is bound on return, so a caller in the middle of drawing must bind its target
// again.
bool GlTexture::Resize(int width, int height) {
  width_ = width;
  height_ = height;
  glBindTexture(GL_TEXTURE_2D, texture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // Only level 0 exists here, and GL's default minifying filter expects mipmaps, without which the
  // texture would be incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
  if (depth_) {
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
  }
  bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return complete;
}

std::unique_ptr<GlTexture> GlTexture::CreateImage(int width, int height, const std::uint8_t* rgba) {
  std::unique_ptr<GlTexture> t(new GlTexture());
  t->width_ = width;
  t->height_ = height;
  glGenTextures(1, &t->texture_);
  glBindTexture(GL_TEXTURE_2D, t->texture_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  return t;
}

GlTexture::~GlTexture() {
  if (depth_) glDeleteRenderbuffers(1, &depth_);
  if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
  if (texture_) glDeleteTextures(1, &texture_);
}

std::unique_ptr<GlTexture> TextureLibrary::LoadImageFile(std::string_view name) const {
  // Other names never reach the disk, so a misspelt pattern name simply comes back as null.
  bool file = name.find('/') != std::string_view::npos || name.ends_with(".png");
  if (!file || assetDir_.empty()) return nullptr;
  std::string path, error;
  if (!ResolveAssetPath(assetDir_, std::string(name), path, error)) {
    Log("renderer: texture " + error);
    return nullptr;
  }
  int w = 0, h = 0, channels = 0;
  // Reads the size from the file's header, so an oversized picture is refused before its pixels
  // are decoded.
  if (!stbi_info(path.c_str(), &w, &h, &channels) || w <= 0 || h <= 0 || w > kMostImageSide || h > kMostImageSide) {
    Log("renderer: texture '" + std::string(name) + "' is not a picture of at most " + std::to_string(kMostImageSide) +
        " a side");
    return nullptr;
  }
  // The 4 asks for RGBA whatever the file holds, as CreateImage expects.
  unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &channels, 4);
  if (!pixels) return nullptr;
  auto texture = GlTexture::CreateImage(w, h, pixels);
  stbi_image_free(pixels);
  return texture;
}

GlTexture& TextureLibrary::White() {
  if (!white_) {
    const std::uint8_t pixels[16] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    white_ = GlTexture::CreateImage(2, 2, pixels);
  }
  return *white_;
}

TextureLibrary::Entry& TextureLibrary::Find(std::string_view name) {
  if (auto it = entries_.find(name); it != entries_.end()) return it->second;
  // Slot 0 must be white before any other texture is added, because index 0 stands for white and
  // for unknown names.
  if (byIndex_.empty()) byIndex_.push_back(&White());
  Entry entry{0, nullptr};
  std::vector<std::uint8_t> pixels(static_cast<size_t>(kPatternSize * kPatternSize * 4));
  float rgb[3];
  bool known = Pattern(name, 0, 0, rgb);
  if (known) {
    for (int y = 0; y < kPatternSize; ++y)
      for (int x = 0; x < kPatternSize; ++x) {
        Pattern(name, x, y, rgb);
        std::uint8_t* p = &pixels[static_cast<size_t>((y * kPatternSize + x) * 4)];
        for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>(std::lround(std::fmin(rgb[c], 1.0f) * 255.0f));
        p[3] = 255;
      }
    entry.texture = GlTexture::CreateImage(kPatternSize, kPatternSize, pixels.data());
    entry.index = static_cast<int>(byIndex_.size());
    // The pointer outlives the move into the map below, which passes on ownership without moving
    // the texture itself.
    byIndex_.push_back(entry.texture.get());
  } else if (auto image = LoadImageFile(name)) {
    entry.texture = std::move(image);
    entry.index = static_cast<int>(byIndex_.size());
    byIndex_.push_back(entry.texture.get());
  } else {
    Log("renderer: no texture named '" + std::string(name) + "'; drawing it white");
  }
  // Map entries stay where they are as others are added, so the returned reference remains good.
  return entries_.emplace(std::string(name), std::move(entry)).first->second;
}

GlTexture& TextureLibrary::Get(std::string_view name) {
  if (name.empty()) return White();
  Entry& e = Find(name);
  return e.texture ? *e.texture : White();
}

int TextureLibrary::Index(std::string_view name) { return name.empty() ? 0 : Find(name).index; }

GlTexture& TextureLibrary::ByIndex(int index) {
  // Also covers an empty list, before the first lookup by name has filled slot 0.
  if (index <= 0 || static_cast<size_t>(index) >= byIndex_.size()) return White();
  return *byIndex_[static_cast<size_t>(index)];
}

}  // namespace engine::gl
