#include "link/ports.h"

#include <QSerialPortInfo>
#include <algorithm>
#include <cctype>
#include <filesystem>

namespace rfreg {
namespace {

// Compares runs of digits by their value, everything else byte by byte.
bool NaturalLess(const std::string& a, const std::string& b) {
  size_t i = 0;
  size_t j = 0;
  while (i < a.size() && j < b.size()) {
    const auto ca = static_cast<unsigned char>(a[i]);
    const auto cb = static_cast<unsigned char>(b[j]);
    if (std::isdigit(ca) && std::isdigit(cb)) {
      size_t ei = i;
      size_t ej = j;
      while (ei < a.size() && std::isdigit(static_cast<unsigned char>(a[ei]))) ++ei;
      while (ej < b.size() && std::isdigit(static_cast<unsigned char>(b[ej]))) ++ej;
      std::string_view da(a.data() + i, ei - i);
      std::string_view db(b.data() + j, ej - j);
      while (da.size() > 1 && da.front() == '0') da.remove_prefix(1);
      while (db.size() > 1 && db.front() == '0') db.remove_prefix(1);
      if (da.size() != db.size()) return da.size() < db.size();
      if (da != db) return da < db;
      i = ei;
      j = ej;
    } else {
      if (ca != cb) return ca < cb;
      ++i;
      ++j;
    }
  }
  return a.size() - i < b.size() - j;
}

}  // namespace

std::vector<PortInfo> OrderPorts(std::vector<PortInfo> system, const PortRequest& request) {
  std::vector<PortInfo> ports;
  if (!request.onlyNamed) {
    std::stable_sort(system.begin(), system.end(), [](const PortInfo& x, const PortInfo& y) {
      return NaturalLess(x.name, y.name);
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
  const fs::path path(name);
  std::error_code ec;
  if (name.empty() || path.is_absolute() || !fs::exists(fs::symlink_status(path, ec))) return name;
  const fs::path absolute = fs::absolute(path, ec);
  return ec ? name : absolute.lexically_normal().string();
#endif
}

}  // namespace rfreg
