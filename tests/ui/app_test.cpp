// SPDX-License-Identifier: GPL-3.0-or-later
// The rfreg program itself: its options and the simulated board it can start.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QTemporaryDir>

#include "config/config_file.h"
#include "document/document.h"

namespace {

// Runs the built rfreg program as a child process and checks its command line: help text that
// names the options, a start on each simulated board that prints "shown" and exits, a file named
// at start that lands in the recent-files list, and refusal of an unknown option. RunRfreg gives
// each run the offscreen Qt platform and, when asked, an XDG config folder of its own, so the
// settings that run remembers can be read back from that folder afterwards. exitCode stays -1 for
// a run that timed out or did not exit normally, so any check for 0 fails.
struct Result {
  int exitCode = -1;
  QString out;
};

Result RunRfreg(const QStringList& args, const QString& configHome = {}) {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  // An empty configHome leaves the inherited XDG_CONFIG_HOME in place.
  if (!configHome.isEmpty()) env.insert("XDG_CONFIG_HOME", configHome);
  process.setProcessEnvironment(env);
  process.start(RFREG_PROGRAM, args);
  Result r;
  // A run that takes over 20000 ms is killed and reaped, and the default Result with empty output
  // is returned.
  if (!process.waitForFinished(20000)) {
    process.kill();
    process.waitForFinished();
    return r;
  }
  // A crash reports -1 even when the process's exit code reads 0.
  r.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  r.out = QString::fromUtf8(process.readAllStandardOutput());
  return r;
}

TEST(AppTest, HelpNamesTheOptions) {
  const Result r = RunRfreg({"--help"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_TRUE(r.out.contains("--sim")) << r.out.toStdString();
  EXPECT_TRUE(r.out.contains("--sim-pair")) << r.out.toStdString();
  EXPECT_TRUE(r.out.contains("--port <name>")) << r.out.toStdString();
  EXPECT_FALSE(r.out.contains("--screenshot"));
}

TEST(AppTest, StartsWithTheSimulatedBoards) {
  for (const char* sim : {"--sim", "--sim-pair"}) {
    // The port names a path that does not exist, so starting does not depend on any attached
    // hardware.
    const Result r = RunRfreg({sim, "--port", "/dev/rfreg-test-none", "--exit-when-shown"});
    EXPECT_EQ(r.exitCode, 0) << sim;
    EXPECT_EQ(r.out.toStdString(), "shown\n") << sim;
  }
}

TEST(AppTest, OpensTheFileNamedAtStart) {
  const QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString path = QDir(folder.path()).filePath("start.cfg");
  rfreg::Document document;
  ASSERT_TRUE(rfreg::WriteConfigFile(document.panel(), path.toStdString(), nullptr));
  // Settings of its own: what the program remembers shows that the file was opened.
  const Result r = RunRfreg({path, "--exit-when-shown"}, folder.path());
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out.toStdString(), "shown\n");
  // The settings file lies under the config home given to RunRfreg, at rfreg/rfreg.conf.
  const QSettings remembered(QDir(folder.path()).filePath("rfreg/rfreg.conf"),
                             QSettings::IniFormat);
  EXPECT_EQ(remembered.value("files/recent").toStringList(), QStringList{path});
}

TEST(AppTest, UnknownOptionIsRefused) {
  // Any nonzero code passes, including the -1 of a timed-out run.
  EXPECT_NE(RunRfreg({"--no-such-option"}).exitCode, 0);
}

}  // namespace
