// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/host_lookup.h"

#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace rfreg {
namespace {

struct Pending {
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  HostLookup result;
};

HostLookup Resolve(const std::string& host) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  const int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &list);
  HostLookup result;
  if (rc == EAI_NONAME || rc == EAI_NODATA) {
    result.outcome = LookupOutcome::UnknownHost;
    return result;
  }
  if (rc != 0) {
    result.reason = ::gai_strerror(rc);
    return result;
  }
  for (const addrinfo* a = list; a != nullptr; a = a->ai_next) {
    char text[NI_MAXHOST];
    if (::getnameinfo(a->ai_addr, a->ai_addrlen, text, sizeof text, nullptr, 0, NI_NUMERICHOST) !=
        0)
      continue;
    if (std::find(result.addresses.begin(), result.addresses.end(), text) == result.addresses.end())
      result.addresses.emplace_back(text);
  }
  ::freeaddrinfo(list);
  result.outcome = result.addresses.empty() ? LookupOutcome::UnknownHost : LookupOutcome::Found;
  return result;
}

}  // namespace

HostLookup LookupHost(const std::string& host, SteadyTime deadline) {
  auto pending = std::make_shared<Pending>();
  try {
    std::thread([pending, host] {
      HostLookup result = Resolve(host);
      const std::lock_guard<std::mutex> lock(pending->mutex);
      pending->result = std::move(result);
      pending->finished = true;
      pending->done.notify_all();
    }).detach();
  } catch (const std::system_error& e) {
    return {LookupOutcome::Failed, {}, e.what()};
  }
  std::unique_lock<std::mutex> lock(pending->mutex);
  if (!pending->done.wait_until(lock, deadline, [&] { return pending->finished; })) {
    return {LookupOutcome::TimedOut, {}, {}};
  }
  return std::move(pending->result);
}

}  // namespace rfreg
