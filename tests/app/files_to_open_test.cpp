// SPDX-License-Identifier: MIT
// A command line of existing files and no switch, as a file manager passes it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/command_line.h"
#include "support/scratch_dir.h"

namespace korv {
namespace {

TEST(FilesToOpen, OnlyExistingFilesWithoutASwitch) {
  test::ScratchDir dir;
  std::ofstream(dir / "a.uue") << "x";
  std::ofstream(dir / "b c.eml") << "x";
  std::filesystem::create_directory(dir / "sub");
  const std::string a = dir / "a.uue", b = dir / "b c.eml";
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> expected;
  };
  // Relative names are found from the working directory.
  const std::filesystem::path cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir.Path());
  for (const Case& c : std::vector<Case>{
           {{a, b}, {a, b}},
           {{"a.uue"}, {a}},  // made full from the working directory
           {{"--", a}, {a}},
           {{}, {}},
           {{"/D", a}, {}},
           {{"/e", a}, {}},
           {{a, dir / "missing"}, {}},
           {{a, dir / "sub"}, {}},
           {{a, ""}, {}},
       }) {
    EXPECT_EQ(FilesToOpen(c.args, dir.Path()), c.expected) << testing::PrintToString(c.args);
  }
  std::filesystem::current_path(cwd);
}

}  // namespace
}  // namespace korv
