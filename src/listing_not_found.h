// What a message adds where the listing is not there: the folder looked in,
// and a file there whose name is the listing's in another case.
#ifndef HEXCHECK_LISTING_NOT_FOUND_H_
#define HEXCHECK_LISTING_NOT_FOUND_H_

#include <string>
#include <string_view>

namespace MainMod {

/// `text` with each control character (codes 0 to 31 and 127) shown as \xHH,
/// so that a message that holds it stays one line.
std::string WithControlsShown(std::string_view text);

/// Whether `candidate` is `name` with the case of some of its letters changed.
bool IsInAnotherCase(std::string_view candidate, std::string_view name);

/// The note for a listing `name` not found in `folder` (empty if unknown), where
/// `otherCase` (empty if none) is a file there of that name in another case:
/// " (looked in FOLDER)", " (looked in FOLDER; there is OTHER: the name must
/// be NAME)", " (there is OTHER: ...)" or nothing.
std::string NotFoundNote(std::string_view folder, std::string_view otherCase,
                         std::string_view name);

}  // namespace MainMod

#endif  // HEXCHECK_LISTING_NOT_FOUND_H_
