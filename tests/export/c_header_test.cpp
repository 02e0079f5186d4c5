// SPDX-License-Identifier: GPL-3.0-or-later
// The C header compiled as C99 and C++ and replayed: its Load All writes and ID code
// are those the real Load All sends to the simulated board for the same settings.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "document/document.h"
#include "export/exports.h"
#include "link/sim_link.h"
#include "ops/operations.h"
#include "sim/board.h"
#include "tests/support/header_replay.h"

namespace rfreg::testing {
namespace {

// The settings, a simulated board found by Auto Scan, and the operations on them.
struct Bench {
  // Auto Scan runs over the one port name "sim", with a factory that wraps this bench's own board
  // in a SimLink. A link that fails to open gives nullptr, so that port yields no board. The call
  // sits in the body, so every member, including board (declared last), is already built when the
  // factory runs.
  Bench() {
    ops.AutoScan({"sim"}, [this](const std::string& name) -> std::unique_ptr<SerialLink> {
      auto link = std::make_unique<SimLink>(board);
      if (!link->Open(name)) return nullptr;
      return link;
    });
  }
  // Only the frames received after the count taken before LoadAll are returned, so the Auto Scan
  // frames stay out. For example, if the scan left 5 frames, the result starts at the board's
  // sixth frame.
  std::vector<std::string> LoadAllFrames() {
    const size_t mark = board.FrameCount();
    ops.LoadAll();
    const auto all = board.FramesReceived();
    return {all.begin() + static_cast<std::ptrdiff_t>(mark), all.end()};
  }
  // Looks the control up by its name on every call, so a misspelled name fails here rather than in
  // the header.
  void Set(const std::string& name, const std::string& text) {
    panel.SetText(panel.Id(name), text);
  }

