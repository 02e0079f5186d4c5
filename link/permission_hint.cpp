// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/permission_hint.h"

#include <algorithm>

namespace rfreg {
namespace {

// A machine has dozens of serial ports of one group; a few names say enough.
constexpr size_t kNamesShown = 3;

// "a", "a and b", "a, b and c".
std::string JoinedList(const std::vector<std::string>& items) {
  std::string text;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += i + 1 == items.size() ? " and " : ", ";
    text += items[i];
  }
  return text;
}

}  // namespace

std::string PermissionHint(const std::vector<DeniedPort>& ports) {
  std::vector<std::string> names;
  std::vector<std::string> groups;
  for (const DeniedPort& port : ports) {
    if (names.size() < kNamesShown) names.push_back(port.name);
    if (std::find(groups.begin(), groups.end(), port.group) == groups.end())
      groups.push_back(port.group);
  }
  if (ports.size() > kNamesShown) {
    const size_t more = ports.size() - kNamesShown;
    names.push_back(std::to_string(more) + (more == 1 ? " more port" : " more ports"));
  }
  std::string groupList;
  for (const std::string& group : groups) groupList += (groupList.empty() ? "" : ",") + group;

  return "Permission denied on " + JoinedList(names) + ".\n" + "To use " +
         (ports.size() == 1 ? "it" : "them") + ", add yourself to the " +
         (groups.size() == 1 ? "group " : "groups ") + JoinedList(groups) + ":\n" +
         "    sudo usermod -aG " + groupList + " $USER\n" + "then log out and log in again.";
}

}  // namespace rfreg
