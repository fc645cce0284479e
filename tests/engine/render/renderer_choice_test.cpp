// Which renderer a device draws with, and what counts as a GPU under /dev.
#include "engine/render/sdl/renderer_choice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

namespace engine::sdl {
namespace {

namespace fs = std::filesystem;

// The flags and the name are tried in a fixed order. Being forced beats a named renderer, and a
// named renderer beats both headless mode and a missing GPU. So "opengl" stays on OpenGL with no
// GPU present, yet yields once software is forced.
TEST(RendererChoice, ANamedRendererWinsUnlessSoftwareIsForced) {
  struct Case {
    const char* name;
    RendererChoiceInput in;
    bool software;
  } cases[] = {
      {"a window with a GPU", {false, false, "", true}, false},
      {"a window without a GPU", {false, false, "", false}, true},
      {"headless", {false, true, "", true}, true},
      {"forced", {true, false, "", true}, true},
      {"OpenGL named without a GPU", {false, false, "opengl", false}, false},
      {"OpenGL named headless", {false, true, "opengl", true}, false},
      {"software named with a GPU", {false, false, "software", true}, true},
      {"software named in capitals", {false, false, "SOFTWARE", true}, true},
      {"forced over a named OpenGL", {true, false, "opengl", true}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(DrawInSoftware(c.in), c.software) << c.name;
}

class GpuDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name keeps this folder apart from those of other tests in the fixture.
    root = fs::temp_directory_path() / ("gpu-probe-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                        "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that ended before TearDown could leave nodes here, and they would answer for this run.
    fs::remove_all(root);
    fs::create_directories(root);
  }
  void TearDown() override { fs::remove_all(root); }
  void Make(std::initializer_list<const char*> names) {
    for (const char* name : names) {
      // A name such as "dri/card0" needs its parent folder first, because ofstream creates no
      // directories.
      fs::create_directories((root / name).parent_path());
      // The entries are ordinary files, so the rows expecting a GPU hold only while the probe
      // doesn't insist on real device nodes.
      std::ofstream(root / name).put('\n');
    }
  }
  fs::path root;
};

TEST_F(GpuDeviceTest, DrmNodesAndNumberedNvidiaDevicesAreGpus) {
  struct Case {
    const char* name;
    std::initializer_list<const char*> files;
    bool gpu;
  } cases[] = {
      {"nothing", {}, false},
      {"an empty dri folder", {"dri/by-path/x"}, false},
      {"a render node", {"dri/renderD128"}, true},
      {"a card node", {"dri/card0"}, true},
      {"the proprietary driver", {"nvidia0", "nvidiactl"}, true},
      {"only the control node", {"nvidiactl", "nvidia-modeset"}, false},
      {"unrelated devices", {"fb0", "video0", "null"}, false},
  };
  for (const Case& c : cases) {
    // Emptied before each row; otherwise nvidia0 from the driver row would turn the control-node
    // row true.
    fs::remove_all(root);
    fs::create_directories(root);
    Make(c.files);
    EXPECT_EQ(HasGpuDevice(root.string()), c.gpu) << c.name;
  }
  EXPECT_FALSE(HasGpuDevice((root / "missing").string())) << "a folder that is not there";
}

}  // namespace
}  // namespace engine::sdl
