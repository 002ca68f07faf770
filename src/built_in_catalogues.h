// The translations built into a program, for the systems that have no gettext
// (Windows, the page): every language of po/, made into a table at build time
// (cmake/BuiltInCatalogues.cmake). Texts are UTF-8, as the .po files are.
#ifndef HEXCHECK_BUILT_IN_CATALOGUES_H_
#define HEXCHECK_BUILT_IN_CATALOGUES_H_

#include <cstddef>
#include <string_view>

namespace MainMod {

struct BuiltInTranslation {
  const char* English;
  const char* Text;
};

struct BuiltInCatalogue {
  const char* Language;  // as po/ names it: "de", "fr"
  const BuiltInTranslation* Translations;
  std::size_t Count;
};

extern const BuiltInCatalogue kBuiltInCatalogues[];
extern const std::size_t kBuiltInCatalogueCount;

/// Whether a catalogue is built in for `language` ("de").
bool HasBuiltInCatalogue(std::string_view language);

/// `english` in `language`, or nullptr where that catalogue lacks it or there is none.
const char* BuiltInTranslationOf(std::string_view language, std::string_view english);

}  // namespace MainMod

#endif  // HEXCHECK_BUILT_IN_CATALOGUES_H_
