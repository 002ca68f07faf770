/*
 * Converts between numbers and hex text. Both readers, ReadHex and HexDigitsRead, walk the text
 * through ForEachDigitRead, so a number and the digits quoted for it come from the same
 * characters. The writers draw on one digit table, directly or through the pairs built from it.
 */
#include "hex_text.h"

#include <array>

#include "listing_rules.h"

namespace MainMod {

namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

bool IsDroppedBlank(char c) {
  const CharRole role = RoleOf(static_cast<unsigned char>(c));
  return role == CharRole::kSpace || role == CharRole::kDropped;
}

/// Calls `digit(value)` for each hex digit ReadHex reads from `text`.
template <typename DigitFn>
void ForEachDigitRead(std::string_view text, DigitFn digit) {
  for (char c : text) {
    if (IsDroppedBlank(c))
      continue;
    int value = kHexDigitValues[static_cast<unsigned char>(c)];
    if (value == kNoHexDigit)
      return;
    digit(value);
  }
}

constexpr std::array<HexPair, 256> MakeHexPairs() {
  std::array<HexPair, 256> pairs{};
  for (int i = 0; i < 256; ++i)
    pairs[i] = {kDigits[i >> 4], kDigits[i & 15]};
  return pairs;
}

}  // namespace

const std::array<HexPair, 256> kHexPairs = MakeHexPairs();

std::int64_t ReadHex(std::string_view text) {
  std::int64_t value = 0;
  ForEachDigitRead(text, [&value](int digit) {
    // Above this limit a shift by four would pass 63 bits; 07FFFFFFFFFFFFFF still fits, giving at
    // most 7FFFFFFFFFFFFFFF. kHexTooLarge is itself above the limit, so later digits leave it as
    // it is.
    if (value > (kHexTooLarge >> 4)) {
      value = kHexTooLarge;
    } else {
      value = (value << 4) | digit;
    }
  });
  return value;
}

std::string HexDigitsRead(std::string_view text) {
  std::string digits;
  ForEachDigitRead(text, [&digits](int digit) {
    // Zeros are skipped until another digit has come: 00A0 gives A0.
    if (digit != 0 || !digits.empty())
      digits += kDigits[digit];
  });
  return digits.empty() ? "0" : digits;
}

std::string HexNumber(std::int64_t value) {
  std::string digits;
  // The test comes last so that 0 still gives one digit.
  do {
    digits.insert(digits.begin(), kDigits[value & 15]);
    value >>= 4;
  } while (value > 0);
  return digits;
}

std::string HexByte(std::int32_t value) {
  const HexPair& pair = kHexPairs[value & 0xFF];
  return {pair.High, pair.Low};
}

std::string HexAddress(std::int32_t address) {
  if (address < 0) {
    std::string text = "000";
    auto bits = static_cast<std::uint32_t>(address);
    for (int shift = 28; shift >= 0; shift -= 4)
      text += kDigits[(bits >> shift) & 15];
    return text;
  }
  return HexByte(address >> 8) + HexByte(address);
}

}  // namespace MainMod
