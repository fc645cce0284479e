// svgprep.py, the step before rsvg-convert: shared pieces copied in from other
// files, slot options and values chosen, and a build that stops with a message on
// anything misspelt (a picture silently missing a part is worse than a failed build).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void Write(const fs::path& path, const std::string& text) {
  std::ofstream(path) << text;
}

// A piece file like those in art/images/lib: a clip in its defs, a value with a
// fallback, and a slot with two options.
const char* kPiece = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">
  <defs><clipPath id="piece-clip"><rect width="5" height="5"/></clipPath></defs>
  <g id="thing" stroke="{{line|#111111}}">
    <rect clip-path="url(#piece-clip)" width="4" height="4"/>
    <g id="eyes-open" data-slot="eyes" data-option="open"/>
    <g id="eyes-closed" data-slot="eyes" data-option="closed"/>
  </g>
  <g id="sized"><rect width="{{size}}" height="1"/></g>
</svg>
)svg";

std::string Drawing(const std::string& use) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"20\">" + use + "</svg>\n";
}

class SvgPrep : public ::testing::Test {
 protected:
  void SetUp() override {
    // One folder per process and test, so parallel runs of several build trees
    // do not meet.
    dir_ = fs::temp_directory_path() / ("svgprep_test_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "lib");
    Write(dir_ / "lib" / "piece.svg", kPiece);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs svgprep on a drawing; true when it succeeded. Its output, depfile and
  // messages are left in out_, dep_ and err_.
  bool Run(const std::string& drawing, const std::vector<std::string>& sets, const std::string& folder = "",
           const std::string& lib = "") {
    const fs::path source = dir_ / folder / "drawing.svg";
    fs::create_directories(source.parent_path());
    Write(source, drawing);
    std::string command = std::string("\"") + TIDELET_PYTHON + "\" \"" + TIDELET_SVGPREP + "\" \"" +
                          source.string() + "\" \"" + (dir_ / "out.svg").string() +
                          "\" --depfile \"" + (dir_ / "out.d").string() + "\"";
    if (!lib.empty()) command += " --lib \"" + lib + "\"";
    for (const std::string& s : sets) command += " --set \"" + s + "\"";
    command += " 2> \"" + (dir_ / "err.txt").string() + "\"";
    int status = std::system(command.c_str());
    out_ = fs::exists(dir_ / "out.svg") ? ReadAll(dir_ / "out.svg") : "";
    dep_ = fs::exists(dir_ / "out.d") ? ReadAll(dir_ / "out.d") : "";
    err_ = ReadAll(dir_ / "err.txt");
    return status == 0;
  }

  fs::path dir_;
  std::string out_, dep_, err_;
};

TEST_F(SvgPrep, CopiesAPieceInWithItsPlaceAndWhatItRefersTo) {
  ASSERT_TRUE(Run(Drawing(R"svg(<use href="lib/piece.svg#thing" transform="translate(5 6)" opacity="0.5"/>)svg"), {}))
      << err_;
  EXPECT_NE(out_.find("translate(5 6)"), std::string::npos) << out_;
  EXPECT_NE(out_.find("opacity=\"0.5\""), std::string::npos) << out_;
  EXPECT_NE(out_.find("<clipPath id=\"piece-clip\""), std::string::npos) << "the clip the piece uses is missing";
  EXPECT_EQ(out_.find("<use"), std::string::npos) << "the reference to the other file is still there";
  EXPECT_EQ(out_.find("data-"), std::string::npos) << "choice attributes are left in the output";
  EXPECT_NE(dep_.find((dir_ / "lib" / "piece.svg").string()), std::string::npos) << dep_;
}

// A drawing kept in an activity's own folder places the shared pieces by the
// same "../lib/" path, found in the library given with --lib.
TEST_F(SvgPrep, APieceNotBesideTheDrawingComesFromTheSharedLibrary) {
  const std::string use = Drawing(R"svg(<use href="../lib/piece.svg#thing"/>)svg");
  EXPECT_FALSE(Run(use, {}, "activity/art")) << "without --lib there is no such file";
  ASSERT_TRUE(Run(use, {}, "activity/art", (dir_ / "lib").string())) << err_;
  EXPECT_EQ(out_.find("<use"), std::string::npos) << out_;
  EXPECT_NE(dep_.find((dir_ / "lib" / "piece.svg").string()), std::string::npos) << dep_;
}

TEST_F(SvgPrep, ChoosesSlotOptionsAndValues) {
  struct Case {
    const char* name;
    const char* use_set;             // data-set on the <use>
    std::vector<std::string> sets;   // --set on the command line
    const char* kept;
    const char* dropped;
    const char* line;
  };
  const Case cases[] = {
      {"first option and fallback value by default", "", {}, "eyes-open", "eyes-closed", "#111111"},
      {"the use chooses", "eyes=closed line=#222222", {}, "eyes-closed", "eyes-open", "#222222"},
      {"the command line wins over the use", "eyes=open", {"eyes=closed", "line=#333333"}, "eyes-closed",
       "eyes-open", "#333333"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string use = std::string(R"svg(<use href="lib/piece.svg#thing" data-set=")svg") + c.use_set + "\"/>";
    ASSERT_TRUE(Run(Drawing(use), c.sets)) << err_;
    EXPECT_NE(out_.find(c.kept), std::string::npos) << out_;
    EXPECT_EQ(out_.find(c.dropped), std::string::npos) << out_;
    EXPECT_NE(out_.find(std::string("stroke=\"") + c.line + "\""), std::string::npos) << out_;
  }
}

TEST_F(SvgPrep, StopsWithAMessageOnAnythingMisspelt) {
  struct Case {
    const char* name;
    std::string drawing;
    std::vector<std::string> sets;
    const char* message;
  };
  const std::string thing = Drawing(R"svg(<use href="lib/piece.svg#thing"/>)svg");
  const Case cases[] = {
      {"unknown option", thing, {"eyes=winking"}, "has no option 'winking'"},
      {"unknown option in data-set", Drawing(R"svg(<use href="lib/piece.svg#thing" data-set="eyes=shut"/>)svg"), {},
       "has no option 'shut'"},
      {"value nobody sets", Drawing(R"svg(<use href="lib/piece.svg#sized"/>)svg"), {}, "nothing sets {{size}}"},
      {"unknown piece", Drawing(R"svg(<use href="lib/piece.svg#nothing"/>)svg"), {}, "has no piece '#nothing'"},
      {"missing file", Drawing(R"svg(<use href="lib/missing.svg#thing"/>)svg"), {}, "cannot read"},
      {"choice nothing uses", thing, {"hat=chef"}, "nothing uses hat"},
      {"choice without a value", thing, {"eyes"}, "bad --set"},
      {"broken drawing", "<svg xmlns=\"http://www.w3.org/2000/svg\"><g></svg>", {}, "mismatched tag"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(dir_ / "out.svg");
    EXPECT_FALSE(Run(c.drawing, c.sets));
    EXPECT_NE(err_.find(c.message), std::string::npos) << err_;
    EXPECT_TRUE(out_.empty()) << "a failed run still wrote a drawing";
  }
}

}  // namespace
