// SPDX-License-Identifier: GPL-3.0-or-later
// rfreg-cli scanning network ports whose servers take the connection and never
// answer: Ctrl+C ends the scan at once instead of after their connect time-outs.
#include <csignal>

#include "e2e_harness.h"
#include "tests/link/tcp_peer.h"

namespace rfreg::testing {
namespace {

TEST(NetworkScanCli, InterruptEndsTheScanWithoutWaitingOutTheConnects) {
  std::vector<Peer> peers(2);
  std::vector<std::string> args = {"scan"};
  for (const Peer& peer : peers) {
    args.push_back("--port");
    args.push_back(peer.Name("rfc2217"));
  }
  Program cli(CliStart(args));
  ASSERT_TRUE(cli.Started());
  // Both connects are under way: waited out, each would end in
  // "no RFC 2217 answer from 127.0.0.1 within 3 s".
  for (const Peer& peer : peers) ASSERT_TRUE(peer.AwaitConnection());
  cli.Signal(SIGINT);
  const CliRun run = cli.Finish();
  EXPECT_EQ(run.code, 130);
  EXPECT_EQ(run.out, "status: No Device Detected\n");
  EXPECT_EQ(run.err, "No Device Detected!!\nrfreg-cli: interrupted\n");
}

}  // namespace
}  // namespace rfreg::testing
