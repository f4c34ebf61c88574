#include "shared_state.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace spindle {

struct SharedState::Data {
  std::int32_t port;
  char modeName[kModeNameSize];
};

namespace {

// Every attached process holds a read lock on the presence byte; whoever gets
// a write lock on it is alone. The access byte guards each read and write.
constexpr off_t kPresenceByte = 0;
constexpr off_t kAccessByte = 1;
// A newcomer that meets an object just unlinked by the last user tries again.
constexpr int kAttachAttempts = 16;

bool LockByte(int fd, short type, off_t at, bool wait) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = at;
  lock.l_len = 1;
  // Open-file-description locks go with the descriptor and vanish when the process dies.
  while (::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

void Initialise(SharedState::Data& data) {
  data.port = kInitialPort;
  std::memset(data.modeName, 0, sizeof data.modeName);
  std::strncpy(data.modeName, kInitialModeName, sizeof data.modeName - 1);
}

std::uint64_t PathHash(std::string_view text) {
  std::uint64_t hash = 0xcbf29ce484222325ull;  // FNV-1a
  for (unsigned char c : text) hash = (hash ^ c) * 0x100000001b3ull;
  return hash;
}

}  // namespace

std::string SharedStateName(const std::string& libraryPath) {
  char* real = ::realpath(libraryPath.c_str(), nullptr);
  const std::string full = real ? real : libraryPath;
  std::free(real);
  std::string base = full.substr(full.rfind('/') + 1);
  if (const auto dot = base.find('.'); dot != std::string::npos) base.resize(dot);
  char name[NAME_MAX];
  std::snprintf(name, sizeof name, "/%s-%u-%016llx", base.c_str(), static_cast<unsigned>(::geteuid()),
                static_cast<unsigned long long>(PathHash(full)));
  return name;
}

std::unique_ptr<SharedState> SharedState::Attach(const std::string& libraryPath) {
  const std::string name = SharedStateName(libraryPath);
  const char* problem = "the shared memory cannot be opened";
  for (int attempt = 0; attempt < kAttachAttempts; ++attempt) {
    const int fd = ::shm_open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) break;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
      problem = "the shared memory belongs to another user";
      ::close(fd);
      break;
    }
    const bool alone = LockByte(fd, F_WRLCK, kPresenceByte, false);
    if (!alone && !LockByte(fd, F_RDLCK, kPresenceByte, true)) {
      ::close(fd);
      break;
    }
    if (::fstat(fd, &st) != 0 || st.st_nlink == 0) {  // the last user unlinked it meanwhile
      ::close(fd);
      continue;
    }
    // The first process starts from the initial state, whatever a dead one left.
    if (alone && (::ftruncate(fd, 0) != 0 || ::ftruncate(fd, sizeof(Data)) != 0)) {
      ::close(fd);
      break;
    }
    if (!alone && st.st_size != static_cast<off_t>(sizeof(Data))) {
      problem = "the shared memory has a wrong size";
      ::close(fd);
      break;
    }
    void* map = ::mmap(nullptr, sizeof(Data), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED) {
      ::close(fd);
      break;
    }
    Data* data = static_cast<Data*>(map);
    if (alone) {
      Initialise(*data);
      LockByte(fd, F_RDLCK, kPresenceByte, false);  // converts the write lock in one step
    }
    return std::unique_ptr<SharedState>(new SharedState(fd, name, data));
  }
  std::fprintf(stderr, "SPINDLE32: the execution mode is this process's own: %s\n", problem);
  Data* data = new Data;
  Initialise(*data);
  return std::unique_ptr<SharedState>(new SharedState(-1, name, data));
}

SharedState::SharedState(int fd, std::string name, Data* data) : fd_(fd), name_(std::move(name)), data_(data) {}

SharedState::~SharedState() {
  if (fd_ < 0) {
    delete data_;
    return;
  }
  // The last user removes the object, so that the next one starts afresh.
  if (LockByte(fd_, F_WRLCK, kPresenceByte, false)) ::shm_unlink(name_.c_str());
  ::munmap(data_, sizeof(Data));
  ::close(fd_);
}

void SharedState::Lock() const {
  threads_.lock();
  if (fd_ >= 0) LockByte(fd_, F_WRLCK, kAccessByte, true);
}

void SharedState::Unlock() const {
  if (fd_ >= 0) LockByte(fd_, F_UNLCK, kAccessByte, false);
  threads_.unlock();
}

std::int32_t SharedState::Port() const {
  Lock();
  const std::int32_t port = data_->port;
  Unlock();
  return port;
}

void SharedState::SetPort(std::int32_t port) {
  Lock();
  data_->port = port;
  Unlock();
}

std::string SharedState::ModeName() const {
  Lock();
  std::string name(data_->modeName, strnlen(data_->modeName, kModeNameSize - 1));
  Unlock();
  return name;
}

void SharedState::SetModeName(std::string_view name) {
  Lock();
  const std::size_t n = std::min(name.size(), kModeNameSize - 1);
  std::memcpy(data_->modeName, name.data(), n);
  std::memset(data_->modeName + n, 0, kModeNameSize - n);
  Unlock();
}

}  // namespace spindle
