// SPDX-License-Identifier: GPL-3.0-or-later
// Compiles an exported C header into a small program, as C99 and as C++, with every
// warning an error and the header included twice, and runs it: the program prints
// the frames that replaying rfreg_load_all sends, one a line, then "ID " and the
// ID code bytes.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/program.h"

namespace rfreg::testing {

inline constexpr char kReplaySource[] = R"(#include <stdio.h>
#include "settings.h"
#include "settings.h"

static void hex(unsigned value, int digits) {
  while (digits-- > 0) putchar("0123456789ABCDEF"[(value >> (4 * digits)) & 15u]);
}

int main(void) {
  unsigned i, k;
  if (RFREG_LOAD_ALL_COUNT != sizeof rfreg_load_all / sizeof rfreg_load_all[0]) return 3;
  if (RFREG_ID_CODE_LENGTH != sizeof rfreg_id_code) return 4;
  for (i = 0; i < RFREG_LOAD_ALL_COUNT; ++i) {
    const struct rfreg_write *w = &rfreg_load_all[i];
    if (w->count == 0) {
      fputs("$WC", stdout);
      hex(w->addr, 2);
      hex(w->value, 4);
    } else {
      fputs("$WB", stdout);
      hex(w->addr, 2);
      hex(w->count, 2);
      for (k = 0; k < w->count; ++k) hex(w->bytes[k], 2);
    }
    putchar('\n');
  }
  fputs("ID ", stdout);
  for (k = 0; k < RFREG_ID_CODE_LENGTH; ++k) hex(rfreg_id_code[k], 2);
  putchar('\n');
  return RFREG_00 == RFREG_00 ? 0 : 5;
}
)";

struct Replay {
  std::string compileErrors;  // empty when it compiled
  int exitCode = -1;
  std::vector<std::string> frames;  // "$WC000020", ...
  std::string idCode;               // "12345678"
};

inline std::string SlurpFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// `dir` holds settings.h; `cpp` compiles the program as C++ instead of C99.
inline Replay CompileAndReplay(const std::string& dir, bool cpp) {
  Replay r;
  { std::ofstream(dir + "/replay.c") << kReplaySource; }
  const std::string program = dir + (cpp ? "/replay_cpp" : "/replay_c");
  ProgramStart compile;
  compile.command = cpp ? std::vector<std::string>{RFREG_CXX_COMPILER, "-x", "c++", "-std=c++17"}
                        : std::vector<std::string>{RFREG_C_COMPILER, "-std=c99"};
  for (const char* flag : {"-Wall", "-Wextra", "-Wpedantic", "-Werror"}) {
    compile.command.push_back(flag);
  }
  compile.command.insert(compile.command.end(), {"-o", program, dir + "/replay.c"});
  const ProgramRun compiled = RunProgram(std::move(compile));
  if (compiled.code != 0) {
    r.compileErrors = compiled.err.empty() ? "the compiler failed" : compiled.err;
    return r;
  }
  ProgramStart replay;
  replay.command = {program};
  const ProgramRun ran = RunProgram(std::move(replay));
  r.exitCode = ran.code;
  std::istringstream out(ran.out);
  for (std::string line; std::getline(out, line);) {
    if (line.rfind("ID ", 0) == 0) {
      r.idCode = line.substr(3);
    } else {
      r.frames.push_back(line);
    }
  }
  return r;
}

// Frames the board received from Load All split into the register writes and the ID
// code: Write ID sends the whole code in its first frame (WH, or WI alone for four
// bytes), so that frame's data is the code.
struct SentLoadAll {
  std::vector<std::string> registerFrames;
  std::string idCode;
};

inline SentLoadAll SplitLoadAll(const std::vector<std::string>& frames) {
  SentLoadAll sent;
  for (std::string f : frames) {
    if (!f.empty() && f.back() == '\r') f.pop_back();
    const std::string kind = f.substr(0, 3);
    if (kind == "$WC" || kind == "$WB") {
      sent.registerFrames.push_back(f);
    } else if ((kind == "$WH" || kind == "$WI") && sent.idCode.empty()) {
      sent.idCode = f.substr(3);
    }
  }
  return sent;
}

}  // namespace rfreg::testing
