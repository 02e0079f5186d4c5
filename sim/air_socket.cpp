// SPDX-License-Identifier: GPL-3.0-or-later
// The named air between rfreg-sim processes: one Unix datagram socket a board, all in
// one folder per air name that only the user can enter, so that nothing leaves the
// machine and no other user can put a packet on the air. Other systems get no named air.
#include "sim/air.h"

#ifdef __linux__

#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>

namespace sim {
namespace {

constexpr size_t kMaxName = 64;
constexpr size_t kMaxDatagram = 2048;

bool ValidName(const std::string& name) {
  if (name.empty() || name.size() > kMaxName || name[0] == '.') return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '.' || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

// A folder of ours that nobody else may enter: made if missing, refused when it is a
// link, someone else's, or open to others.
bool PrivateFolder(const std::string& path, std::string& error) {
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    error = "cannot make the air folder " + path + ": " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    error = "the air folder " + path + " is not a folder";
    return false;
  }
  if (st.st_uid != ::getuid() || (st.st_mode & 077) != 0) {
    error = "the air folder " + path + " belongs to another user or is open to others";
    return false;
  }
  return true;
}

std::string BaseFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat st {};
  if (runtime != nullptr && runtime[0] == '/' && ::stat(runtime, &st) == 0 && S_ISDIR(st.st_mode) &&
      st.st_uid == ::getuid()) {
    return runtime;
  }
  return "/tmp";
}

bool Address(const std::string& path, sockaddr_un& addr) {
  addr = {};
  addr.sun_family = AF_UNIX;
  if (path.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// A new socket bound at `folder`/`self`, the folders made where missing: the socket,
// or -1 and `error`.
int BindSocket(const std::string& top, const std::string& folder, const std::string& self,
               std::string& error) {
  sockaddr_un addr{};
  if (!Address(folder + "/" + self, addr)) {
    error = "the air folder's path is too long for a socket: " + folder;
    return -1;
  }
  const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    error = std::string("cannot make the air socket: ") + std::strerror(errno);
    return -1;
  }
  // The last board of the air may remove the folder between its making and the bind:
  // then it is made once more.
  bool bound = false;
  for (int attempt = 0; attempt < 2 && !bound; ++attempt) {
    if (!PrivateFolder(top, error) || !PrivateFolder(folder, error)) {
      ::close(fd);
      return -1;
    }
    ::unlink(addr.sun_path);
    bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
    if (!bound && errno != ENOENT) break;
  }
  if (!bound) {
    error = "cannot join the air at " + folder + ": " + std::strerror(errno);
    ::close(fd);
    return -1;
  }
  return fd;
}

// Which file a socket was bound as, to tell it from one made later at the same path.
struct FileId {
  dev_t dev = 0;
  ino_t ino = 0;
  bool operator==(const FileId& o) const { return dev == o.dev && ino == o.ino; }
};

std::optional<FileId> IdOf(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) return std::nullopt;
  return FileId{st.st_dev, st.st_ino};
}

class NamedAir : public AirLink {
 public:
  NamedAir(int fd, std::string top, std::string folder, std::string self)
      : fd_(fd),
        top_(std::move(top)),
        folder_(std::move(folder)),
        self_(std::move(self)),
        id_(IdOf(Path())) {}
  ~NamedAir() override {
    ::close(fd_);
    if (id_ && IdOf(Path()) == id_) ::unlink(Path().c_str());
    // The last board takes the folder with it: rmdir removes only an empty folder, so
    // while any other board has its socket there the folder stays.
    ::rmdir(folder_.c_str());
  }

  void Send(const AirPacket& packet) override {
    KeepJoined();
    AirPacket p = packet;
    p.sender = static_cast<uint64_t>(::getpid());
    const std::vector<uint8_t> datagram = EncodePacket(p);
    DIR* dir = ::opendir(folder_.c_str());
    if (dir == nullptr) return;
    while (const dirent* e = ::readdir(dir)) {
      const std::string name = e->d_name;
      if (name == self_ || name == "." || name == "..") continue;
      const std::string path = folder_ + "/" + name;
      sockaddr_un addr{};
      if (!Address(path, addr)) continue;
      const ssize_t n = ::sendto(fd_, datagram.data(), datagram.size(), MSG_DONTWAIT,
                                 reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
      // A board that ended without removing its socket: nobody listens there.
      if (n < 0 && errno == ECONNREFUSED) ::unlink(path.c_str());
      // A board whose queue is full loses the packet, as a busy receiver would.
    }
    ::closedir(dir);
  }

  std::vector<AirPacket> Take() override {
    KeepJoined();
    std::vector<AirPacket> out;
    std::vector<uint8_t> buf(kMaxDatagram);
    for (;;) {
      const ssize_t n = ::recv(fd_, buf.data(), buf.size(), MSG_DONTWAIT);
      if (n < 0) break;
      std::vector<uint8_t> datagram(buf.begin(), buf.begin() + n);
      if (auto p = DecodePacket(datagram)) out.push_back(std::move(*p));
    }
    return out;
  }

 private:
  std::string Path() const { return folder_ + "/" + self_; }

  // Something else may remove the board's socket or the whole folder (a cleaner of
  // /tmp, a hand, a program of an older make): the board would then hear nothing and
  // nobody would say why. It says so on stderr and joins again under the same name.
  void KeepJoined() {
    if (id_ && IdOf(Path()) == id_) return;
    std::string error;
    const int fd = BindSocket(top_, folder_, self_, error);
    if (fd < 0) {
      if (!silent_) {
        std::cerr << "rfreg-sim: the air socket " << Path()
                  << " is gone and cannot be made again, so this board hears no air: " << error
                  << std::endl;
      }
      silent_ = true;  // said once; tried again at every packet
      id_.reset();
      return;
    }
    ::close(fd_);
    fd_ = fd;
    id_ = IdOf(Path());
    std::cerr << "rfreg-sim: the air socket " << Path()
              << " was removed; the board joined the air again and missed what was sent "
                 "meanwhile"
              << std::endl;
    silent_ = false;
  }

  int fd_;
  std::string top_, folder_, self_;
  std::optional<FileId> id_;
  bool silent_ = false;
};

}  // namespace

std::shared_ptr<AirLink> JoinNamedAir(const std::string& name, std::string& error) {
  if (!ValidName(name)) {
    error = "bad air name '" + name +
            "': letters, digits, '.', '_' and '-', at most 64, not starting with '.'";
    return nullptr;
  }
  const std::string top = BaseFolder() + "/rfreg-air-" + std::to_string(::getuid());
  const std::string folder = top + "/" + name;
  static std::atomic<int> count{0};
  const std::string self = std::to_string(::getpid()) + "." + std::to_string(count++);
  const int fd = BindSocket(top, folder, self, error);
  if (fd < 0) return nullptr;
  return std::make_shared<NamedAir>(fd, top, folder, self);
}

}  // namespace sim

#else

namespace sim {

std::shared_ptr<AirLink> JoinNamedAir(const std::string&, std::string& error) {
  error = "the named air needs Linux";
  return nullptr;
}

}  // namespace sim

#endif
