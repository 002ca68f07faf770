// The messages in the person's language, as GNU programs choose it: the
// program as installed, with its catalogues beside it, in German and French
// locales made in the build folder. The report never changes with it.
#include <locale.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "hexcheck_runner.h"
#include "memory_run.h"

#ifdef HEXCHECK_TEST_LSAN_SUPPRESSIONS
// The test's own newlocale too (see lsan_suppressions.txt, which the program's runs get).
extern "C" const char* __lsan_default_suppressions() {
  // LeakSanitizer asks this hook for its patterns and ignores a leak when a function in its
  // allocation stack matches argz_add_sep. Leaks from elsewhere are still reported.
  return "leak:argz_add_sep\n";
}
#endif

namespace {

namespace fs = std::filesystem;
using hexcheck_test::ReadFile;
using hexcheck_test::WriteFile;
using Result = hexcheck_test::RunResult;

using Environment = std::vector<std::pair<const char*, const char*>>;

/// Sets `variables` for the runs that follow, and none of the others that choose a language.
void SetLanguageEnvironment(const Environment& variables) {
  // All five are cleared first because they outrank one another: an LC_ALL=C inherited from the
  // shell or left by an earlier call would beat a LANG=de_DE.UTF-8 set below, and the run would
  // come out in English.
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LC_CTYPE", "LANG"})
    ::unsetenv(name);
  for (const auto& [name, value] : variables)
    ::setenv(name, value, 1);
  ::setenv("LOCPATH", HEXCHECK_TEST_LOCPATH, 1);
#ifdef HEXCHECK_TEST_LSAN_SUPPRESSIONS
  ::setenv("LSAN_OPTIONS", "print_suppressions=0:suppressions=" HEXCHECK_TEST_LSAN_SUPPRESSIONS, 1);
#endif
}

/// The C library's reason for `error` in `locale`, as a program run there gets it.
std::string ReasonIn(const char* locale, int error) {
  ::setenv("LOCPATH", HEXCHECK_TEST_LOCPATH, 1);
  // A separate locale object leaves the test's own locale as it is. LC_MESSAGES picks the language
  // of the text and LC_CTYPE the character set it is delivered in, so both are needed to match
  // what a program run there prints.
  locale_t messages = ::newlocale(LC_CTYPE_MASK | LC_MESSAGES_MASK, locale, locale_t(0));
  // Handing a null locale to strerror_l would be undefined. The text returned instead matches no
  // real message, so the comparison fails and its output names the missing locale.
  if (messages == locale_t(0))
    return "(no locale " + std::string(locale) + ")";
  // The text is copied into a string here, while the locale still exists, since the pointer from
  // strerror_l need not outlast it.
  std::string reason = ::strerror_l(error, messages);
  ::freelocale(messages);
  return reason;
}

// Replaces each occurrence in place, from left to right. The placeholder must not be empty: an
// empty one is found at `from` itself, and the loop would never move on.
void ReplaceAll(std::string& text, std::string_view placeholder, std::string_view value) {
  std::string replaced;
  std::size_t from = 0;
  // The search runs over the original text while the result grows in `replaced`, so a value that
  // contains the placeholder is not expanded again. With "a{x}b", "{x}" and "1", the loop finds
  // position 1, appends "a" and then "1", and goes on from position 4.
  for (std::size_t at; (at = text.find(placeholder, from)) != text.npos;
       from = at + placeholder.size())
    replaced.append(text, from, at - from).append(value);
  // Adds what follows the last match ("b" in that example). Without a match `from` is still 0, and
  // the whole text comes back unchanged.
  text = replaced.append(text, from);
}

class MessageLanguageTest : public hexcheck_test::HexcheckFolderTest {
 protected:
  void SetUp() override {
    HexcheckFolderTest::SetUp();
    program_ = HEXCHECK_INSTALLED_PATH;
  }
  // The environment belongs to the whole test process, so a language left set here would reach the
  // tests that run after this one.
  void TearDown() override {
    SetLanguageEnvironment({{"LC_ALL", "C"}});
    HexcheckFolderTest::TearDown();
  }

