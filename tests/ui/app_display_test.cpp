// SPDX-License-Identifier: GPL-3.0-or-later
// rfreg without a display: --help and --version still answer, anything else says in
// one line that a display is needed.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include "rfreg/version.h"

namespace {

struct Outcome {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// rfreg ARGS with no display of any kind in its environment, or `display` as DISPLAY.
Outcome RunWithoutDisplay(const QStringList& args, const QString& display = {}) {
  // Every variable Qt could use to find a display is removed, so the process sees no display
  // unless `display` is given.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
  if (!display.isEmpty()) env.insert("DISPLAY", display);
  QProcess process;
  process.setProcessEnvironment(env);
  process.start(RFREG_PROGRAM, args);
  Outcome r;
  // A run that does not end within 20 seconds is killed and returns exitCode -1 with empty output.
  if (!process.waitForFinished(20000)) {
    process.kill();
    process.waitForFinished();
    return r;
  }
  // A crash also gives -1, so an exit code of 0 or 1 proves a normal exit.
  r.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  r.out = process.readAllStandardOutput().toStdString();
  r.err = process.readAllStandardError().toStdString();
  return r;
}

TEST(AppDisplay, HelpAndVersionNeedNoDisplay) {
  for (const char* help : {"--help", "-h"}) {
    const Outcome r = RunWithoutDisplay({help});
    EXPECT_EQ(r.exitCode, 0) << help;
    // Only one help line is looked for, which is enough to show that the usage text was printed to
    // stdout.
    EXPECT_NE(r.out.find("  --port <name>  Add the port <name> to the port list"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.err, "");
  }
  for (const char* version : {"--version", "-v"}) {
    const Outcome r = RunWithoutDisplay({version});
    EXPECT_EQ(r.exitCode, 0) << version;
    // The version line must be the whole output, followed by one newline.
    EXPECT_EQ(r.out, rfreg::VersionText("rfreg") + "\n");
  }
}

TEST(AppDisplay, WithoutADisplayOneLineSaysSo) {
  const struct {
    QStringList args;
    QString display;
    std::string err;
  } cases[] = {
      {{}, {}, "rfreg: a display is needed, but none could be opened (DISPLAY is not set)\n"},
      {{"--sim"},
       {},
       "rfreg: a display is needed, but none could be opened (DISPLAY is not set)\n"},
      {{},
       ":9999",
       "rfreg: a display is needed, but none could be opened (could not connect to display "
       ":9999)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString() + " DISPLAY=" + c.display.toStdString());
    const Outcome r = RunWithoutDisplay(c.args, c.display);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
  }
}

}  // namespace
