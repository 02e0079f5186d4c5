// SPDX-License-Identifier: GPL-3.0-or-later
// rfreg: the register editor window, optionally with a simulated board attached.
#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "document/document.h"
#include "link/open_link.h"
#include "link/ports.h"
#include "rfreg/version.h"
#include "sim/air.h"
#include "sim/pty_server.h"
#include "ui/main_window.h"
#include "ui/screenshots.h"

namespace {

constexpr char kSimDescription[] = "simulated board";
constexpr char kSecondSimDescription[] = "second simulated board, same air";

// Auto Scan's opener: local ports and ports served over the network alike.
std::unique_ptr<rfreg::SerialLink> OpenBoardLink(const std::string& name) {
  return rfreg::OpenLink(
      name, [](const std::string& why) { std::fprintf(stderr, "rfreg: %s\n", why.c_str()); });
}

struct Options {
  QCommandLineOption help;
  QCommandLineOption version;
  QCommandLineOption sim{"sim",
                         "Start a simulated evaluation board (57600 baud, on a pseudo-terminal) "
                         "and add it to the port list."};
  QCommandLineOption simPair{"sim-pair",
                             "As --sim, and a second simulated board that shares a simulated air "
                             "with the first, for Tools > Link test."};
  QCommandLineOption port{"port",
                          "Add the port <name> to the port list: a serial port, or a port served "
                          "over the network (tcp://HOST:PORT, rfc2217://HOST:PORT); may be given "
                          "more than once. A bare name is a device (ttyUSB0 is /dev/ttyUSB0); a "
                          "file is named as a path (./board).",
                          "name"};
  // For layout review and benchmarks; not part of the user's interface.
  QCommandLineOption screenshot{"screenshot", "Save pictures of the window into <dir> and quit.",
                                "dir"};
  QCommandLineOption shown{"exit-when-shown", "Print \"shown\" once the window is shown and quit."};

  explicit Options(QCommandLineParser& parser)
      : help(parser.addHelpOption()),
        version({"v", "version"}, "Show the version and the licence, then quit.") {
    parser.setApplicationDescription(
        QString("Register editor for the RF transceiver on its evaluation board.\n"
                "Choose Auto Scan on the \"Strobe Command\" tab to find the board.\n\n") +
        rfreg::kLicenceLine);
    screenshot.setFlags(QCommandLineOption::HiddenFromHelp);
    shown.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOptions({version, sim, simPair, port, screenshot, shown});
    parser.addPositionalArgument("file", "A settings file (*.cfg) to open at start.", "[file]");
  }
};

// --help and --version need no display: they are answered before the window's
// application exists. Qt's own options (-platform, -display) are unknown here, so
// parse errors wait for the full parse.
void AnswerHelpAndVersion(int& argc, char** argv) {
  QCommandLineParser parser;
  const Options options(parser);
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  (void)parser.parse(arguments);
  const bool help = parser.isSet(options.help) || parser.isSet("help-all");
  if (!help && !parser.isSet(options.version)) return;
  if (parser.isSet(options.version)) {
    std::puts(rfreg::VersionText("rfreg").c_str());
    std::exit(0);
  }
  const QCoreApplication core(argc, argv);
  parser.showHelp(0);
}

// Messages Qt gives while the window's application starts. Without a display Qt ends
// the program with several lines about platform plugins; the user gets one line.
struct StartupMessage {
  QtMsgType type;
  QByteArray category;
  QString text;
};
QList<StartupMessage> startupMessages;
QtMessageHandler defaultHandler = nullptr;

void NoteStartupMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type != QtFatalMsg) {
    startupMessages.append({type, QByteArray(context.category), text});
    return;
  }
  const bool unset = qEnvironmentVariableIsEmpty("DISPLAY") &&
                     qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
                     qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
  const QString why = unset || startupMessages.isEmpty() ? QStringLiteral("DISPLAY is not set")
                                                         : startupMessages.front().text.trimmed();
  std::fprintf(stderr, "rfreg: a display is needed, but none could be opened (%s)\n",
               qPrintable(why));
  std::fflush(stderr);
  std::_Exit(1);
}

