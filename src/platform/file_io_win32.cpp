#include "platform/file_io.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "listing_not_found.h"
#include "message_text.h"
#include "run_failure.h"

namespace MainMod {

namespace {

[[noreturn]] void FailWithErrno(const std::string& name, int error) {
  throw RunFailure(name + ": " + SystemReason(error));
}

/// The system's own text for a Win32 error code, without its line end, then `note`.
[[noreturn]] void FailWithSystemError(const std::string& name, DWORD error,
                                      const std::string& note = {}) {
  char text[512];
  DWORD length = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, error, 0, text, sizeof text, nullptr);
  while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r'))
    --length;
  if (length == 0)
    throw RunFailure(name + ": " + Message("system error %s", {std::to_string(error)}) + note);
  throw RunFailure(name + ": " + std::string(text, length) + note);
}

[[noreturn]] void FailWithLastError(const std::string& name) {
  FailWithSystemError(name, ::GetLastError());
}

bool IsFolder(const std::string& name) {
  DWORD attributes = ::GetFileAttributesA(name.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

/// The current folder's path, in the ANSI code page as the messages are, or
/// "" where it cannot be told.
std::string CurrentFolder() {
  DWORD size = ::GetCurrentDirectoryA(0, nullptr);
  std::string folder(size, '\0');
  DWORD length = size == 0 ? 0 : ::GetCurrentDirectoryA(size, folder.data());
  folder.resize(length < size ? length : 0);
  return folder;
}

enum class WhenMissing { kNameTheFile, kNameTheFolder };

/// Opens `name` in binary mode, so that CR, LF and Ctrl-Z pass as they are.
/// Where it is not there, the message names the current folder too if `missing` says so.
int OpenBinary(const std::string& name, int flags,
               WhenMissing missing = WhenMissing::kNameTheFile) {
  _doserrno = 0;
  int fd = ::_open(name.c_str(), flags | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
  if (fd >= 0)
    return fd;
  int error = errno;
  // Windows refuses to open a folder as a file with "Permission denied"; say what it is.
  if (error == EACCES && IsFolder(name))
    FailWithErrno(name, EISDIR);
  // The C runtime's errno says "Permission denied" for a file another program holds open
  // without sharing, and for much else; the system's own error tells which it is.
  unsigned long systemError = _doserrno;
  // hexcheckw.exe copied to another folder than the listing's; names have no case here.
  if ((systemError == ERROR_FILE_NOT_FOUND || systemError == ERROR_PATH_NOT_FOUND) &&
      missing == WhenMissing::kNameTheFolder)
    FailWithSystemError(name, systemError, NotFoundNote(CurrentFolder(), "", name));
  if (systemError != 0)
    FailWithSystemError(name, systemError);
  FailWithErrno(name, error);
}

/// _write until all of `bytes` is out: 0, or the errno that stopped it.
int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    unsigned int chunk = static_cast<unsigned int>(std::min<std::size_t>(bytes.size(), INT_MAX));
    int n = ::_write(fd, bytes.data(), chunk);
    if (n < 0)
      return errno;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

void CloseChecked(int& fd, const std::string& name) {
  int result = ::_close(fd);
  fd = -1;
  if (result != 0)
    FailWithErrno(name, errno);
}

HANDLE SystemHandle(int fd, const std::string& name) {
  HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
  if (handle == INVALID_HANDLE_VALUE)
    FailWithErrno(name, EBADF);
  return handle;
}

/// The volume and 128-bit id of a file, where the system has them (from
/// Windows 8 on; ReFS ids do not fit the older 64-bit index).
bool FileId128(HANDLE handle, FILE_ID_INFO& id) {
  return ::GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id) != 0;
}

/// Whether two files on disk are one: by the 128-bit id where both have it,
/// else by volume serial number and 64-bit file index.
bool SameDiskFile(HANDLE a, const std::string& aName, HANDLE b, const std::string& bName) {
  FILE_ID_INFO aId, bId;
  if (FileId128(a, aId) && FileId128(b, bId)) {
    return aId.VolumeSerialNumber == bId.VolumeSerialNumber &&
           std::memcmp(&aId.FileId, &bId.FileId, sizeof aId.FileId) == 0;
  }
  BY_HANDLE_FILE_INFORMATION aInfo, bInfo;
  if (!::GetFileInformationByHandle(a, &aInfo))
    FailWithLastError(aName);
  if (!::GetFileInformationByHandle(b, &bInfo))
    FailWithLastError(bName);
  return aInfo.dwVolumeSerialNumber == bInfo.dwVolumeSerialNumber &&
         aInfo.nFileIndexHigh == bInfo.nFileIndexHigh && aInfo.nFileIndexLow == bInfo.nFileIndexLow;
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
  if (int error = WriteAll(fd_, bytes))
    FailWithErrno(name_, error);
}

void FileSink::Close() {
  CloseChecked(fd_, name_);
}

std::unique_ptr<FileSource> OpenListing(const std::string& name) {
  auto listing =
      std::make_unique<FileSource>(OpenBinary(name, _O_RDONLY, WhenMissing::kNameTheFolder), name);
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
  // st_ino is always 0 here: a file is known by its volume and file id.
  HANDLE handle = SystemHandle(fd, name);
  HANDLE listingHandle = SystemHandle(listing.Descriptor(), listing.Name());
  bool onDisk = ::GetFileType(handle) == FILE_TYPE_DISK;
  if (onDisk && ::GetFileType(listingHandle) == FILE_TYPE_DISK &&
      SameDiskFile(handle, name, listingHandle, listing.Name())) {
    throw RunFailure(name + ": " + Message("is the same file as %s", {listing.Name()}));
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

std::wstring WidenedFromAnsi(std::string_view text) {
  if (text.empty())
    return {};
  int length = static_cast<int>(std::min<std::size_t>(text.size(), INT_MAX));
  int size = ::MultiByteToWideChar(CP_ACP, 0, text.data(), length, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(std::max(size, 0)), L'\0');
  if (size > 0)
    ::MultiByteToWideChar(CP_ACP, 0, text.data(), length, wide.data(), size);
  return wide;
}

namespace {

enum class OnConsole { kNotAConsole, kWritten, kFailed };

/// Writes `text`, in the ANSI code page, to the standard handle `which` as
/// wide characters where that is a console, so that the console shows it as it
/// was written whatever its own code page (a French "Accès refusé.", not
/// "Accþs refusÚ."); a file or a pipe is left to take the bytes as they are.
OnConsole WriteToConsole(DWORD which, std::string_view text) {
  HANDLE handle = ::GetStdHandle(which);
  DWORD mode = 0;
  // Only a console has a mode.
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE || !::GetConsoleMode(handle, &mode))
    return OnConsole::kNotAConsole;
  std::wstring wide = WidenedFromAnsi(text);
  std::wstring_view rest = wide;
  while (!rest.empty()) {
    DWORD written = 0;
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(rest.size(), 16384));
    if (!::WriteConsoleW(handle, rest.data(), chunk, &written, nullptr) || written == 0)
      return OnConsole::kFailed;
    rest.remove_prefix(written);
  }
  return OnConsole::kWritten;
}

}  // namespace

void WriteStandardOutput(std::string_view bytes) {
  OnConsole console = WriteToConsole(STD_OUTPUT_HANDLE, bytes);
  // Named only where it fails: a run that goes through asks nothing of the language.
  if (console == OnConsole::kFailed)
    FailWithLastError(Translated("standard output"));
  if (console == OnConsole::kNotAConsole) {
    if (int error = WriteAll(1, bytes))
      FailWithErrno(Translated("standard output"), error);
  }
}

void WriteStandardError(std::string_view text) {
  // Where that fails, there is nowhere left to tell of it.
  if (WriteToConsole(STD_ERROR_HANDLE, text) == OnConsole::kNotAConsole)
    WriteAll(2, text);
}

}  // namespace MainMod
