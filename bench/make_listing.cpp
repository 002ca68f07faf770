// Writes a listing for measuring. The default shape is of the kind people
// type in: mostly clean lines in steps of eight, now and then a title, a blank
// line, a jump in the addresses, a short line or one in lower case. The other
// shapes are each made of one kind of line, to time that kind on its own. The
// same seed always gives the same bytes, on every compiler, so that a report's
// checksum can be kept.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// xorshift64*: our own generator, because the standard distributions differ between libraries.
struct Random {
  std::uint64_t state;
  std::uint64_t Next() {
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return state * 0x2545F4914F6CDD1DULL;
  }
  unsigned Below(unsigned n) { return static_cast<unsigned>((Next() >> 33) % n); }
};

constexpr char kUpper[] = "0123456789ABCDEF";
constexpr char kLower[] = "0123456789abcdef";

const char* const kTitles[] = {
    "BELL DEMO - TYPED FROM PAGE 12",           "TABLE", "SUBROUTINE PRINT", "DATA", "LOOP",
    "CHECK EVERY LINE AGAINST THE PRINTED SUM",
};

// Words a hex read stops at at once, so that a comment never makes a byte too large.
const char* const kComments[] = {
    " ; load",         " ; store it",        " ; print the string", " ; next",
    " ; jump to main", " ; loop until zero", " ; set up the timer", " ; return",
};

void PutHex(std::string& out, std::uint32_t value, int digits, const char* alphabet) {
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
    out += alphabet[(value >> shift) & 15];
}

void PutBytes(std::string& out, Random& random, int bytes, const char* alphabet) {
  for (int i = 0; i < bytes; ++i) {
    out += ' ';
    PutHex(out, random.Below(256), 2, alphabet);
  }
}

void PutListingLine(std::string& out, Random& random, std::uint32_t address) {
  int bytes = random.Below(40) == 0 ? 1 + static_cast<int>(random.Below(7)) : 8;
  const char* alphabet = random.Below(200) == 0 ? kLower : kUpper;
  PutHex(out, address, 4, alphabet);
  out += ':';
  PutBytes(out, random, bytes, alphabet);
  out += "\r\n";
}

/// The addresses of a listing: steps of eight, and now and then a new block
/// of code somewhere else, below `limit`.
struct Addresses {
  std::uint32_t Next = 0x0300;
  std::uint32_t Take(Random& random, std::uint32_t limit) {
    if (random.Below(200) == 0)
      Next = (Next + 0x100 + random.Below(0x1000)) & ~7u;
    if (Next > limit - 8)
      Next = 0x0300 + 8 * random.Below(0x100);
    std::uint32_t address = Next;
    Next += 8;
    return address;
  }
};

/// The default shape, as it was first written: its reports' checksums are kept.
void PutTypedLine(std::string& out, Random& random, Addresses& addresses) {
  unsigned kind = random.Below(1000);
  if (kind < 5) {
    out += kTitles[random.Below(sizeof kTitles / sizeof kTitles[0])];
    out += "\r\n";
  } else if (kind < 10) {
    out += "\r\n";
  } else {
    if (kind < 15)  // a new block of code somewhere else
      addresses.Next = (addresses.Next + 0x100 + random.Below(0x1000)) & ~7u;
    if (addresses.Next > 0xFFF8)  // listings are of 16-bit machines: start again low
      addresses.Next = 0x0300 + 8 * random.Below(0x100);
    PutListingLine(out, random, addresses.Next);
    addresses.Next += 8;
  }
}

