/*
 * Looks up messages by language and English text in the translations built into the program, and
 * checks hits and misses. A hit must give the expected text, a miss a null pointer.
 */
#include "built_in_catalogues.h"

#include <gtest/gtest.h>

#include <string>

namespace hexcheck_test {
namespace {

using MainMod::BuiltInTranslationOf;

// What the .po files hold, read as msgfmt reads them: quotes, brackets and
// semicolons, which the table's making must keep, and the usage's placeholder.
TEST(BuiltInCataloguesTest, HoldTheTranslationsOfThePoFiles) {
  // The usage text keeps its %s, since the lookup gives back the format itself, not a filled-in
  // message.
  struct {
    const char* language;
    const char* english;
    const char* expected;
  } const kCases[] = {
      {"de", "out of memory", "Speicher erschöpft"},
      {"fr", "out of memory", "mémoire épuisée"},
      {"de", "usage: %s [-h | --help | --version]", "Aufruf: %s [-h | --help | --version]"},
      {"fr", "saved as UTF-16 (Unicode); save it as ANSI or UTF-8",
       "enregistré en UTF-16 (Unicode) ; enregistrez-le en ANSI ou en UTF-8"},
  };
  for (const auto& c : kCases) {
    const char* text = BuiltInTranslationOf(c.language, c.english);
    ASSERT_NE(text, nullptr) << c.language << ": " << c.english;
    EXPECT_STREQ(text, c.expected);
  }
  // The joined literals form one key, which has to match the whole English message; of the
  // translation only the quoted German phrase is checked.
  const char* hint = BuiltInTranslationOf(
      "de",
      "hexcheckw.exe takes no file or folder. To check a listing, copy hexcheckw.exe into the "
      "folder that holds its ASM.txt and start it there, or make a shortcut to hexcheckw.exe "
      "whose \"Start in\" is that folder and start the shortcut.");
  // This has to stop the test on null, because the next line builds a std::string from the
  // pointer.
  ASSERT_NE(hint, nullptr);
  EXPECT_NE(std::string(hint).find("„Ausführen in“"), std::string::npos) << hint;
}

TEST(BuiltInCataloguesTest, LackingMessageOrLanguageGivesNothing) {
  EXPECT_TRUE(MainMod::HasBuiltInCatalogue("de"));
  EXPECT_TRUE(MainMod::HasBuiltInCatalogue("fr"));
  EXPECT_FALSE(MainMod::HasBuiltInCatalogue("es"));
  // Each miss has one cause: here the language has a catalogue but the message is unknown, and
  // next the message is known in German and French but "es" has no catalogue.
  EXPECT_EQ(BuiltInTranslationOf("de", "no such message"), nullptr);
  EXPECT_EQ(BuiltInTranslationOf("es", "out of memory"), nullptr);
  EXPECT_EQ(BuiltInTranslationOf("", ""), nullptr);  // the catalogue's header is no message
}

}  // namespace
}  // namespace hexcheck_test
