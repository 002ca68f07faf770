// Conversions between numbers and the hexadecimal text of listings and reports.
#ifndef HEXCHECK_HEX_TEXT_H_
#define HEXCHECK_HEX_TEXT_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace MainMod {

/// The value ReadHex gives for a text whose digits do not fit in 63 bits;
/// every field rejects it, so a huge text can never wrap into a small one.
inline constexpr std::int64_t kHexTooLarge = INT64_MAX;

/// Reads `text` as an unsigned hexadecimal number. Spaces, tabs and line feeds
/// are dropped wherever they stand; reading stops at the first other character
/// that is not a hex digit (either case). No digit at all reads as 0. Leading
/// zeros never count against the size; values past 63 bits give kHexTooLarge.
std::int64_t ReadHex(std::string_view text);

/// The significant digits that ReadHex reads from `text`, upper case, without
/// leading zeros ("0" for none): the value as a person would name it.
std::string HexDigitsRead(std::string_view text);

/// `value` (not negative) as upper-case hex digits without leading zeros.
std::string HexNumber(std::int64_t value);

/// The low 8 bits of `value` as two upper-case hex digits.
std::string HexByte(std::int32_t value);

/// At least four characters whose last four are the low 16 bits of `address`
/// as upper-case hex digits; negative values give "000" and eight digits.
std::string HexAddress(std::int32_t address);

/// The two upper-case hex digits of every byte value, for fast formatting.
struct HexPair {
  char High, Low;
};
extern const std::array<HexPair, 256> kHexPairs;

}  // namespace MainMod

#endif  // HEXCHECK_HEX_TEXT_H_
