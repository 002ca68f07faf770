#include "file_io.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "run_failure.h"

namespace MainMod {

namespace {

[[noreturn]] void FailWithErrno(const std::string& name, int error) {
  throw RunFailure(name + ": " + std::strerror(error));
}

/// The system's own text for a Win32 error code, without its line end.
[[noreturn]] void FailWithLastError(const std::string& name) {
  DWORD error = ::GetLastError();
  char text[512];
  DWORD length = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, error, 0, text, sizeof text, nullptr);
  while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r'))
    --length;
  if (length == 0)
    throw RunFailure(name + ": system error " + std::to_string(error));
  throw RunFailure(name + ": " + std::string(text, length));
}

bool IsFolder(const std::string& name) {
  DWORD attributes = ::GetFileAttributesA(name.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

/// Opens `name` in binary mode, so that CR, LF and Ctrl-Z pass as they are.
int OpenBinary(const std::string& name, int flags) {
  int fd = ::_open(name.c_str(), flags | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
  if (fd >= 0)
    return fd;
  int error = errno;
  // Windows refuses to open a folder as a file with "Permission denied"; say what it is.
  if (error == EACCES && IsFolder(name))
    error = EISDIR;
  FailWithErrno(name, error);
}

void WriteAll(int fd, std::string_view bytes, const std::string& name) {
  while (!bytes.empty()) {
    unsigned int chunk = static_cast<unsigned int>(std::min<std::size_t>(bytes.size(), INT_MAX));
    int n = ::_write(fd, bytes.data(), chunk);
    if (n < 0)
      FailWithErrno(name, errno);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void CloseChecked(int& fd, const std::string& name) {
  int result = ::_close(fd);
  fd = -1;
  if (result != 0)
    FailWithErrno(name, errno);
}

/// The volume and index that name a file on disk; false for devices and pipes.
bool DiskFileIdentity(int fd, const std::string& name, BY_HANDLE_FILE_INFORMATION& info) {
  HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
  if (handle == INVALID_HANDLE_VALUE)
    FailWithErrno(name, EBADF);
  if (::GetFileType(handle) != FILE_TYPE_DISK)
    return false;
  if (!::GetFileInformationByHandle(handle, &info))
    FailWithLastError(name);
  return true;
}

}  // namespace

FileSource::~FileSource() {
  if (fd_ >= 0)
    ::_close(fd_);
}

std::size_t FileSource::Read(char* buffer, std::size_t size) {
  unsigned int chunk = static_cast<unsigned int>(std::min<std::size_t>(size, INT_MAX));
  int n = ::_read(fd_, buffer, chunk);
  if (n < 0)
    FailWithErrno(name_, errno);
  return static_cast<std::size_t>(n);
}

void FileSource::Close() {
  CloseChecked(fd_, name_);
}

FileSink::~FileSink() {
  if (fd_ >= 0)
    ::_close(fd_);
}

void FileSink::Write(std::string_view bytes) {
  WriteAll(fd_, bytes, name_);
}

void FileSink::Close() {
  CloseChecked(fd_, name_);
}

std::unique_ptr<FileSource> OpenListing(const std::string& name) {
  auto listing = std::make_unique<FileSource>(OpenBinary(name, _O_RDONLY), name);
  struct _stat64 info;
  if (::_fstat64(listing->Descriptor(), &info) != 0)
    FailWithErrno(name, errno);
  if (info.st_mode & _S_IFDIR)
    FailWithErrno(name, EISDIR);
  return listing;
}

std::unique_ptr<FileSink> OpenReport(const std::string& name, const FileSource& listing) {
  // Opened without _O_TRUNC: whether this is the listing is known only once it is open.
  int fd = OpenBinary(name, _O_WRONLY | _O_CREAT);
  auto report = std::make_unique<FileSink>(fd, name);
  // st_ino is always 0 here: a file is known by its volume serial number and file index.
  BY_HANDLE_FILE_INFORMATION info, listingInfo;
  bool onDisk = DiskFileIdentity(fd, name, info);
  if (onDisk && DiskFileIdentity(listing.Descriptor(), listing.Name(), listingInfo) &&
      info.dwVolumeSerialNumber == listingInfo.dwVolumeSerialNumber &&
      info.nFileIndexHigh == listingInfo.nFileIndexHigh &&
      info.nFileIndexLow == listingInfo.nFileIndexLow) {
    throw RunFailure(name + ": is the same file as " + listing.Name());
  }
  // Devices and pipes cannot be truncated, and need not be.
  if (onDisk) {
    int error = ::_chsize_s(fd, 0);
    if (error != 0)
      FailWithErrno(name, error);
  }
  return report;
}

void UseBinaryStandardStreams() {
  // Messages and the bell go out as the same bytes as elsewhere: "\n" stays one LF.
  ::_setmode(1, _O_BINARY);
  ::_setmode(2, _O_BINARY);
}

void AdviseHugePages(void*, std::size_t) {
  // Large pages need a privilege that a program run from a folder does not have.
}

void SoundBell() {
  WriteAll(1, "\a", "standard output");
}

}  // namespace MainMod
