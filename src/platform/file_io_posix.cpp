#include "platform/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "listing_not_found.h"
#include "message_text.h"
#include "run_failure.h"

namespace MainMod {

namespace {

[[noreturn]] void FailWithErrno(const std::string& name, int error) {
  throw RunFailure(name + ": " + SystemReason(error));
}

/// write(2) until all of `bytes` is out, through short writes and signals:
/// 0, or the errno that stopped it.
int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

void CloseChecked(int& fd, const std::string& name) {
  int result = ::close(fd);
  fd = -1;
  // The descriptor is released even when close is interrupted; retrying could close another file.
  if (result != 0 && errno != EINTR)
    FailWithErrno(name, errno);
}

/// The current folder's path, or "" where it cannot be told.
std::string CurrentFolder() {
  std::vector<char> buffer(256);
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE)
      return {};
    buffer.resize(buffer.size() * 2);
  }
  return buffer.data();
}

/// The first file of the current folder, in byte order, named `name` in another case, or "".
std::string InAnotherCase(const std::string& name) {
  std::string found;
  DIR* folder = ::opendir(".");
  if (folder == nullptr)
    return found;
  while (const dirent* entry = ::readdir(folder)) {
    const std::string_view candidate = entry->d_name;
    struct stat info;
    if (IsInAnotherCase(candidate, name) && (found.empty() || candidate < found) &&
        ::stat(entry->d_name, &info) == 0 && S_ISREG(info.st_mode))
      found = candidate;
  }
  ::closedir(folder);
  return found;
}

}  // namespace

FileSource::~FileSource() {
  if (fd_ >= 0)
    ::close(fd_);
}

std::size_t FileSource::Read(char* buffer, std::size_t size) {
  for (;;) {
    ssize_t n = ::read(fd_, buffer, size);
    if (n >= 0)
      return static_cast<std::size_t>(n);
    if (errno != EINTR)
      FailWithErrno(name_, errno);
  }
}

void FileSource::Close() {
  CloseChecked(fd_, name_);
}

FileSink::~FileSink() {
  if (fd_ < 0)
    return;
  // A failed run leaves its report as written, with no hidden space past its end.
  try {
    ReleaseReserved();
  } catch (const RunFailure&) {
  }
  ::close(fd_);
}

void FileSink::Write(std::string_view bytes) {
  if (written_ + bytes.size() > reserved_)
    ReserveAhead(bytes.size());
  if (int error = WriteAll(fd_, bytes))
    FailWithErrno(name_, error);
  written_ += bytes.size();
}

void FileSink::ReserveAhead([[maybe_unused]] std::size_t size) {
#if defined(__linux__) && defined(FALLOC_FL_KEEP_SIZE)
  // Only past the first MiB: a short report would pay more for the call than it saves.
  constexpr std::uint64_t kReserveFrom = std::uint64_t{1} << 20;
  constexpr std::uint64_t kReserveStep = std::uint64_t{16} << 20;
  if (!reserving_ || written_ < kReserveFrom)
    return;
  // On ext4 a write into space set aside skips the reservation that delayed
  // allocation makes for every page: about a tenth of a long run. The
  // file's size stays that of what is written; a refusal (no such support,
  // a full disk) only means the writes take their space as they go.
  const std::uint64_t end = written_ + size + kReserveStep;
  if (::fallocate(fd_, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(written_),
                  static_cast<off_t>(end - written_)) == 0) {
    reserved_ = end;
  } else if (errno != EINTR) {
    reserving_ = false;
  }
#endif
}

void FileSink::ReleaseReserved() {
  if (reserved_ == 0)
    return;
  reserved_ = 0;
  // Cutting the file at its own size frees what lies past it and keeps every byte.
  struct stat info;
  if (::fstat(fd_, &info) != 0 || ::ftruncate(fd_, info.st_size) != 0)
    FailWithErrno(name_, errno);
}

void FileSink::Close() {
  ReleaseReserved();
  CloseChecked(fd_, name_);
}

std::unique_ptr<FileSource> OpenListing(const std::string& name) {
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    // The program copied to the wrong folder, or the file named in another case.
    if (error == ENOENT) {
      throw RunFailure(name + ": " + SystemReason(error) +
                       NotFoundNote(CurrentFolder(), InAnotherCase(name), name));
    }
    FailWithErrno(name, error);
  }
  auto listing = std::make_unique<FileSource>(fd, name);
  struct stat info;
  if (::fstat(fd, &info) != 0)
    FailWithErrno(name, errno);
  if (S_ISDIR(info.st_mode))
    FailWithErrno(name, EISDIR);
  return listing;
}

std::unique_ptr<FileSink> OpenReport(const std::string& name, const FileSource& listing) {
  // Opened without O_TRUNC: whether this is the listing is known only once it is open.
  int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0)
    FailWithErrno(name, errno);
  auto report = std::make_unique<FileSink>(fd, name);
  struct stat info, listingInfo;
  if (::fstat(fd, &info) != 0)
    FailWithErrno(name, errno);
  if (::fstat(listing.Descriptor(), &listingInfo) != 0)
    FailWithErrno(listing.Name(), errno);
  if (info.st_dev == listingInfo.st_dev && info.st_ino == listingInfo.st_ino) {
    throw RunFailure(name + ": " + Message("is the same file as %s", {listing.Name()}));
  }
  // Devices and pipes cannot be truncated, and need not be. A file that is
  // already empty is left as it is: on ext4, truncating a file has its close
  // write it out at once, which a new report need not wait for.
  if (S_ISREG(info.st_mode) && info.st_size != 0 && ::ftruncate(fd, 0) != 0)
    FailWithErrno(name, errno);
  return report;
}

void UseBinaryStandardStreams() {}

void WriteStandardOutput(std::string_view bytes) {
  // Named only where it fails: a run that goes through asks nothing of the locale.
  if (int error = WriteAll(STDOUT_FILENO, bytes))
    FailWithErrno(Translated("standard output"), error);
}

void WriteStandardError(std::string_view text) {
  // Through stdio, whose standard error is unbuffered, as the messages always went.
  std::fprintf(stderr, "%.*s", static_cast<int>(text.size()), text.data());
}

}  // namespace MainMod
