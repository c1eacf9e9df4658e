// The motion blur's bookkeeping each frame and its two passes on the camera's picture.
#include "effects/mobile_motion_blur.h"

#include <algorithm>

#include "platform/engine.h"

namespace {
// Resolved once for the whole class.
struct BlurIds {
  int currentToPrevious = engine::Shader::PropertyToID("_CurrentToPreviousViewProjectionMatrix");
  int distance = engine::Shader::PropertyToID("_Distance");
  int blurTex = engine::Shader::PropertyToID("_BlurTex");
  int fade = engine::Shader::PropertyToID("_Fade");
  int maskTex = engine::Shader::PropertyToID("_MaskTex");
};
const BlurIds& Ids() {
  static const BlurIds ids;
  return ids;
}
}  // namespace

void MobileMotionBlur::Describe(engine::FieldTable<MobileMotionBlur>& fields) {
  fields.field("filter", &MobileMotionBlur::filter)
      .field("dividend", &MobileMotionBlur::dividend)
      .field("motionBlurMaterial", &MobileMotionBlur::motionBlurMaterial)
      .field("_bikeCamera", &MobileMotionBlur::_bikeCamera)
      .field("bikeBody", &MobileMotionBlur::bikeBody)
      .method("SetFade", &MobileMotionBlur::SetFade)
      .method("SetEnabled", &MobileMotionBlur::SetEnabled);
}

void MobileMotionBlur::SetFade(float value) {
  fade = value;
  distance = engine::mathf::Lerp(0.0f, 0.065f, value);
}

void MobileMotionBlur::Start() {
  cam = GetComponent<engine::Camera>();
  engine::Texture* m = mask ? mask.get() : engine::Texture::white();
  engine::Shader::SetGlobalTexture(Ids().maskTex, m);
  if (filter < 1) {
    engine::Log("MobileMotionBlur '" + gameObject().path() + "': filter " + std::to_string(filter) +
                " must be 1 or more; using 1");
    filter = 1;
  }
  blurTextureSize = glm::ivec2(engine::Screen::width() / filter, engine::Screen::height() / filter);
  if (!_bikeCamera) _bikeCamera = GetComponent<BikeCamera>();
  if (engine::Rigidbody* body = RiddenBody()) previousPosition = body->position();
}

// Read every frame: the follow camera changes bodies when the player switches bikes.
engine::Rigidbody* MobileMotionBlur::RiddenBody() {
  if (_bikeCamera && _bikeCamera->myRigidbody) return _bikeCamera->myRigidbody.get();
  if (!bikeBody)
    if (engine::GameObject* bike = engine::GameObject::FindWithTag("Player"))
      bikeBody = bike->GetComponent<engine::Rigidbody>();
  return bikeBody.get();
}

void MobileMotionBlur::OnEnable() { stepFromEnabled = 0; }

void MobileMotionBlur::LateUpdate() {
  if (cam) {
    viewProj = cam->projectionMatrix() * cam->worldToCameraMatrix();
    // A zero matrix (before the first frame) has no inverse worth taking; the blur is not drawn then.
    currentToPreviousViewProjectionMatrix = previousViewProjection * glm::inverse(viewProj);
  }
  const BlurIds& ids = Ids();
  motionBlurMaterial.SetMatrix(ids.currentToPrevious, currentToPreviousViewProjectionMatrix);
  motionBlurMaterial.SetFloat(ids.distance, 1.0f - distance);
  motionBlurMaterial.SetFloat(ids.fade, fade);
  previousViewProjection = viewProj;
  if (stepFromEnabled > 1) shouldRender = true;
  ++stepFromEnabled;

  engine::Rigidbody* body = RiddenBody();
  engine::Vec3 p = body ? body->position() : previousPosition;
  float d = glm::length(p - previousPosition);
  float wanted = dividend > 0.0f ? std::min(1.0f, d / dividend) : 1.0f;
  fade = engine::mathf::Lerp(fade, wanted, 0.3f);
  distance = std::clamp(1.0f - fade, 0.0f, 1.0f);
  previousPosition = p;
}

void MobileMotionBlur::OnRenderImage(engine::RenderTexture& source, engine::RenderTexture& destination) {
  if (!shouldRender) {
    // Composing the picture over itself leaves it as it is.
    motionBlurMaterial.SetTexture(Ids().blurTex, &source);
    engine::Graphics::Blit(source, destination, motionBlurMaterial, 1);
    motionBlurMaterial.SetTexture(Ids().blurTex, nullptr);
    return;
  }
  // Follows the picture's size, which is the screen's, so a resized window keeps a true 1/filter blur.
  blurTextureSize = glm::ivec2(std::max(1, source.width() / filter), std::max(1, source.height() / filter));
  engine::RenderTexture* blur = engine::RenderTexture::GetTemporary(blurTextureSize.x, blurTextureSize.y, 0);
  if (!blur) {
    engine::Graphics::Blit(source, destination);
    return;
  }
  engine::Graphics::Blit(source, *blur, motionBlurMaterial, 0);
  motionBlurMaterial.SetTexture(Ids().blurTex, blur);
  engine::Graphics::Blit(source, destination, motionBlurMaterial, 1);
  engine::RenderTexture::ReleaseTemporary(blur);
  motionBlurMaterial.SetTexture(Ids().blurTex, nullptr);
  shouldRender = false;
}