/// One line of the mix: mostly report-form lines, some in lower case, some
/// with a comment, some short, titles and blank lines, and now and then a tab.
void PutMixedLine(std::string& out, Random& random, Addresses& addresses) {
  unsigned kind = random.Below(100);
  if (kind < 2) {
    out += kTitles[random.Below(sizeof kTitles / sizeof kTitles[0])];
    out += "\r\n";
    return;
  }
  if (kind < 3) {
    out += "\r\n";
    return;
  }
  const char* alphabet = kind < 13 ? kLower : kUpper;
  int bytes = kind >= 13 && kind < 23 ? 1 + static_cast<int>(random.Below(7)) : 8;
  PutHex(out, addresses.Take(random, 0x10000), 4, alphabet);
  out += kind == 23 ? ":\t" : ":";
  PutBytes(out, random, bytes, alphabet);
  if (kind == 23)
    out.erase(out.size() - 3 * bytes, 1);  // the tab stands for the first space
  if (kind >= 24 && kind < 34)
    out += kComments[random.Below(sizeof kComments / sizeof kComments[0])];
  out += "\r\n";
}

void PutShapedLine(std::string& out, Random& random, Addresses& addresses, std::string_view shape) {
  const char* alphabet = shape == "lower" ? kLower : kUpper;
  if (shape == "six-digit") {
    PutHex(out, addresses.Take(random, 0x1000000), 6, alphabet);
  } else {
    PutHex(out, addresses.Take(random, 0x10000), 4, alphabet);
  }
  out += ':';
  PutBytes(out, random, shape == "short" ? 1 + static_cast<int>(random.Below(7)) : 8, alphabet);
  if (shape == "comment")
    out += kComments[random.Below(sizeof kComments / sizeof kComments[0])];
  out += shape == "cr" ? "\r" : shape == "lf" ? "\n" : "\r\n";
}

constexpr std::string_view kShapes[] = {"typed",   "report", "lower", "short", "six-digit",
                                        "comment", "cr",     "lf",    "mix"};

bool IsShape(std::string_view name) {
  for (std::string_view shape : kShapes) {
    if (name == shape)
      return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  std::string_view shape = "typed";
  if (argc > 2 && std::strcmp(argv[1], "--shape") == 0) {
    shape = argv[2];
    argc -= 2;
    argv += 2;
  }
  if ((argc != 3 && argc != 4) || !IsShape(shape)) {
    std::fprintf(stderr,
                 "usage: make_listing [--shape typed|report|lower|short|six-digit|comment|"
                 "cr|lf|mix] LINES FILE [SEED]\n");
    return 2;
  }
  unsigned long long lines = std::strtoull(argv[1], nullptr, 10);
  std::FILE* file = std::fopen(argv[2], "wb");
  if (file == nullptr) {
    std::fprintf(stderr, "make_listing: %s: %s\n", argv[2], std::strerror(errno));
    return 1;
  }
  // Each shape has a seed of its own.
  // The lf shape is the report shape's twin with LF line ends: the same lines, the same report.
  std::uint64_t seed = 0x5EED1234ABCDULL;
  for (char c : shape == "lf" ? std::string_view("report") : shape)
    seed = seed * 131 + static_cast<unsigned char>(c);
  if (shape == "typed")
    seed = 0x5EED1234ABCDULL;
  Random random{argc == 4 ? std::strtoull(argv[3], nullptr, 10) : seed};
  Addresses addresses;
  if (shape == "six-digit")
    addresses.Next = 0x2F300;
  std::string out;
  for (unsigned long long n = 0; n < lines; ++n) {
    if (shape == "typed") {
      PutTypedLine(out, random, addresses);
    } else if (shape == "mix") {
      PutMixedLine(out, random, addresses);
    } else {
      PutShapedLine(out, random, addresses, shape);
    }
    if (out.size() >= (1u << 20) || n + 1 == lines) {
      if (std::fwrite(out.data(), 1, out.size(), file) != out.size()) {
        std::fprintf(stderr, "make_listing: %s: %s\n", argv[2], std::strerror(errno));
        return 1;
      }
      out.clear();
    }
  }
  if (std::fclose(file) != 0) {
    std::fprintf(stderr, "make_listing: %s: %s\n", argv[2], std::strerror(errno));
    return 1;
  }
  return 0;
}
