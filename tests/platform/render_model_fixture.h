// The real renderer with the test leg model (models/leg.gltf, see support/test_model.h) in the model library.
#pragma once

#include <string>

#include "render_gl_fixture.h"
#include "support/test_model.h"

namespace testing_support {

class GlModelFixture : public GlSceneFixture {
 protected:
  void SetUp() override {
    GlSceneFixture::SetUp();
    if (IsSkipped()) return;
    std::string error;
    ASSERT_TRUE(AddTestModel("models/leg.gltf", error)) << error;
  }
};

}  // namespace testing_support
