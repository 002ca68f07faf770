// The listing and report files, and standard output: the run's only contact with the system.
#ifndef HEXCHECK_FILE_IO_H_
#define HEXCHECK_FILE_IO_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "byte_stream.h"

namespace MainMod {

/// A file open for reading. Failures name the file and the system's reason.
class FileSource : public ByteSource {
 public:
  FileSource(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
  ~FileSource() override;
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  std::size_t Read(char* buffer, std::size_t size) override;
  void Close();
  int Descriptor() const { return fd_; }
  const std::string& Name() const { return name_; }

 private:
  int fd_;
  std::string name_;
};

/// A file open for writing. Failures name the file and the system's reason.
class FileSink : public ByteSink {
 public:
  FileSink(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
  ~FileSink() override;
  FileSink(const FileSink&) = delete;
  FileSink& operator=(const FileSink&) = delete;

  void Write(std::string_view bytes) override;
  /// Gives back any space set aside past the report's end, then closes.
  void Close();

 private:
  void ReserveAhead(std::size_t size);
  void ReleaseReserved();

  int fd_;
  std::string name_;
  std::uint64_t written_ = 0;
  // How far the system has set space aside for the report, ahead of its
  // writes (on Linux, for a long report); 0 where none is set aside.
  std::uint64_t reserved_ = 0;
  bool reserving_ = true;
};

/// Opens `name` for reading. A folder in its place fails here, so that the
/// report is never emptied for a listing that cannot be read.
std::unique_ptr<FileSource> OpenListing(const std::string& name);

/// Opens `name` for writing, created or emptied, unless it is the listing
/// itself (through a link): then it fails and leaves both files untouched.
std::unique_ptr<FileSink> OpenReport(const std::string& name, const FileSource& listing);

/// Makes standard output and standard error pass their bytes unchanged, as
/// they do on POSIX systems (Windows would write "\n" as CR LF).
void UseBinaryStandardStreams();

/// Writes `bytes` to standard output, unbuffered. Throws RunFailure naming
/// "standard output" if that fails. Where it is a Windows console, the text
/// goes as wide characters, as standard error's does.
void WriteStandardOutput(std::string_view bytes);

/// Writes `text`, in the system's character set, to standard error; failures
/// are ignored, since there is nowhere left to tell of them. Where standard
/// error is a Windows console, it goes as wide characters: the console shows
/// bytes in its own (OEM) code page, not the one the text is in.
void WriteStandardError(std::string_view text);

#ifdef _WIN32
/// `text` from the ANSI code page, the one of the system's reasons and the
/// arguments, as UTF-16.
std::wstring WidenedFromAnsi(std::string_view text);
#endif

}  // namespace MainMod

#endif  // HEXCHECK_FILE_IO_H_
