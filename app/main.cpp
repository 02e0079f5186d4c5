// rfreg: the register editor window, optionally with a simulated board attached.
#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "link/open_link.h"
#include "link/ports.h"
#include "model/startup.h"
#include "rfreg/version.h"
#include "sim/pty_server.h"
#include "synth/synth.h"
#include "ui/main_window.h"
#include "ui/screenshots.h"

namespace {

constexpr char kSimDescription[] = "simulated board";

// Auto Scan's opener: local ports and ports served over the network alike.
std::unique_ptr<rfreg::SerialLink> OpenBoardLink(const std::string& name) {
  return rfreg::OpenLink(
      name, [](const std::string& why) { std::fprintf(stderr, "rfreg: %s\n", why.c_str()); });
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("rfreg");
  QApplication::setApplicationVersion(rfreg::kVersion);
  // Ties the window to rfreg.desktop (its icon and name) on Wayland.
  QGuiApplication::setDesktopFileName("rfreg");

  QCommandLineParser parser;
  parser.setApplicationDescription(
      QString("Register editor for the RF transceiver on its evaluation board.\n"
              "Choose Auto Scan on the \"Strobe Command\" tab to find the board.\n\n") +
      rfreg::kLicenceLine);
  parser.addHelpOption();
  const QCommandLineOption versionOption({"v", "version"},
                                         "Show the version and the licence, then quit.");
  const QCommandLineOption simOption("sim",
                                     "Start a simulated evaluation board (57600 baud, on a "
                                     "pseudo-terminal) and add it to the port list.");
  const QCommandLineOption portOption(
      "port",
      "Add the port <name> to the port list: a serial port, or a port served over the network "
      "(tcp://HOST:PORT, rfc2217://HOST:PORT); may be given more than once.",
      "name");
  // For layout review and benchmarks; not part of the user's interface.
  QCommandLineOption screenshotOption("screenshot",
                                      "Save pictures of the window into <dir> and quit.", "dir");
  screenshotOption.setFlags(QCommandLineOption::HiddenFromHelp);
  QCommandLineOption shownOption("exit-when-shown",
                                 "Print \"shown\" once the window is shown and quit.");
  shownOption.setFlags(QCommandLineOption::HiddenFromHelp);
  parser.addOptions({versionOption, simOption, portOption, screenshotOption, shownOption});
  parser.process(app);
  if (parser.isSet(versionOption)) {
    std::puts(rfreg::VersionText("rfreg").c_str());
    return 0;
  }

  rfreg::PortRequest request;
  for (const QString& name : parser.values(portOption)) request.named.push_back(name.toStdString());

  std::unique_ptr<sim::PtyServer> simulator;
  if (parser.isSet(simOption)) {
    simulator = std::make_unique<sim::PtyServer>(sim::ServerOptions{});
    if (!simulator->Start()) {
      std::fprintf(stderr, "rfreg: cannot start the simulated board: %s\n",
                   simulator->Error().c_str());
      return 1;
    }
    request.named.push_back(simulator->SlavePath());
  }
  std::vector<rfreg::PortInfo> ports = rfreg::ListPorts(request);
  if (simulator) {
    for (rfreg::PortInfo& port : ports) {
      if (port.name == simulator->SlavePath() && port.description.empty())
        port.description = kSimDescription;
    }
  }

  rfreg::Panel panel;
  rfreg::AttachCalculator(panel);
  rfreg::StartUp(panel);
  rfreg::ui::MainWindow window(panel, {std::move(ports), &OpenBoardLink});
  window.show();

  if (parser.isSet(screenshotOption)) {
    const QString folder = parser.value(screenshotOption);
    QTimer::singleShot(0, &window, [&window, folder] {
      QString error;
      const bool ok = rfreg::ui::SaveScreenshots(window, folder, &error);
      if (!ok) std::fprintf(stderr, "rfreg: %s\n", qPrintable(error));
      QCoreApplication::exit(ok ? 0 : 1);
    });
  } else if (parser.isSet(shownOption)) {
    QTimer::singleShot(0, &window, [] {
      std::puts("shown");
      std::fflush(stdout);
      QCoreApplication::quit();
    });
  }
  return QApplication::exec();
}
