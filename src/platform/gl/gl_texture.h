// OpenGL textures: render targets (colour, optional depth, framebuffer) for cameras and image effects,
// and the generated surface textures that materials name.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render.h"

namespace engine::gl {

class GlTexture final : public RenderTexture {
 public:
  // A colour target (RGBA8) with a framebuffer, and a depth buffer when depth is set. nullptr if incomplete.
  static std::unique_ptr<GlTexture> CreateTarget(int width, int height, bool depth);
  // A picture to sample, repeating, with mipmaps.
  static std::unique_ptr<GlTexture> CreateImage(int width, int height, const std::uint8_t* rgba);
  ~GlTexture() override;

  int width() const override { return width_; }
  int height() const override { return height_; }
  GLuint texture() const { return texture_; }
  GLuint framebuffer() const { return framebuffer_; }
  bool hasDepth() const { return depth_ != 0; }
  // Targets only: new storage of another size (contents are lost). False if the framebuffer is incomplete.
  bool Resize(int width, int height);

 private:
  GlTexture() = default;
  int width_ = 0;
  int height_ = 0;
  GLuint texture_ = 0;
  GLuint framebuffer_ = 0;
  GLuint depth_ = 0;
};

// The surface textures materials name: generated ones ("checker", "asphalt", "grass", "stripes", "grid") and
// pictures in the assets folder ("textures/grass.png"), made on first use.
class TextureLibrary {
 public:
  // Where named pictures are read from; the path a material gives must stay inside it.
  void SetAssetDir(std::string dir) { assetDir_ = std::move(dir); }
  GlTexture& White();
  // The named texture, or white (logged once) for a name no generator knows; "" is white.
  GlTexture& Get(std::string_view name);
  // A small number per name for sorting draws by texture; 0 is white.
  int Index(std::string_view name);
  GlTexture& ByIndex(int index);

 private:
  struct Entry {
    int index;
    std::unique_ptr<GlTexture> texture;  // null: an unknown name that stands for white
  };
  Entry& Find(std::string_view name);
  std::unique_ptr<GlTexture> LoadImageFile(std::string_view name) const;
  std::string assetDir_;
  std::unique_ptr<GlTexture> white_;
  std::map<std::string, Entry, std::less<>> entries_;
  std::vector<GlTexture*> byIndex_;  // [0] is white
};

}  // namespace engine::gl