  // Declaration order matters: panel is bound to the document's panel, and ops takes panel and
  // host, so both must come first.
  Document document;
  Panel& panel = document.panel();
  QuietHost host;
  Operations ops{panel, host};
  sim::Board board;
};

// Each case writes its header into a folder of its own. mkdtemp fills in the XXXXXX of pattern in
// place; if it fails, the test temp folder itself is used.
class HeaderDir {
 public:
  HeaderDir() {
    std::string pattern = ::testing::TempDir() + "/rfreg-header-XXXXXX";
    path_ = ::mkdtemp(pattern.data()) ? pattern : ::testing::TempDir();
  }
  ~HeaderDir() {
    // The error_code overload keeps a failed cleanup from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& Path() const { return path_; }
  // settings.h is the name the replayed and compiled programs include from this folder.
  void Write(const std::string& header) const { std::ofstream(path_ + "/settings.h") << header; }

 private:
  std::string path_;
};

// name labels the case in SCOPED_TRACE; edit changes a fresh Bench before the snapshot and Load
// All.
struct Case {
  const char* name;
  std::function<void(Bench&)> edit;
};

const std::vector<Case> kCases = {
    {"start-up settings", [](Bench&) {}},
    {"byte pages, one box that holds no byte",
     [](Bench& b) {
       // As the second test shows, box 0 lands last in rfreg_PB09 (0x11) and box 15 first (0xFF).
       b.Set("Text_PagePB9_0", "11");
       b.Set("Text_PagePB9_15", "FF");
       // Not a byte: the first byte of this page stays what the page before left.
       b.Set("Text_PagePB10_15", "1FF");
       b.Set("Text_PagePB12_16", "7F");
       // Boxes 0, 8 and 16 of PB14 become Button_One, Button_Two and Long_Button, so the array
       // reads {0x03, 0x02, 0x01}, from the top box down.
       b.Set("Text_PagePB14_0", "1");
       b.Set("Text_PagePB14_8", "2");
       b.Set("Text_PagePB14_16", "3");
     }},
    {"crystal bits under the page selects, eight-byte ID",
     [](Bench& b) {
       b.panel.SetChecked(b.panel.Id("Check_Crystal_0"), true);
       b.panel.SetChecked(b.panel.Id("Check_Crystal_6"), true);
       b.panel.SetOption(b.panel.Id("Combo_Crystal_12"), 5);
       // The case names pair option 3 of Combo_Code_2 with an eight-byte ID, filled here as A0 to
       // A7, and option 0 with a two-byte one.
       b.panel.SetOption(b.panel.Id("Combo_Code_2"), 3);
       for (int i = 0; i < 8; ++i)
         b.Set("Text_IDcode_" + std::to_string(i), "A" + std::to_string(i));
     }},
    {"another frequency, two-byte ID",
     [](Bench& b) {
       b.Set("RF_freq_0", "868.3");
       b.panel.SetOption(b.panel.Id("Combo_Code_2"), 0);
       // With a two-byte ID, only the boxes at the top end, 7 and 6, are set.
       b.Set("Text_IDcode_7", "5A");
       b.Set("Text_IDcode_6", "C3");
     }},
};

// For each case, the header and the real Load All are taken from the same edited panel, then the
// header is compiled and replayed both as C99 and as C++. Both must give the same register frames
// and ID code as the board received.
TEST(CHeader, CompilesAsCAndCppAndReplaysLoadAll) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Bench bench;
    c.edit(bench);
    HeaderDir dir;
    dir.Write(CHeaderText(TakeSnapshot(bench.panel)));
    const SentLoadAll sent = SplitLoadAll(bench.LoadAllFrames());
    // 88 is also the RFREG_LOAD_ALL_COUNT the header is expected to define.
    ASSERT_EQ(sent.registerFrames.size(), 88u);
    for (const bool cpp : {false, true}) {
      SCOPED_TRACE(cpp ? "C++" : "C99");
      const Replay replay = CompileAndReplay(dir.Path(), cpp);
      // ASSERT stops this language on a compile error, before frames from a failed build are
      // compared.
      ASSERT_EQ(replay.compileErrors, "");
      EXPECT_EQ(replay.exitCode, 0);
      EXPECT_EQ(replay.frames, sent.registerFrames);
      EXPECT_EQ(replay.idCode, sent.idCode);
    }
  }
}

// Builds on the byte-page case and sets option 5 of Combo_RX1_7, which shows up in [0A] as ETH = 5
// "5".
TEST(CHeader, NamesRegistersByIdAndDescribesTheirFields) {
  Bench bench;
  kCases[1].edit(bench);
  bench.panel.SetOption(bench.panel.Id("Combo_RX1_7"), 5);
  const std::string header = CHeaderText(TakeSnapshot(bench.panel));
  for (const char* part : {
           "#ifndef RFREG_SETTINGS_H\n#define RFREG_SETTINGS_H\n\n#include <stdint.h>\n",
           "/* [0A] Rx I\n"
           " *   ETH (15,8:7) = 5 \"5\"\n"
           " *   DMT (14) = 0\n",
           " *   ULS (1) = 0 \"Up side band\"\n",
           " */\n#define RFREG_0A 0x9890u\n",
           "#define RFREG_PA0E 0x1285u\n",
           "#define RFREG_PB03 0x1800u\n",
           "/* [PB09] CCM2\n */\nRFREG_MAYBE_UNUSED static const uint8_t rfreg_PB09[16] = {\n"
           "    0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,\n"
           "    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x11};\n",
           "static const uint8_t rfreg_PB0A[16] = {\n    0xFF, 0x00,",
           "/* [PB0E] BTN_CMD\n"
           " *   Long_Button (23:16) = 3\n"
           " *   Button_Two (15:8) = 2\n"
           " *   Button_One (7:0) = 1\n"
           " */\n"
           "RFREG_MAYBE_UNUSED static const uint8_t rfreg_PB0E[3] = {\n    0x03, 0x02, 0x01};\n",
           "struct rfreg_write {\n  uint8_t addr;\n  uint8_t count;\n  uint16_t value;\n"
           "  const uint8_t *bytes;\n};\n",
           "static const struct rfreg_write rfreg_load_all[] = {\n"
           "    {0x00u, 0u, 0x0020u, 0},\n",
           "    {0x07u, 0u, 0x0480u, 0},\n    {0x09u, 16u, 0x0000u, rfreg_PB09},\n",
           "    {0x0Fu, 0u, 0x0000u, 0},\n};\n#define RFREG_LOAD_ALL_COUNT 88\n",
           "static const uint8_t rfreg_id_code[] = {0x00, 0x00, 0x00, 0x00};\n"
           "#define RFREG_ID_CODE_LENGTH 4\n\n#endif /* RFREG_SETTINGS_H */\n",
       }) {
    // Each fragment must appear word for word, but their order against one another is not checked.
    EXPECT_NE(header.find(part), std::string::npos) << part;
  }
  // The page windows have no value of their own.
  EXPECT_EQ(header.find("RFREG_08"), std::string::npos);
  // A byte page is written as the array rfreg_PB09, never as a #define value.
  EXPECT_EQ(header.find("RFREG_PB09"), std::string::npos);
}

// Firmware includes the header in many files; one that uses none of its arrays (only a
// value) compiles without a warning, as C99, C11 and C++.
TEST(CHeader, AFileUsingNoneOfItsArraysCompilesWithoutWarnings) {
  Bench bench;
  HeaderDir dir;
  dir.Write(CHeaderText(TakeSnapshot(bench.panel)));
  { std::ofstream(dir.Path() + "/uses_none.c") << "#include \"settings.h\"\n"
                                                   "int crystal_register(void) { return RFREG_07; }\n"; }
  // RFREG_C_COMPILER and RFREG_CXX_COMPILER come from the build; "-x c++" makes the C++ compiler
  // read the .c file as C++.
  const std::vector<std::vector<std::string>> compilers = {
      {RFREG_C_COMPILER, "-std=c99"},
      {RFREG_C_COMPILER, "-std=c11"},
      {RFREG_CXX_COMPILER, "-x", "c++", "-std=c++17"},
  };
  for (const std::vector<std::string>& compiler : compilers) {
    // The last item is the -std flag, which names the run.
    SCOPED_TRACE(compiler.back());
    ProgramStart compile;
    compile.command = compiler;
    // -Werror makes any warning fail, including one for a static array the file never uses; -c
    // only compiles, with no link step.
    compile.command.insert(compile.command.end(),
                           {"-Wall", "-Wextra", "-Wpedantic", "-Werror", "-c", "-o",
                            dir.Path() + "/uses_none.o", dir.Path() + "/uses_none.c"});
    const ProgramRun run = RunProgram(std::move(compile));
    EXPECT_EQ(run.code, 0) << run.err;
  }
}

}  // namespace
}  // namespace rfreg::testing