// Hands on what Qt said while starting, now that it started.
void ReplayStartupMessages() {
  qInstallMessageHandler(defaultHandler);
  if (defaultHandler == nullptr) return;
  for (const StartupMessage& m : std::as_const(startupMessages)) {
    const QMessageLogContext context(nullptr, 0, nullptr,
                                     m.category.isEmpty() ? "default" : m.category.constData());
    defaultHandler(m.type, context, m.text);
  }
  startupMessages.clear();
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication::setApplicationName("rfreg");
  QCoreApplication::setOrganizationName("rfreg");
  QCoreApplication::setApplicationVersion(rfreg::kVersion);
  AnswerHelpAndVersion(argc, argv);

  defaultHandler = qInstallMessageHandler(NoteStartupMessage);
  QApplication app(argc, argv);
  ReplayStartupMessages();
  // Ties the window to rfreg.desktop (its icon and name) on Wayland.
  QGuiApplication::setDesktopFileName("rfreg");

  QCommandLineParser parser;
  const Options options(parser);
  parser.process(app);

  rfreg::PortRequest request;
  for (const QString& name : parser.values(options.port)) {
    request.named.push_back(rfreg::ResolvePortName(name.toStdString()));
  }

  // The simulated boards, and the air the pair shares: it outlives them.
  sim::LocalAir air;
  std::vector<std::unique_ptr<sim::PtyServer>> simulators;
  const bool pair = parser.isSet(options.simPair);
  if (parser.isSet(options.sim) || pair) {
    sim::ServerOptions simOptions;
    simOptions.board.liveStatus = true;  // so that watching the chip's status shows movement
    if (pair) simOptions.board.air.link = air.Join();
    sim::ServerOptions secondOptions = simOptions;
    if (pair) secondOptions.board.air.link = air.Join();
    // The pictures show how Load All reports a write the board refused (its first
    // byte-page write), and the chip column a register the chip holds otherwise (it
    // gets SDR's low bit wrong).
    if (parser.isSet(options.screenshot)) {
      simOptions.board.faults = {{sim::Fault::Nak, "WB", 1}};
      simOptions.board.flips = {{sim::BitFlip::Main, 0x00, 9}};
      // And a link test that loses a packet now and then. The second chip gets SDR
      // wrong alike, or it would hear nothing at the first one's data rate.
      secondOptions.board.air.loss = 0.04;
      secondOptions.board.flips = simOptions.board.flips;
    }
    simulators.push_back(std::make_unique<sim::PtyServer>(simOptions));
    if (pair) simulators.push_back(std::make_unique<sim::PtyServer>(secondOptions));
    for (const auto& simulator : simulators) {
      if (!simulator->Start()) {
        std::fprintf(stderr, "rfreg: cannot start the simulated board: %s\n",
                     simulator->Error().c_str());
        return 1;
      }
      request.named.push_back(simulator->SlavePath());
    }
  }
  std::vector<rfreg::PortInfo> ports = rfreg::ListPorts(request);
  for (size_t i = 0; i < simulators.size(); ++i) {
    for (rfreg::PortInfo& port : ports) {
      if (port.name == simulators[i]->SlavePath() && port.description.empty())
        port.description = i == 0 ? kSimDescription : kSecondSimDescription;
    }
  }

  rfreg::Document document;
  rfreg::ui::MainWindow window(document, {std::move(ports), &OpenBoardLink});
  window.show();
  // A file named at start opens as File > Open would open it, once the window shows.
  const QStringList files = parser.positionalArguments();
  if (!files.isEmpty()) window.OpenFile(files.front());

  if (parser.isSet(options.screenshot)) {
    const QString folder = parser.value(options.screenshot);
    QTimer::singleShot(0, &window, [&window, folder] {
      QString error;
      const bool ok = rfreg::ui::SaveScreenshots(window, folder, &error);
      if (!ok) std::fprintf(stderr, "rfreg: %s\n", qPrintable(error));
      QCoreApplication::exit(ok ? 0 : 1);
    });
  } else if (parser.isSet(options.shown)) {
    QTimer::singleShot(0, &window, [] {
      std::puts("shown");
      std::fflush(stdout);
      QCoreApplication::quit();
    });
  }
  return QApplication::exec();
}
