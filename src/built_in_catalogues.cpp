/*
 * Finds a translation by two linear scans, first for the language's catalogue, then for the
 * English text in it; both compare whole strings, byte for byte.
 */
#include "built_in_catalogues.h"

namespace MainMod {

namespace {

const BuiltInCatalogue* CatalogueOf(std::string_view language) {
  for (std::size_t i = 0; i < kBuiltInCatalogueCount; ++i) {
    // No shortening to a base language: "de_AT" does not find "de".
    if (language == kBuiltInCatalogues[i].Language)
      return &kBuiltInCatalogues[i];
  }
  return nullptr;
}

}  // namespace

bool HasBuiltInCatalogue(std::string_view language) {
  return CatalogueOf(language) != nullptr;
}

const char* BuiltInTranslationOf(std::string_view language, std::string_view english) {
  const BuiltInCatalogue* catalogue = CatalogueOf(language);
  if (catalogue == nullptr)
    return nullptr;
  for (std::size_t i = 0; i < catalogue->Count; ++i) {
    // Of equal entries the first wins.
    if (english == catalogue->Translations[i].English)
      return catalogue->Translations[i].Text;
  }
  return nullptr;
}

}  // namespace MainMod