  /// The standard error of a run in `variables`, with "{folder}" in the
  /// expected texts standing for the folder it ran in.
  std::string ErrorIn(const Environment& variables, std::vector<std::string> args = {},
                      const std::string& stdoutPath = "") {
    // The variables are set in the test process itself and reach hexcheck by inheritance, so this
    // has to come before Run. They stay set until the next call.
    SetLanguageEnvironment(variables);
    return Run(std::move(args), stdoutPath).err;
  }
  // Takes its text by value and edits the copy, so the shared message table stays as it is.
  // Placeholders other than {folder} are left in for the caller.
  std::string Expected(std::string text) {
    // The folder is resolved to its path without symbolic links, which is the form the expected
    // messages use; the folder must exist, or canonical throws.
    ReplaceAll(text, "{folder}", fs::canonical(dir_).string());
    return text;
  }
};

const Environment kEnglish = {{"LANG", "C.UTF-8"}};
const Environment kGerman = {{"LANG", "de_DE.UTF-8"}};
const Environment kFrench = {{"LANG", "fr_FR.UTF-8"}};

// One message with the input that provokes it. The numbers in the texts follow from the listing:
// in LineTooLong, the 8 characters of "0300: 00" and 32767 times 'x' make the 32775 reported, with
// the line end not counted.
struct MessageCase {
  // Also becomes the test's name, so it must be unique in the table and hold only letters, digits
  // and underscores, as GoogleTest requires.
  const char* name;
  std::string listing;  // ASM.txt, none where empty
  std::vector<std::string> args;
  std::string english, german, french;  // what follows "hexcheck: "
  // Starts with a line feed and ends without one, as the test adds the last. The marker is placed
  // by column: in ByteTooLarge, six spaces skip "0300: " and "^~~" covers the three characters of
  // 1A9.
  std::string shown = "";  // the lines that show the listing line after it, in every language
};

// Every message of a run, in each language; the system's own reasons in the
// same language are checked where they come (see SystemReasonsFollowTheLanguage).
const MessageCase kMessages[] = {
    {"ByteTooLarge",
     "0300: 1A9\r\n",
     {},
     "ASM.txt:1: byte value 1A9 does not fit in a byte",
     "ASM.txt:1: Wert 1A9 passt nicht in ein Byte",
     "ASM.txt:1: la valeur 1A9 ne tient pas dans un octet",
     "\n0300: 1A9\n      ^~~"},
    {"NinthByte",
     "0300: 01 02 03 04 05 06 07 08 09\r\n",
     {},
     "ASM.txt:1: byte value 809 does not fit in a byte (after the seventh space the rest of the "
     "line is read as the eighth byte: a line holds at most eight bytes; this one holds 9)",
     "ASM.txt:1: Wert 809 passt nicht in ein Byte (nach dem siebten Leerzeichen wird der Rest der "
     "Zeile als achtes Byte gelesen: eine Zeile enthält höchstens acht Bytes; diese enthält 9)",
     "ASM.txt:1: la valeur 809 ne tient pas dans un octet (après le septième espace, le reste de "
     "la ligne est lu comme huitième octet : une ligne contient au plus huit octets ; celle-ci en "
     "contient 9)",
     "\n0300: 01 02 03 04 05 06 07 08 09\n                           ^~~~~"},
    {"LineFeedInACrFile",
     "0300: 00\r0308: 1A9\n0310: 00\r\n",
     {},
     "ASM.txt:2: byte value 1A90310 does not fit in a byte (the line holds a line feed; in a file "
     "whose first line ends with CR, only CR and CR LF end a line)",
     "ASM.txt:2: Wert 1A90310 passt nicht in ein Byte (die Zeile enthält einen Zeilenvorschub LF; "
     "in einer Datei, deren erste Zeile mit CR endet, beenden nur CR und CR LF eine Zeile)",
     "ASM.txt:2: la valeur 1A90310 ne tient pas dans un octet (la ligne contient un saut de ligne "
     "LF ; dans un fichier dont la première ligne finit par CR, seuls CR et CR LF terminent une "
     "ligne)",
     "\n0308: 1A9\\x0A0310: 00\n      ^~~~~~~~~~~"},
    {"LineFeedWarning",
     "0300: 01 02 03 04 05 06 07 08\r\n: 11 22 33 44 55 66 77 08\n: 11 22 33 44 55 66 77 08\n",
     {},
     "ASM.txt:2: warning: the line holds a line feed, so it was read with the lines after it as "
     "one: in a file whose first line ends with CR, only CR and CR LF end a line; save the file "
     "with one kind of line end and check it again",
     "ASM.txt:2: Warnung: die Zeile enthält einen Zeilenvorschub LF und wurde daher mit den "
     "folgenden Zeilen als eine gelesen: in einer Datei, deren erste Zeile mit CR endet, beenden "
     "nur CR und CR LF eine Zeile; speichern Sie die Datei mit nur einer Art von Zeilenende und "
     "prüfen Sie sie erneut",
     "ASM.txt:2: avertissement : la ligne contient un saut de ligne LF, elle a donc été lue avec "
     "les lignes qui la suivent comme une seule : dans un fichier dont la première ligne finit "
     "par CR, seuls CR et CR LF terminent une ligne ; enregistrez le fichier avec une seule sorte "
     "de fin de ligne et vérifiez-le à nouveau"},
    {"AddressTooLarge",
     "100000000: 00\r\n",
     {},
     "ASM.txt:1: address 100000000 is out of range (at most 7FFFFFFF)",
     "ASM.txt:1: Adresse 100000000 ist zu groß (höchstens 7FFFFFFF)",
     "ASM.txt:1: adresse 100000000 trop grande (au plus 7FFFFFFF)",
     "\n100000000: 00\n^~~~~~~~~"},
    {"NoNextAddress",
     "7FFFFFF8: 00\r\n",
     {},
     "ASM.txt:1: address 7FFFFFF8 has no next address in range (at most 7FFFFFF7)",
     "ASM.txt:1: auf Adresse 7FFFFFF8 kann keine Adresse mehr folgen (höchstens 7FFFFFF7)",
     "ASM.txt:1: aucune adresse ne peut suivre l'adresse 7FFFFFF8 (au plus 7FFFFFF7)"},
    {"LineTooLong",
     "0300: 00" + std::string(32767, 'x') + "\r\n",
     {},
     "ASM.txt:1: line of 32775 characters is too long (at most 32766)",
     "ASM.txt:1: Zeile mit 32775 Zeichen ist zu lang (höchstens 32766)",
     "ASM.txt:1: ligne de 32775 caractères trop longue (au plus 32766)"},
    {"Utf16",
     std::string("\xFF\xFE"
                 "0\0"
                 "3\0",
                 6),
     {},
     "ASM.txt: saved as UTF-16 (Unicode); save it as ANSI or UTF-8",
     "ASM.txt: als UTF-16 (Unicode) gespeichert; bitte als ANSI oder UTF-8 speichern",
     "ASM.txt: enregistré en UTF-16 (Unicode) ; enregistrez-le en ANSI ou en UTF-8"},
    {"UnexpectedArgument",
     "",
     {"ASM.txt"},
     "unexpected argument 'ASM.txt' (see 'hexcheck --help')",
     "unerwartetes Argument „ASM.txt“ (siehe „hexcheck --help“)",
     "argument inattendu « ASM.txt » (voir « hexcheck --help »)"},
};

// GoogleTest finds this overload by the argument's type and uses it to print the parameter, so a
// failing case is shown by name and not as a dump of the struct.
void PrintTo(const MessageCase& c, std::ostream* out) {
  *out << c.name;
}

class EachMessageTest : public MessageLanguageTest,
                        public ::testing::WithParamInterface<MessageCase> {};

TEST_P(EachMessageTest, InEachLanguage) {
  const MessageCase& c = GetParam();
  // With an empty listing no file is written at all, which differs from an empty ASM.txt.
  // UnexpectedArgument relies on this: its message comes from the command line.
  if (!c.listing.empty())
    WriteFile(Listing(), c.listing);
  // The whole of standard error is compared, so an extra line or a missing marker fails as well as
  // a wrong word.
  EXPECT_EQ(ErrorIn(kEnglish, c.args), "hexcheck: " + Expected(c.english) + c.shown + "\n");
  EXPECT_EQ(ErrorIn(kGerman, c.args), "hexcheck: " + Expected(c.german) + c.shown + "\n");
  EXPECT_EQ(ErrorIn(kFrench, c.args), "hexcheck: " + Expected(c.french) + c.shown + "\n");
}

INSTANTIATE_TEST_SUITE_P(Messages, EachMessageTest, ::testing::ValuesIn(kMessages),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(MessageLanguageTest, SystemReasonsFollowTheLanguage) {
  // The lower-case name is deliberate: where file names are case-sensitive, ASM.txt is then
  // missing, and the message gives both the system's reason and the hint about asm.txt.
  WriteFile(dir_ / "asm.txt", "0300: 00\r\n");
  // Expected fills in {folder} only; {reason} stays until ReplaceAll puts the English text in
  // below.
  const std::string notFound = "hexcheck: ASM.txt: {reason} (" +
                               Expected(
                                   "looked in {folder}; there is asm.txt: the name must be "
                                   "ASM.txt") +
                               ")\n";
  // The reason is asked of the C library and not written out, so the test does not depend on the
  // wording of its German translation. Only hexcheck's own words are fixed here.
  std::string german = "hexcheck: ASM.txt: " + ReasonIn("de_DE.UTF-8", ENOENT) + " (" +
                       Expected(
                           "gesucht in {folder}; vorhanden ist asm.txt: der Name muss "
                           "ASM.txt lauten") +
                       ")\n";
  std::string french = "hexcheck: ASM.txt: " + ReasonIn("fr_FR.UTF-8", ENOENT) + " (" +
                       Expected(
                           "cherché dans {folder} ; il y a asm.txt : le nom doit être "
                           "ASM.txt") +
                       ")\n";
  std::string english = notFound;
  ReplaceAll(english, "{reason}", "No such file or directory");
  EXPECT_EQ(ErrorIn(kEnglish), english);
  EXPECT_EQ(ErrorIn(kGerman), german);
  EXPECT_EQ(ErrorIn(kFrench), french);

  // The bell that cannot be written: the stream named in the language too.
  WriteFile(Listing(), "0300: 00\r\n");
  // On Linux, a write to /dev/full fails with ENOSPC. The listing is valid now, so the bell on
  // standard output is what fails.
  EXPECT_EQ(ErrorIn(kGerman, {}, "/dev/full"),
            "hexcheck: Standardausgabe: " + ReasonIn("de_DE.UTF-8", ENOSPC) + "\n");
  EXPECT_EQ(ErrorIn(kFrench, {}, "/dev/full"),
            "hexcheck: sortie standard: " + ReasonIn("fr_FR.UTF-8", ENOSPC) + "\n");
}

// The usage in each language: its first line, and the place named for the
// messages, which the program puts in; every line fits the console.
TEST_F(MessageLanguageTest, UsageInEachLanguage) {
  struct {
    const Environment& environment;
    const char* usage;
    const char* whereMessagesAppear;
    const char* manual;  // the usage's last paragraph
  } const kLanguages[] = {
      {kEnglish, "usage: hexcheck [-h | --help | --version]\n\nReads the listing",
       "(one message on standard error)", "Every rule and message is in the manual: man hexcheck."},
      {kGerman, "Aufruf: hexcheck [-h | --help | --version]\n\nLiest das Listing",
       "(eine Meldung auf der Standardfehlerausgabe)",
       "Alle Regeln und Meldungen stehen im Handbuch: man hexcheck."},
      {kFrench, "usage : hexcheck [-h | --help | --version]\n\nLit le listing",
       "(un message sur la sortie d'erreur standard)",
       "Toutes les règles et tous les messages sont dans le manuel : man hexcheck."},
  };
  for (const auto& language : kLanguages) {
    SetLanguageEnvironment(language.environment);
    Result result = Run({"--help"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    // rfind with position 0 can match only at the very start, so this checks that the output
    // begins with the usage line.
    EXPECT_EQ(result.out.rfind(language.usage, 0), 0u) << result.out;
    // Phrases may be wrapped at different places in each language, so they are searched for in a
    // copy with the line feeds turned into spaces. The original is kept for the width check.
    std::string joined = result.out;
    ReplaceAll(joined, "\n", " ");
    EXPECT_NE(joined.find(language.whereMessagesAppear), joined.npos) << result.out;
    // The added space stands for the output's last line feed, which has become a space in
    // `joined`.
    const std::string manual = std::string(language.manual) + " ";
    // The min keeps the start from going below zero: if the output has 10 characters and `manual`
    // 50, substr starts at 0 and the comparison fails normally, where an unsigned wrap would make
    // substr throw.
    EXPECT_EQ(joined.substr(joined.size() - std::min(joined.size(), manual.size())), manual)
        << result.out;
    // Lengths are counted in bytes, so an accented letter in UTF-8 counts as two, and a line
    // within the limit is no wider than 79 columns.
    for (std::size_t start = 0, end; (end = result.out.find('\n', start)) != result.out.npos;
         start = end + 1)
      EXPECT_LE(end - start, 79u) << result.out.substr(start, end - start);
  }
}

// LANGUAGE, LC_ALL, LC_MESSAGES and LANG, as any GNU program reads them.
TEST_F(MessageLanguageTest, LanguageIsChosenAsGnuProgramsChooseIt) {
  // The rows set variables against each other to show which one wins. LANGUAGE is a list tried in
  // order: "es:fr" gives French as there is no Spanish catalogue, while "es" alone gives English
  // even though LANG is German.
  struct {
    Environment environment;
    const char* expected;
  } const kEnvironments[] = {
      {{}, "byte value"},
      {{{"LANG", "de_DE.UTF-8"}}, "Wert"},
      {{{"LC_ALL", "C.UTF-8"}, {"LANGUAGE", "de"}}, "Wert"},
      {{{"LC_ALL", "C.UTF-8"}, {"LANGUAGE", "fr"}}, "la valeur"},
      {{{"LANG", "fr_FR.UTF-8"}, {"LC_MESSAGES", "de_DE.UTF-8"}}, "Wert"},
      {{{"LANG", "de_DE.UTF-8"}, {"LC_ALL", "fr_FR.UTF-8"}}, "la valeur"},
      {{{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "fr:de"}}, "la valeur"},
      {{{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "es:fr"}}, "la valeur"},
      {{{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "es"}}, "byte value"},
      // In the C locale, LANGUAGE is not read; a locale not installed is the C locale.
      {{{"LC_ALL", "C"}, {"LANGUAGE", "de"}}, "byte value"},
      {{{"LANG", "de_DE.UTF-8"}, {"LC_ALL", "C"}}, "byte value"},
      {{{"LANG", "es_ES.UTF-8"}}, "byte value"},
  };
  WriteFile(Listing(), "0300: 1A9\r\n");
  for (const auto& [environment, expected] : kEnvironments) {
    std::string err = ErrorIn(environment);
    std::string shown;
    // Collects the variables for the failure message, since the rows have no names.
    for (const auto& [name, value] : environment)
      shown += std::string(name) + "=" + value + " ";
    EXPECT_EQ(err.rfind(std::string("hexcheck: ASM.txt:1: ") + expected, 0), 0u)
        << shown << "gave " << err;
  }
}

// A locale of another character set gets the message in its characters.
TEST_F(MessageLanguageTest, MessageComesInTheLocalesCharacters) {
#ifdef HEXCHECK_TEST_WITHOUT_GCONV
  GTEST_SKIP() << "the emulated system's C library has no character set conversions here";
#endif
  // Nine bytes are used because the French explanation for them contains "après le septième
  // espace", whose accents show the conversion.
  WriteFile(Listing(), "0300: 01 02 03 04 05 06 07 08 09\r\n");
  std::string err = ErrorIn({{"LANG", "fr_FR.ISO-8859-1"}});
  // In ISO-8859-1 è is the single byte E8, in UTF-8 the two bytes C3 A8, so a message left in
  // UTF-8 would not match.
  EXPECT_NE(err.find("apr\xE8s le septi\xE8me espace"), err.npos) << err;
}

TEST_F(MessageLanguageTest, ReportIsTheSameInEveryLanguage) {
  // The last environment gets its German through LANGUAGE with LC_ALL at C.UTF-8, a different
  // route from the LANG used by kGerman.
  for (const Environment& environment :
       {kEnglish, kGerman, kFrench, Environment{{"LC_ALL", "C.UTF-8"}, {"LANGUAGE", "de"}}}) {
    WriteFile(Listing(), hexcheck_test::kSampleListing);
    SetLanguageEnvironment(environment);
    Result result = Run();
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "\a");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(ReadFile(Report()), hexcheck_test::kSampleReport);
  }
}

// The program copied into a prefix of its own, with `po` (if any) as its German catalogue.
fs::path ProgramWithGermanCatalogue(const fs::path& prefix, const std::string& po) {
  fs::create_directories(prefix / "bin");
  // copy_file throws if the target exists, so each call needs a prefix not used before; the test
  // below uses "partial" and "none".
  fs::copy_file(HEXCHECK_INSTALLED_PATH, prefix / "bin" / "hexcheck");
  if (!po.empty()) {
    // This is gettext's folder layout. The folder "de" also serves de_DE.UTF-8, as gettext drops
    // the territory and character set when it looks for a catalogue.
    fs::path folder = prefix / "share" / "locale" / "de" / "LC_MESSAGES";
    fs::create_directories(folder);
    WriteFile(prefix / "de.po", po);
    std::string command = std::string(HEXCHECK_MSGFMT) + " -o '" +
                          (folder / "hexcheck.mo").string() + "' '" + (prefix / "de.po").string() +
                          "'";
    // EXPECT and not ASSERT, because GoogleTest's ASSERT macros return without a value and this
    // function must return a path.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
  }
  return prefix / "bin" / "hexcheck";
}

// A catalogue that lacks a message leaves that message English, and only that one.
TEST_F(MessageLanguageTest, MissingTranslationsFallBackToEnglishOneByOne) {
  WriteFile(dir_ / "asm.txt", "0300: 00\r\n");
  // This text comes from the C library's catalogue, so it stays German even where hexcheck's own
  // catalogue has no translation.
  const std::string reason = ReasonIn("de_DE.UTF-8", ENOENT);
  // The catalogue translates one message besides its header. The header names the character set,
  // which gettext needs to convert the German quotation marks for the locale.
  program_ = ProgramWithGermanCatalogue(root_ / "partial",
                                        "msgid \"\"\n"
                                        "msgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n"
                                        "\n"
                                        "msgid \"unexpected argument '%s'\"\n"
                                        "msgstr \"unerwartetes Argument „%s“\"\n");
  // The line is made of two messages looked up separately: the first is in the catalogue and comes
  // in German, the hint in brackets is not and stays English.
  EXPECT_EQ(ErrorIn(kGerman, {"-x"}),
            "hexcheck: unerwartetes Argument „-x“ (see 'hexcheck --help')\n");
  EXPECT_EQ(ErrorIn(kGerman),
            "hexcheck: ASM.txt: " + reason + " (" +
                Expected("looked in {folder}; there is asm.txt: the name must be ASM.txt") + ")\n");

  // An empty `po` makes no catalogue folder, so the same German locale now gives the whole line in
  // English.
  program_ = ProgramWithGermanCatalogue(root_ / "none", "");
  EXPECT_EQ(ErrorIn(kGerman, {"-x"}),
            "hexcheck: unexpected argument '-x' (see 'hexcheck --help')\n");
}

}  // namespace
