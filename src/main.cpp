// hexcheck: checks a hand-typed machine-code listing, "ASM.txt", into "result.txt".
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "check_run.h"
#include "file_io.h"
#include "run_failure.h"

namespace {

constexpr char kUsage[] =
    "usage: hexcheck [--help | --version]\n"
    "\n"
    "Reads the listing ASM.txt in the current folder and writes the report result.txt.\n"
    "Every listing line with a colon (address: up to eight hex bytes) gives one report\n"
    "line: the address as four hex digits, the eight bytes, ($XX) their exclusive-or\n"
    "to compare with the printed check value, a note ('?' when the line holds a\n"
    "character other than a space, 0-9, ':' and A-F) and the flags {8x} {x8} {Bx} {xB}\n"
    "where two or more bytes have an 8 or a B in the same digit. A line of 25 '#'\n"
    "follows the line whose address does not follow the one before in a step of\n"
    "eight, and that line's flags then stand after it. Listing lines end with CR or\n"
    "CR LF. The bell rings when the run is done.\n"
    "\n"
    "Exit status: 0 done, 1 failure (one message on standard error), 2 usage error.\n";

/// Writes `text` to `stream` and flushes it; false if that failed.
bool Print(std::FILE* stream, const char* text) {
  return std::fputs(text, stream) >= 0 && std::fflush(stream) == 0;
}

int Fail(const char* message) {
  std::fprintf(stderr, "hexcheck: %s\n", message);
  return 1;
}

int PrintOrFail(const char* text) {
  if (Print(stdout, text))
    return 0;
  return Fail((std::string("standard output: ") + std::strerror(errno)).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  MainMod::UseBinaryStandardStreams();
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0)
    return PrintOrFail(kUsage);
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    return PrintOrFail("hexcheck " HEXCHECK_VERSION "\n");
  }
  if (argc > 1) {
    // Either option alone is fine, so the unexpected one is the first other or the second.
    const char* unexpected = argv[1];
    if (std::strcmp(unexpected, "--help") == 0 || std::strcmp(unexpected, "--version") == 0) {
      unexpected = argv[2];
    }
    std::fprintf(stderr, "hexcheck: unexpected argument '%s' (see 'hexcheck --help')\n",
                 unexpected);
    return 2;
  }
  try {
    MainMod::Main();
  } catch (const MainMod::RunFailure& failure) {
    return Fail(failure.what());
  } catch (const std::bad_alloc&) {
    return Fail("out of memory");
  }
  return 0;
}
