// Writes a listing of the kind people type in, for measuring: mostly clean
// lines in steps of eight, now and then a title, a blank line, a jump in the
// addresses, a short line or one in lower case. The same seed always gives the
// same bytes, on every compiler, so that a report's checksum can be kept.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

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

void PutHex(std::string& out, std::uint32_t value, int digits, const char* alphabet) {
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
    out += alphabet[(value >> shift) & 15];
}

void PutListingLine(std::string& out, Random& random, std::uint32_t address) {
  int bytes = random.Below(40) == 0 ? 1 + static_cast<int>(random.Below(7)) : 8;
  const char* alphabet = random.Below(200) == 0 ? kLower : kUpper;
  PutHex(out, address, 4, alphabet);
  out += ':';
  for (int i = 0; i < bytes; ++i) {
    out += ' ';
    PutHex(out, random.Below(256), 2, alphabet);
  }
  out += "\r\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: make_listing LINES FILE [SEED]\n");
    return 2;
  }
  unsigned long long lines = std::strtoull(argv[1], nullptr, 10);
  std::FILE* file = std::fopen(argv[2], "wb");
  if (file == nullptr) {
    std::fprintf(stderr, "make_listing: %s: %s\n", argv[2], std::strerror(errno));
    return 1;
  }
  Random random{argc == 4 ? std::strtoull(argv[3], nullptr, 10) : 0x5EED1234ABCDULL};
  std::uint32_t address = 0x0300;
  std::string out;
  for (unsigned long long n = 0; n < lines; ++n) {
    unsigned kind = random.Below(1000);
    if (kind < 5) {
      out += kTitles[random.Below(sizeof kTitles / sizeof kTitles[0])];
      out += "\r\n";
    } else if (kind < 10) {
      out += "\r\n";
    } else {
      if (kind < 15)  // a new block of code somewhere else
        address = (address + 0x100 + random.Below(0x1000)) & ~7u;
      if (address > 0xFFF8)  // listings are of 16-bit machines: start again low
        address = 0x0300 + 8 * random.Below(0x100);
      PutListingLine(out, random, address);
      address += 8;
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
