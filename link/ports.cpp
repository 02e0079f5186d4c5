// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/ports.h"

#include <QCollator>
#include <QSerialPortInfo>
#include <algorithm>
#include <cctype>
#include <filesystem>

namespace rfreg {

std::vector<PortInfo> OrderPorts(std::vector<PortInfo> system, const PortRequest& request) {
  std::vector<PortInfo> ports;
  if (!request.onlyNamed) {
    // Runs of digits compare by their value: ttyS2 before ttyS10, COM2 before COM10. One
    // fixed collation, so the order is the same under every locale (the "C" one has no
    // numeric mode).
    QCollator natural(QLocale(QLocale::English, QLocale::UnitedStates));
    natural.setNumericMode(true);
    natural.setCaseSensitivity(Qt::CaseSensitive);
    std::stable_sort(system.begin(), system.end(), [&](const PortInfo& x, const PortInfo& y) {
      return natural.compare(QString::fromStdString(x.name), QString::fromStdString(y.name)) < 0;
    });
    ports = std::move(system);
  }
  for (const std::string& name : request.named) ports.push_back({name, ""});
  std::vector<PortInfo> unique;
  for (PortInfo& port : ports) {
    const bool seen = std::any_of(unique.begin(), unique.end(),
                                  [&](const PortInfo& u) { return u.name == port.name; });
    if (!seen) unique.push_back(std::move(port));
  }
  return unique;
}

std::vector<PortInfo> ListPorts(const PortRequest& request) {
  std::vector<PortInfo> system;
  if (!request.onlyNamed) {
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
#ifdef Q_OS_WIN
      const QString name = info.portName();
#else
      const QString name = info.systemLocation();
#endif
      system.push_back({name.toStdString(), info.description().toStdString()});
    }
  }
  return OrderPorts(std::move(system), request);
}

std::vector<std::string> PortNames(const std::vector<PortInfo>& ports) {
  std::vector<std::string> names;
  names.reserve(ports.size());
  for (const PortInfo& port : ports) names.push_back(port.name);
  return names;
}

std::string ResolvePortName(const std::string& name) {
#ifdef Q_OS_WIN
  return name;  // COM4 and the like are device names wherever one stands
#else
  namespace fs = std::filesystem;
  if (name.empty() || name.find("://") != std::string::npos) return name;
  if (name.find('/') == std::string::npos) return "/dev/" + name;
  const fs::path path(name);
  if (path.is_absolute()) return name;
  std::error_code ec;
  const fs::path absolute = fs::absolute(path, ec);
  return ec ? name : absolute.lexically_normal().string();
#endif
}

}  // namespace rfreg
