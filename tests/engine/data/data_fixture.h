// A temporary asset folder for data tests.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/data/resources.h"
#include "engine/data/template.h"
#include "tests/support/engine_harness.h"

namespace engine::testing {

class DataTest : public EngineTest {
 protected:
  std::filesystem::path assets;
  void SetUp() override {
    assets = harness.dataDir() / "assets";
    std::filesystem::create_directories(assets);
    InstallDataLoaders();
    // The roots must be set after the folder is created and the loaders are installed.
    Resources::SetRoots({assets.string()});
  }
  void TearDown() override { Resources::Clear(); }
  // Writes the bytes as given, making parent folders as needed. The stream closes before Refresh,
  // which is called because the roots were set before this file existed.
  void Write(const std::string& relative, const std::string& text) {
    auto p = assets / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
    Resources::Refresh();
  }
};

}  // namespace engine::testing
