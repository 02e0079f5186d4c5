// SPDX-License-Identifier: GPL-3.0-or-later
// Kept apart from the core headers: Qt's keyword macros must not meet them.
#include "cli/board_qt.h"

#include <QCoreApplication>
#include <QThread>
#include <memory>

namespace rfreg::cli {

void EnsureQtApplication() {
  static int argc = 1;
  static char name[] = "rfreg-cli";
  static char* argv[] = {name, nullptr};
  if (QCoreApplication::instance() == nullptr) new QCoreApplication(argc, argv);
}

void RunOnThreads(const std::vector<std::function<void()>>& jobs) {
  std::vector<std::unique_ptr<QThread>> threads;
  for (const auto& job : jobs) {
    threads.emplace_back(QThread::create(job));
    threads.back()->start();
  }
  for (auto& thread : threads) thread->wait();
}

}  // namespace rfreg::cli
