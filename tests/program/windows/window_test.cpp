// Runs hexcheckw.exe, the Windows desktop program, as a person would start it
// and reads its message box back: under wine in a virtual X display, started
// by run_in_virtual_display.sh beside it. Every wait has a time limit, so a box
// that never shows fails the test instead of hanging it.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "hexcheck_runner.h"
#include "program_start.h"

namespace {

namespace fs = std::filesystem;
using hexcheck_test::AwaitExit;
using hexcheck_test::OpenInheritable;
using hexcheck_test::QuotedArgument;
using hexcheck_test::ReadFile;
using hexcheck_test::StandardHandles;
using hexcheck_test::StartProgram;
using hexcheck_test::WriteFile;

/// What the programs say in the interface language the tests run in: English,
/// or the language HEXCHECK_TEST_LANGUAGE names ("de", "fr"), whose runs make
/// the system speak it (tests/CMakeLists.txt).
struct InterfaceTexts {
  LANGID language;
  const wchar_t* usage;                // the usage's first line
  const wchar_t* whereMessagesAppear;  // as the usage says it
  const wchar_t* unexpectedBefore;     // the usage error, before the argument
  const wchar_t* unexpectedAfter;      // and after it, where the box shows the usage
  const wchar_t* seeHelp;              // what the console's usage error adds
  const wchar_t* howToStart;           // what the box says instead of taking a file
  const wchar_t* lookedIn;             // before the folder of a missing listing
  const wchar_t* byteTooLarge;         // the message of a failing line
  const wchar_t* sameFile;             // after "result.txt: " where it is the listing
  const wchar_t* lineFeed;             // the message of a failing line joined by a lone LF
  const wchar_t* lineFeedWarning;      // the warning of a run that read lines joined so
  const wchar_t* manual;               // the usage's last paragraph, where the manual is
};

const InterfaceTexts kInterfaceTexts[] = {
    {LANG_ENGLISH, L"usage: hexcheckw [-h | --help | --version]\n", L"one message in a message box",
     L"unexpected argument '", L"'", L" (see 'hexcheck --help')",
     L"hexcheckw.exe takes no file or folder. To check a listing, copy hexcheckw.exe into the "
     L"folder that holds its ASM.txt and start it there, or make a shortcut to hexcheckw.exe "
     L"whose \"Start in\" is that folder and start the shortcut.",
     L"looked in ", L"ASM.txt:3: byte value 1A9 does not fit in a byte",
     L"is the same file as ASM.txt",
     L"ASM.txt:2: byte value 10308 does not fit in a byte (the line holds a line feed; in a "
     L"file whose first line ends with CR, only CR and CR LF end a line)",
     L"ASM.txt:2: warning: the line holds a line feed, so it was read with the lines after it as "
     L"one: in a file whose first line ends with CR, only CR and CR LF end a line; save the file "
     L"with one kind of line end and check it again",
     L"Every rule and message is in the manual: hexcheck.html, in the ZIP's folder."},
    {LANG_GERMAN, L"Aufruf: hexcheckw [-h | --help | --version]\n",
     L"eine Meldung in einem Meldungsfenster", L"unerwartetes Argument \u201E", L"\u201C",
     L" (siehe \u201Ehexcheck --help\u201C)",
     L"hexcheckw.exe nimmt keine Datei und keinen Ordner an. Um ein Listing zu pr\u00FCfen, "
     L"kopieren Sie hexcheckw.exe in den Ordner mit dessen ASM.txt und starten es dort, oder "
     L"legen Sie eine Verkn\u00FCpfung zu hexcheckw.exe an, deren Feld \u201EAusf\u00FChren "
     L"in\u201C dieser Ordner ist, und starten Sie die Verkn\u00FCpfung.",
     L"gesucht in ", L"ASM.txt:3: Wert 1A9 passt nicht in ein Byte",
     L"ist dieselbe Datei wie ASM.txt",
     L"ASM.txt:2: Wert 10308 passt nicht in ein Byte (die Zeile enth\u00E4lt einen "
     L"Zeilenvorschub LF; in einer Datei, deren erste Zeile mit CR endet, beenden nur CR und CR "
     L"LF eine Zeile)",
     L"ASM.txt:2: Warnung: die Zeile enth\u00E4lt einen Zeilenvorschub LF und wurde daher mit den "
     L"folgenden Zeilen als eine gelesen: in einer Datei, deren erste Zeile mit CR endet, beenden "
     L"nur CR und CR LF eine Zeile; speichern Sie die Datei mit nur einer Art von Zeilenende und "
     L"pr\u00FCfen Sie sie erneut",
     L"Alle Regeln und Meldungen stehen im Handbuch: hexcheck.html im Ordner der ZIP-Datei."},
    {LANG_FRENCH, L"usage : hexcheckw [-h | --help | --version]\n",
     L"un message dans une bo\u00EEte de message", L"argument inattendu \u00AB ", L" \u00BB",
     L" (voir \u00AB hexcheck --help \u00BB)",
     L"hexcheckw.exe ne prend ni fichier ni dossier. Pour v\u00E9rifier un listing, copiez "
     L"hexcheckw.exe dans le dossier de son ASM.txt et lancez-le l\u00E0, ou cr\u00E9ez un "
     L"raccourci vers hexcheckw.exe dont le champ \u00AB D\u00E9marrer dans \u00BB est ce "
     L"dossier, puis lancez le raccourci.",
     L"cherch\u00E9 dans ", L"ASM.txt:3: la valeur 1A9 ne tient pas dans un octet",
     L"est le m\u00EAme fichier que ASM.txt",
     L"ASM.txt:2: la valeur 10308 ne tient pas dans un octet (la ligne contient un saut de "
     L"ligne LF ; dans un fichier dont la premi\u00E8re ligne finit par CR, seuls CR et CR LF "
     L"terminent une ligne)",
     L"ASM.txt:2: avertissement : la ligne contient un saut de ligne LF, elle a donc \u00E9t\u00E9 "
     L"lue avec les lignes qui la suivent comme une seule : dans un fichier dont la premi\u00E8re "
     L"ligne finit par CR, seuls CR et CR LF terminent une ligne ; enregistrez le fichier avec une "
     L"seule sorte de fin de ligne et v\u00E9rifiez-le \u00E0 nouveau",
     L"Toutes les r\u00E8gles et tous les messages sont dans le manuel : hexcheck.html, dans le "
     L"dossier du ZIP."},
};

/// The texts of the language the test runs in; fails the test where the system speaks another.
const InterfaceTexts& Texts() {
  const char* wanted = std::getenv("HEXCHECK_TEST_LANGUAGE");
  LANGID language = !wanted                       ? LANG_ENGLISH
                    : std::string(wanted) == "de" ? LANG_GERMAN
                    : std::string(wanted) == "fr" ? LANG_FRENCH
                                                  : LANG_NEUTRAL;
  const InterfaceTexts* texts = &kInterfaceTexts[0];
  for (const InterfaceTexts& t : kInterfaceTexts) {
    if (t.language == language)
      texts = &t;
  }
  EXPECT_EQ(texts->language, language) << "no texts for HEXCHECK_TEST_LANGUAGE=" << wanted;
  EXPECT_EQ(PRIMARYLANGID(::GetUserDefaultUILanguage()), language)
      << "the system's interface language is not the one the test is for";
  return *texts;
}

// Wine needs a few seconds to start a program when the machine is busy.
constexpr DWORD kBoxTimeoutMs = 30000;
constexpr DWORD kExitTimeoutMs = 30000;
constexpr DWORD kPollMs = 50;
constexpr DWORD kMessageTimeoutMs = 5000;

struct Box {
  std::wstring title, text;
  std::vector<std::wstring> buttons;  // the texts of its visible buttons
  bool errorIcon = false, informationIcon = false;
};

/// What the run of hexcheckw.exe showed: the box (if any) and the exit status.
struct WindowRun {
  bool started = false;
  bool showedBox = false;
  Box box;
  int status = -1;  // -1: did not exit in time, or died of an exception
};

struct Search {
  DWORD pid;
  HWND found = nullptr;
};

/// A visible top-level window of process `pid`, or nullptr.
HWND VisibleWindowOf(DWORD pid) {
  Search search{pid};
  ::EnumWindows(
      [](HWND window, LPARAM context) -> BOOL {
        auto* s = reinterpret_cast<Search*>(context);
        DWORD owner = 0;
        ::GetWindowThreadProcessId(window, &owner);
        if (owner != s->pid || !::IsWindowVisible(window))
          return TRUE;
        s->found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::wstring WindowTitle(HWND window) {
  wchar_t title[256] = {};
  ::GetWindowTextW(window, title, static_cast<int>(std::size(title)));
  return title;
}

/// Whether the box answers messages: only then can GetDlgItemText not hang.
bool Answers(HWND window) {
  DWORD_PTR ignored = 0;
  return ::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kMessageTimeoutMs,
                               &ignored) != 0;
}

/// The screen rectangle of the box's icon, its static icon control.
bool IconRect(HWND box, RECT& rect) {
  HWND icon = nullptr;
  ::EnumChildWindows(
      box,
      [](HWND child, LPARAM context) -> BOOL {
        wchar_t kind[32] = {};
        ::GetClassNameW(child, kind, static_cast<int>(std::size(kind)));
        LONG style = ::GetWindowLongW(child, GWL_STYLE);
        if (lstrcmpiW(kind, L"Static") != 0 || (style & SS_TYPEMASK) != SS_ICON ||
            !::IsWindowVisible(child))
          return TRUE;
        *reinterpret_cast<HWND*>(context) = child;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&icon));
  return icon != nullptr && ::GetWindowRect(icon, &rect);
}

enum class IconColour { kNone, kRed, kBlue };

/// The colour of most strongly coloured pixels of the icon as the screen shows
/// it: the error icon is red, the information icon blue. Icon handles are
/// the process's own, so the picture is all another program can compare.
IconColour ShownIconColour(HWND box) {
  RECT rect;
  if (!IconRect(box, rect))
    return IconColour::kNone;
  int width = rect.right - rect.left, height = rect.bottom - rect.top;
  if (width <= 0 || height <= 0)
    return IconColour::kNone;
  HDC screen = ::GetDC(nullptr);
  HDC memory = ::CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader = {sizeof info.bmiHeader, width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP picture = ::CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = ::SelectObject(memory, picture);
  ::BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
  ::GdiFlush();
  int red = 0, blue = 0;
  const auto* pixel = static_cast<const std::uint8_t*>(bits);  // blue, green, red, unused
  for (int i = 0; i < width * height; ++i, pixel += 4) {
    if (pixel[2] > 150 && pixel[1] < 110 && pixel[0] < 110)
      ++red;
    if (pixel[0] > 150 && pixel[2] < 110)
      ++blue;
  }
  ::SelectObject(memory, old);
  ::DeleteObject(picture);
  ::DeleteDC(memory);
  ::ReleaseDC(nullptr, screen);
  int enough = width * height / 8;
  if (red > enough && red > 2 * blue)
    return IconColour::kRed;
  if (blue > enough && blue > 2 * red)
    return IconColour::kBlue;
  return IconColour::kNone;
}

/// The icon's colour once the box has painted it, within a time limit.
IconColour IconColourOnceShown(HWND box) {
  for (int tries = 0; tries < 60; ++tries) {
    IconColour colour = ShownIconColour(box);
    if (colour != IconColour::kNone)
      return colour;
    ::Sleep(kPollMs);
  }
  return IconColour::kNone;
}

/// The buttons a person sees in the box; found by kind, since the control id
/// of a lone OK button is not the same on every system.
std::vector<HWND> VisibleButtons(HWND box) {
  std::vector<HWND> buttons;
  ::EnumChildWindows(
      box,
      [](HWND child, LPARAM context) -> BOOL {
        wchar_t kind[32] = {};
        ::GetClassNameW(child, kind, static_cast<int>(std::size(kind)));
        if (lstrcmpiW(kind, L"Button") == 0 && ::IsWindowVisible(child))
          reinterpret_cast<std::vector<HWND>*>(context)->push_back(child);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&buttons));
  return buttons;
}

Box ReadBox(HWND box) {
  Box read;
  read.title = WindowTitle(box);
  // 0xFFFF is the id of a standard message box's text.
  wchar_t text[4096] = {};
  ::GetDlgItemTextW(box, 0xFFFF, text, static_cast<int>(std::size(text)));
  read.text = text;
  for (HWND button : VisibleButtons(box))
    read.buttons.push_back(WindowTitle(button));
  IconColour colour = IconColourOnceShown(box);
  read.errorIcon = colour == IconColour::kRed;
  read.informationIcon = colour == IconColour::kBlue;
  return read;
}

/// Presses the box's button, the one a box with an OK button alone has.
void PressOk(HWND box) {
  std::vector<HWND> buttons = VisibleButtons(box);
  if (buttons.size() != 1)
    return;
  DWORD_PTR ignored = 0;
  ::SendMessageTimeoutW(buttons[0], BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, kMessageTimeoutMs, &ignored);
}

/// Starts hexcheckw.exe with `args` in `dir`, with nothing but what Explorer
/// gives it (no console, no standard handles); reads the first window it shows
/// and presses OK there; returns once it has exited, or its time is up.
WindowRun RunWindowProgram(const std::wstring& args, const fs::path& dir) {
  WindowRun run;
  PROCESS_INFORMATION process;
  if (!StartProgram(fs::absolute(HEXCHECKW_PATH), args, dir, nullptr, process))
    return run;
  run.started = true;
  DWORD deadline = ::GetTickCount() + kBoxTimeoutMs;
  for (;;) {
    if (HWND window = VisibleWindowOf(process.dwProcessId)) {
      run.showedBox = true;
      if (Answers(window)) {
        run.box = ReadBox(window);
        PressOk(window);
      }
      break;
    }
    if (::WaitForSingleObject(process.hProcess, kPollMs) == WAIT_OBJECT_0)
      break;
    if (static_cast<LONG>(::GetTickCount() - deadline) > 0)
      break;
  }
  run.status = AwaitExit(process, kExitTimeoutMs);
  return run;
}

/// `text` from the ANSI code page, as the console build writes its messages.
std::wstring Widened(const std::string& text) {
  int length = static_cast<int>(text.size());
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  wide.resize(static_cast<std::size_t>(
      ::MultiByteToWideChar(CP_ACP, 0, text.data(), length, wide.data(), length)));
  return wide;
}

/// What the programs say after "hexcheck: " where `dir` holds no ASM.txt.
std::wstring MissingListingMessage(const fs::path& dir) {
  return L"ASM.txt: " + Widened(hexcheck_test::MissingFileReason()) + L" (" + Texts().lookedIn +
         fs::canonical(dir).wstring() + L")";
}

/// `text` as UTF-8, for the test's own messages.
std::string Printable(const std::wstring& text) {
  int length = static_cast<int>(text.size());
  std::string narrow(static_cast<std::size_t>(4 * length), '\0');
  narrow.resize(static_cast<std::size_t>(::WideCharToMultiByte(
      CP_UTF8, 0, text.data(), length, narrow.data(), 4 * length, nullptr, nullptr)));
  return narrow;
}

/// What a console shows in the cells from `from` up to `to`, its rows joined
/// by line ends and each without the spaces that fill it to the right.
std::wstring ConsoleText(HANDLE console, COORD from, COORD to, SHORT width) {
  std::wstring text;
  for (SHORT row = from.Y; row <= to.Y; ++row) {
    SHORT first = row == from.Y ? from.X : 0;
    SHORT end = row == to.Y ? to.X : width;
    std::wstring cells(static_cast<std::size_t>(std::max<SHORT>(end - first, 0)), L' ');
    DWORD read = 0;
    if (!cells.empty())
      ::ReadConsoleOutputCharacterW(console, cells.data(), static_cast<DWORD>(cells.size()),
                                    {first, row}, &read);
    cells.resize(read);
    cells.erase(cells.find_last_not_of(L' ') + 1);
    text += cells;
    if (row != to.Y)
      text += L"\n";
  }
  return text;
}

/// What the console build shows on a console of its own: started in `dir`
/// with `args` (quoted by the caller), standard error (and with
/// `outputToo` standard output) a console whose code page is the system's OEM
/// one, as in a command prompt, and its other standard handles the null device.
struct ConsoleRun {
  std::wstring shown;  // what the console shows, rows joined by line ends
  int status = -1;
  SHORT width = 0;  // of the console, in cells
};

/// `text` as a console `width` cells wide shows it from a row's start, as
/// ConsoleText reads it back: each line broken into rows of that width.
std::wstring AsConsoleRows(std::wstring_view text, SHORT width) {
  std::wstring rows;
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = std::min(text.find(L'\n', start), text.size());
    std::wstring_view line = text.substr(start, end - start);
    do {
      std::wstring row(line.substr(0, static_cast<std::size_t>(width)));
      row.erase(row.find_last_not_of(L' ') + 1);
      rows += row;
      line.remove_prefix(std::min(line.size(), static_cast<std::size_t>(width)));
      if (!line.empty())
        rows += L"\n";
    } while (!line.empty());
    if (end == text.size())
      break;
    rows += L"\n";
    start = end + 1;
  }
  return rows;
}

ConsoleRun RunOnAConsole(const std::wstring& args, const fs::path& dir, bool outputToo = false) {
  ConsoleRun run;
  // One console for the test's runs, made once: under wine a process that
  // leaves a console that another one used is ended.
  static const bool made = [] {
    HANDLE standard[] = {::GetStdHandle(STD_INPUT_HANDLE), ::GetStdHandle(STD_OUTPUT_HANDLE),
                         ::GetStdHandle(STD_ERROR_HANDLE)};
    ::FreeConsole();
    bool allocated = ::AllocConsole() != 0;
    // The test's own output stays where it went.
    ::SetStdHandle(STD_INPUT_HANDLE, standard[0]);
    ::SetStdHandle(STD_OUTPUT_HANDLE, standard[1]);
    ::SetStdHandle(STD_ERROR_HANDLE, standard[2]);
    return allocated;
  }();
  if (!made) {
    run.shown = L"(no console)";
    return run;
  }
  ::SetConsoleOutputCP(::GetOEMCP());
  HANDLE console = OpenInheritable(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
  HANDLE null = OpenInheritable(L"NUL", GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
  CONSOLE_SCREEN_BUFFER_INFO before{}, after{};
  if (console != INVALID_HANDLE_VALUE && null != INVALID_HANDLE_VALUE &&
      ::GetConsoleScreenBufferInfo(console, &before)) {
    const StandardHandles standard{null, outputToo ? console : null, console};
    PROCESS_INFORMATION process;
    if (StartProgram(fs::absolute(HEXCHECK_PATH), args, dir, &standard, process)) {
      run.status = AwaitExit(process, kExitTimeoutMs);
      ::GetConsoleScreenBufferInfo(console, &after);
      run.shown =
          ConsoleText(console, before.dwCursorPosition, after.dwCursorPosition, before.dwSize.X);
      run.width = before.dwSize.X;
    }
  }
  for (HANDLE handle : {console, null}) {
    if (handle != INVALID_HANDLE_VALUE)
      ::CloseHandle(handle);
  }
  return run;
}

// The console build runs in dir_ (the fixture's), the desktop program beside it.
class WindowProgramTest : public hexcheck_test::HexcheckFolderTest {
 protected:
  void SetUp() override {
    HexcheckFolderTest::SetUp();
    windowDir_ = root_ / "window";
    fs::create_directory(windowDir_);
  }

  /// Gives both folders the same listing.
  void WriteListings(std::string_view listing) {
    WriteFile(Listing(), listing);
    WriteFile(windowDir_ / "ASM.txt", listing);
  }

  /// Runs the desktop program with `args` and expects a box with the error
  /// icon or the information one, and `text`; keeps the exit status in status_.
  void ExpectBox(const std::wstring& args, bool errorIcon, const std::wstring& text) {
    WindowRun run = RunWindowProgram(args, windowDir_);
    ASSERT_TRUE(run.started);
    ASSERT_TRUE(run.showedBox) << "no window within " << kBoxTimeoutMs << " ms";
    EXPECT_EQ(run.box.title, L"hexcheck");
    EXPECT_EQ(run.box.text, text) << Printable(run.box.text);
    EXPECT_EQ(run.box.buttons, std::vector<std::wstring>{L"OK"});
    EXPECT_EQ(run.box.errorIcon, errorIcon);
    EXPECT_EQ(run.box.informationIcon, !errorIcon);
    status_ = run.status;
  }

  fs::path WindowReport() const { return windowDir_ / "result.txt"; }

  fs::path windowDir_;
  int status_ = -1;
};

TEST_F(WindowProgramTest, RunThatGoesThroughShowsNoWindowAndWritesTheConsoleReport) {
  std::string listing = ReadFile(HEXCHECK_EXAMPLE_LISTING);
  ASSERT_FALSE(listing.empty());
  WriteListings(listing);
  WindowRun run = RunWindowProgram(L"", windowDir_);
  ASSERT_TRUE(run.started);
  EXPECT_FALSE(run.showedBox) << "title: " << Printable(run.box.title);
  EXPECT_EQ(run.status, 0);

  hexcheck_test::RunResult console = Run();
  ASSERT_EQ(console.status, 0);
  ASSERT_EQ(console.out, "\a");
  EXPECT_EQ(ReadFile(WindowReport()), ReadFile(Report()));
  EXPECT_FALSE(ReadFile(WindowReport()).empty());
}

// Lines joined by a lone LF: the run goes through, and then an information
// box says what the console build prints after "hexcheck: ".
TEST_F(WindowProgramTest, RunThatReadsLinesJoinedByALineFeedShowsTheWarningInAnInformationBox) {
  WriteListings(
      "0300: 01 02 03 04 05 06 07 08\r\n: 11 22 33 44 55 66 77 08\n: 11 22 33 44 55 66 77 08\n");
  ExpectBox(L"", false, Texts().lineFeedWarning);
  EXPECT_EQ(status_, 0);
  hexcheck_test::RunResult console = Run();
  EXPECT_EQ(console.status, 0);
  EXPECT_EQ(console.out, "\a");
  EXPECT_EQ(Widened(console.err), L"hexcheck: " + std::wstring(Texts().lineFeedWarning) + L"\n");
  EXPECT_EQ(ReadFile(WindowReport()), ReadFile(Report()));
  EXPECT_EQ(ReadFile(Report()),
            "0300 : 01 02 03 04 05 06 07 08 ($08) \r\n"
            "0000 : 11 22 33 44 55 66 77 08 ($08)?\r\n#########################\r\n\r\n");
}

// A failure's box holds what the console build prints after "hexcheck: ".
TEST_F(WindowProgramTest, FailuresShowTheConsoleMessageInAnErrorBox) {
  enum class OldReport { kNone, kPlain, kHeldOpen, kLinkedToListing };
  const std::string badLine = "TITLE\r\n0300: 01\r\n0308: 01 1A9\r\n";
  // The failing line and the mark under its value, the same in every language.
  const std::wstring shownBadLine = L"\n0308: 01 1A9\n         ^~~";
  const std::string oldReport = "old report\r\n";
  struct Case {
    const char* what;
    std::string listing;  // empty: no ASM.txt
    OldReport report;
    std::wstring message;  // empty: the missing listing's, which names the folder
    std::string reportAfter;
  } cases[] = {
      {"a failing line", badLine, OldReport::kPlain, Texts().byteTooLarge + shownBadLine,
       "0300 : 01 00 00 00 00 00 00 00 ($01) \r\n"},
      {"a failing line with a line feed", "TITLE\r0300: 01\n0308: 01 1A9\r\n", OldReport::kNone,
       Texts().lineFeed + std::wstring(L"\n0300: 01\\x0A0308: 01 1A9\n      ^~~~~~~~~~"), ""},
      {"a failing line of a file whose lines end with LF", "TITLE\n0300: 01\n0308: 01 1A9\n",
       OldReport::kPlain, Texts().byteTooLarge + shownBadLine,
       "0300 : 01 00 00 00 00 00 00 00 ($01) \r\n"},
      {"a missing listing", "", OldReport::kPlain, L"", oldReport},
      {"a report another program holds open", badLine, OldReport::kHeldOpen,
       L"result.txt: " + Widened(hexcheck_test::SystemReason(ERROR_SHARING_VIOLATION)), oldReport},
      {"a report that is the listing", badLine, OldReport::kLinkedToListing,
       L"result.txt: " + std::wstring(Texts().sameFile), badLine},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<HANDLE> held;
    for (const fs::path& dir : {dir_, windowDir_}) {
      fs::remove(dir / "ASM.txt");
      fs::remove(dir / "result.txt");
      if (!c.listing.empty())
        WriteFile(dir / "ASM.txt", c.listing);
      if (c.report == OldReport::kPlain || c.report == OldReport::kHeldOpen)
        WriteFile(dir / "result.txt", oldReport);
      if (c.report == OldReport::kLinkedToListing)
        fs::create_hard_link(dir / "ASM.txt", dir / "result.txt");
      if (c.report == OldReport::kHeldOpen) {
        // Opened here, in another process than hexcheck's, and shared with nobody.
        held.push_back(::CreateFileW((dir / "result.txt").c_str(), GENERIC_READ, 0, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_NE(held.back(), INVALID_HANDLE_VALUE);
      }
    }
    const auto messageIn = [&](const fs::path& dir) {
      return c.message.empty() ? MissingListingMessage(dir) : c.message;
    };
    ExpectBox(L"", true, messageIn(windowDir_));
    EXPECT_EQ(status_, 1);
    hexcheck_test::RunResult console = Run();
    for (HANDLE handle : held)
      ::CloseHandle(handle);

    EXPECT_EQ(console.status, 1);
    EXPECT_EQ(Widened(console.err), L"hexcheck: " + messageIn(dir_) + L"\n");
    EXPECT_EQ(ReadFile(WindowReport()), c.reportAfter);
    EXPECT_EQ(ReadFile(Report()), c.reportAfter);
  }
}

TEST_F(WindowProgramTest, VersionAndHelpShowAnInformationBox) {
  ExpectBox(L"--version", false, Widened("hexcheck " HEXCHECK_VERSION));
  EXPECT_EQ(status_, 0);

  WindowRun help = RunWindowProgram(L"--help", windowDir_);
  ASSERT_TRUE(help.showedBox);
  EXPECT_EQ(help.box.text.rfind(Texts().usage, 0), 0u) << Printable(help.box.text);
  EXPECT_NE(help.box.text.find(Texts().whereMessagesAppear), std::wstring::npos);
  // Paragraphs that the box lays out itself: no line breaks inside a sentence.
  for (std::size_t start = 0, end = 0; end != help.box.text.npos; start = end + 1) {
    end = help.box.text.find(L'\n', start);
    std::wstring line = help.box.text.substr(start, end - start);
    EXPECT_TRUE(line.empty() || line.ends_with(L".") || line.ends_with(L"]")) << Printable(line);
  }
  EXPECT_TRUE(help.box.text.ends_with(std::wstring(L"\n\n") + Texts().manual))
      << Printable(help.box.text);
  EXPECT_TRUE(help.box.informationIcon);
  EXPECT_EQ(help.status, 0);
  // As Windows' own programs, /? asks for it too.
  for (const wchar_t* other : {L"-h", L"/?"}) {
    WindowRun otherHelp = RunWindowProgram(other, windowDir_);
    ASSERT_TRUE(otherHelp.showedBox) << Printable(other);
    EXPECT_EQ(otherHelp.box.text, help.box.text) << Printable(other);
    EXPECT_TRUE(otherHelp.box.informationIcon);
    EXPECT_EQ(otherHelp.status, 0);
  }
  EXPECT_FALSE(fs::exists(WindowReport()));
}

// The euro sign is 0x80 in the ANSI code page: the box shows it only if the
// argument's bytes are converted from that code page, not taken one by one. A
// listing dropped on the program is such an argument: the box says how to start it.
TEST_F(WindowProgramTest, UnknownArgumentShowsHowToStartAndTheUsageInAnErrorBox) {
  WriteListings("0300: 01\r\n");
  const std::wstring dropped = fs::absolute(windowDir_ / "ASM.txt").wstring();
  for (const std::wstring& argument :
       {std::wstring(L"-x"), std::wstring(L"-\u20AC"), QuotedArgument(dropped)}) {
    WindowRun run = RunWindowProgram(argument, windowDir_);
    ASSERT_TRUE(run.showedBox);
    EXPECT_EQ(run.box.title, L"hexcheck");
    const std::wstring shown = argument == QuotedArgument(dropped) ? dropped : argument;
    EXPECT_EQ(run.box.text.rfind(Texts().unexpectedBefore + shown + Texts().unexpectedAfter +
                                     L"\n\n" + Texts().howToStart + L"\n\n" + Texts().usage,
                                 0),
              0u)
        << Printable(run.box.text);
    EXPECT_TRUE(run.box.errorIcon);
    EXPECT_EQ(run.status, 2);
  }
  EXPECT_FALSE(fs::exists(WindowReport()));
}

// A command prompt shows bytes in the OEM code page, but the system's reasons
// and the arguments are in the ANSI one: a French "Accès refusé." would read
// "Accþs refusÚ.". Run with HEXCHECK_TEST_OEM_CODE_PAGE set, the test also
// checks that the system is the one it was meant to run on.
TEST_F(WindowProgramTest, ConsoleShowsMessagesInTheCharactersTheyWereWrittenIn) {
  if (const char* expected = std::getenv("HEXCHECK_TEST_OEM_CODE_PAGE")) {
    ASSERT_EQ(::GetOEMCP(), static_cast<UINT>(std::atoi(expected)));
  }
  ConsoleRun missing = RunOnAConsole(L"", dir_);
  EXPECT_EQ(missing.status, 1);
  // Longer than a console's row, with the folder's name.
  EXPECT_EQ(missing.shown,
            AsConsoleRows(L"hexcheck: " + MissingListingMessage(dir_) + L"\n", missing.width))
      << Printable(missing.shown);

  // The argument's é is E9 in the ANSI code pages of western Europe, a Θ or a
  // Ú in their OEM ones.
  ConsoleRun unexpected = RunOnAConsole(L"-\u00E9", dir_);
  EXPECT_EQ(unexpected.status, 2);
  EXPECT_EQ(unexpected.shown, L"hexcheck: " + std::wstring(Texts().unexpectedBefore) + L"-\u00E9" +
                                  Texts().unexpectedAfter + Texts().seeHelp + L"\n")
      << Printable(unexpected.shown);

  // The usage on standard output, in the language's letters too.
  ConsoleRun help = RunOnAConsole(L"--help", dir_, true);
  EXPECT_EQ(help.status, 0);
  hexcheck_test::RunResult written = Run({"--help"});
  EXPECT_EQ(help.shown, AsConsoleRows(Widened(written.out), help.width)) << Printable(help.shown);
  if (Texts().language != LANG_ENGLISH) {  // whose usage has letters beyond ASCII
    EXPECT_NE(help.shown.find_first_of(L"\u00E4\u00F6\u00FC\u00E9\u00E8"), std::wstring::npos);
  }
}

}  // namespace
