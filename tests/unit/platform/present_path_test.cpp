// The choice between SDL's software renderer and an accelerated one.
#include "platform/sdl/present_path.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace vrt::sdl {
namespace {

// Sets an environment variable for the scope and restores it after.
class ScopedVariable {
 public:
  // The constructor only records the variable's current value, if there is one; the test then sets
  // it freely, and the destructor puts that value back or removes the variable when none existed
  // before.
  explicit ScopedVariable(const char* name) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
  }
  ~ScopedVariable() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  // Copying is deleted because each copy would restore the variable again in its own destructor.
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// The empty string counts as Auto, and case is ignored ("Software", "ACCELERATED"); a prefix
// ("soft"), a trailing space or another word is Invalid, so the value is neither trimmed nor
// prefix-matched.
TEST(PresentPath, RendererRequestIsReadFromItsWords) {
  struct Case {
    const char* value;
    RendererRequest expected;
  };
  const Case cases[] = {
      {"", RendererRequest::Auto},
      {"auto", RendererRequest::Auto},
      {"software", RendererRequest::Software},
      {"Software", RendererRequest::Software},
      {"accelerated", RendererRequest::Accelerated},
      {"ACCELERATED", RendererRequest::Accelerated},
      {"opengl", RendererRequest::Invalid},
      {"soft", RendererRequest::Invalid},
      {"software ", RendererRequest::Invalid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(ParseRendererRequest(c.value), c.expected);
  }
}

// Auto gives Accelerated only for the x11 and wayland cases with a GPU and nothing pushing toward
// software; Invalid chooses as Auto; an explicit request wins over any facts, even offscreen with
// no GPU.
TEST(PresentPath, SoftwareUnlessAGpuCanRenderForTheDisplay) {
  constexpr auto kSoftware = PresentPath::Software;
  constexpr auto kAccelerated = PresentPath::Accelerated;
  const DisplayFacts gpuOnXorg{"x11", false, true, true};
  // The last field may be unknown (nullopt) on Wayland and still give Accelerated, while false on
  // x11 (the Xvfb case) gives Software.
  const DisplayFacts gpuOnWayland{"wayland", false, true, std::nullopt};
  struct Case {
    const char* name;
    RendererRequest request;
    DisplayFacts facts;
    PresentPath expected;
  };
  const Case cases[] = {
      {"X server with a GPU", RendererRequest::Auto, gpuOnXorg, kAccelerated},
      {"Wayland with a GPU", RendererRequest::Auto, gpuOnWayland, kAccelerated},
      {"an invalid request chooses as auto", RendererRequest::Invalid, gpuOnXorg, kAccelerated},
      {"no GPU device", RendererRequest::Auto, {"x11", false, false, std::nullopt}, kSoftware},
      {"no GPU device on Wayland", RendererRequest::Auto, {"wayland", false, false, {}}, kSoftware},
      {"Xvfb on a machine with a GPU",
       RendererRequest::Auto,
       {"x11", false, true, false},
       kSoftware},
      {"Mesa told to render in software",
       RendererRequest::Auto,
       {"x11", true, true, true},
       kSoftware},
      {"offscreen driver", RendererRequest::Auto, {"offscreen", false, true, {}}, kSoftware},
      {"dummy driver", RendererRequest::Auto, {"dummy", false, true, {}}, kSoftware},
      {"software asked for", RendererRequest::Software, gpuOnXorg, kSoftware},
      {"accelerated asked for",
       RendererRequest::Accelerated,
       {"x11", false, false, false},
       kAccelerated},
      {"accelerated asked for offscreen",
       RendererRequest::Accelerated,
       {"offscreen", false, false, {}},
       kAccelerated},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ChoosePresentPath(c.request, c.facts), c.expected);
  }
}

// The guard restores VRT_RENDERER at the end, so later tests see the environment the runner
// started with.
TEST(PresentPath, VrtRendererOverridesTheMachine) {
  ScopedVariable guard("VRT_RENDERER");
  setenv("VRT_RENDERER", "accelerated", 1);
  // With the variable set, the result follows it whatever this machine's display is.
  EXPECT_EQ(PresentPathFor(nullptr), PresentPath::Accelerated);
  setenv("VRT_RENDERER", "software", 1);
  EXPECT_EQ(PresentPathFor(nullptr), PresentPath::Software);

  unsetenv("VRT_RENDERER");
  // The automatic choice on this host is recorded first, so the invalid value can be checked
  // against it without knowing whether the host has a GPU.
  PresentPath automatic = PresentPathFor(nullptr);
  setenv("VRT_RENDERER", "fast", 1);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(PresentPathFor(nullptr), automatic);
  // The second call must not warn again: the captured text has to be exactly one warning line.
  EXPECT_EQ(PresentPathFor(nullptr), automatic);
  std::string warnings = ::testing::internal::GetCapturedStderr();
  const std::string warning =
      "vrt: VRT_RENDERER=fast is not software, accelerated or auto; choosing automatically\n";
  EXPECT_EQ(warnings, warning) << "warned once";
}

}  // namespace
}  // namespace vrt::sdl
