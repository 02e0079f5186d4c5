// SPDX-License-Identifier: GPL-3.0-or-later
// Every kind of file the programs read goes through the one safe reading: a device, a
// named pipe and an oversized file are refused at once, with the file named, and
// nothing is loaded.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "config/config_file.h"
#include "ops/trace_file.h"
#include "tests/ops/ops_fixture.h"

namespace rfreg::testing {
namespace {

class InputFilesTest : public OpsTest {
 protected:
  InputFilesTest() {
    dir = std::filesystem::temp_directory_path() / ("rfreg_input_files_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
  }
  ~InputFilesTest() override {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::string Path(const std::string& name) const { return (dir / name).string(); }
  std::filesystem::path dir;
};

TEST_F(InputFilesTest, DevicesPipesAndHugeFilesAreRefusedForEveryKind) {
  ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0600), 0);
  {
    std::ofstream big(Path("big"), std::ios::binary);
    big << std::string(2 << 20, '1');
  }
  ConfigState state;
  ops.protocol().TxFifoData.fill(0x77);
  const std::string settings = ConfigFileText(panel);
  struct Kind {
    const char* noun;
    std::function<bool(const std::string&, std::string*)> read;
    std::string bigReason;
  };
  const Kind kinds[] = {
      {"settings file",
       [&](const std::string& p, std::string* e) { return LoadConfigFile(panel, state, p, e); },
       "it is larger than 1 MiB (1048576 bytes), too large for a settings file"},
      {"FIFO data file", [&](const std::string& p, std::string* e) { return ops.LoadFifoFile(p, e); },
       "it is larger than 1 MiB (1048576 bytes), too large for a FIFO data file"},
      {"trace file",
       [&](const std::string& p, std::string* e) {
         std::vector<Exchange> exchanges;
         return ReadTraceFile(p, exchanges, e);
       },
       ""},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.noun);
    const std::pair<std::string, std::string> cases[] = {
        {"/dev/zero", "Cannot open \"/dev/zero\": it is a character device, not a " +
                          std::string(k.noun)},
        {Path("pipe"), "Cannot open \"" + Path("pipe") + "\": it is a pipe, not a " + k.noun},
        // Sixteen times as much is allowed for a trace, which then is no trace.
        {Path("big"), k.bigReason.empty() ? Path("big") + ": line 1 is not a trace line"
                                          : "Cannot open \"" + Path("big") + "\": " + k.bigReason},
    };
    for (const auto& [path, message] : cases) {
      SCOPED_TRACE(path);
      std::string error;
      EXPECT_FALSE(k.read(path, &error));
      EXPECT_EQ(error, message);
    }
  }
  EXPECT_EQ(ConfigFileText(panel), settings);
  EXPECT_EQ(panel.Label("caption"), kLabelName);
  EXPECT_EQ(ops.protocol().TxFifoData[0], 0x77);
}

}  // namespace
}  // namespace rfreg::testing
