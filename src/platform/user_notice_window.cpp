// Message boxes and the system beep, for the Windows desktop program: started
// from Explorer it has no console, so standard error would reach nobody.
#include <windows.h>

#include <algorithm>
#include <climits>
#include <string>
#include <string_view>
#include <vector>

#include "line_excerpt.h"
#include "message_text.h"
#include "platform/file_io.h"
#include "platform/user_notice.h"

namespace MainMod {

const char kProgramName[] = "hexcheckw";
const char* const kWhereMessagesAppear = MessageId("in a message box");
const char* const kWhereTheManualIs = MessageId("hexcheck.html, in the ZIP's folder");
const char* const kSystemHelpOption = "/?";

namespace {

// The id of a standard message box's text.
constexpr int kBoxTextId = 0xFFFF;

// While a box of several lines opens: the font its text gets, and the hook that gives it.
HFONT boxFont = nullptr;
HHOOK boxHook = nullptr;

/// Where `child` stands in `box`'s client area; false where the system cannot say.
bool PlaceInBox(HWND child, HWND box, RECT& place) {
  if (!::GetWindowRect(child, &place))
    return false;
  ::MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&place), 2);
  return true;
}

/// The system's font for message boxes, in the fixed-width form of its size.
HFONT FixedWidthMessageFont() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (!::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
    return nullptr;
  LOGFONTW font = metrics.lfMessageFont;
  font.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
  // Consolas where Windows has it; else the font mapper's own fixed-width choice.
  lstrcpynW(font.lfFaceName, L"Consolas", LF_FACESIZE);
  return ::CreateFontIndirectW(&font);
}

/// The size `text` takes in `font`: its lines broken at words to fit `width`,
/// or where they end only, for a width of 0.
SIZE TextSize(HWND control, HFONT font, std::wstring_view text, LONG width) {
  RECT need{0, 0, width, 0};
  HDC dc = ::GetDC(control);
  HGDIOBJ old = ::SelectObject(dc, font);
  ::DrawTextW(dc, text.data(), static_cast<int>(text.size()), &need,
              DT_CALCRECT | DT_NOPREFIX | (width > 0 ? DT_WORDBREAK : 0));
  ::SelectObject(dc, old);
  ::ReleaseDC(control, dc);
  return {need.right - need.left, need.bottom - need.top};
}

/// Gives the box's text the fixed-width font and makes the box as much larger
/// as that needs, its buttons moved down and the box kept centred.
void UseFixedWidthText(HWND box, HFONT font) {
  HWND text = ::GetDlgItem(box, kBoxTextId);
  if (text == nullptr)
    return;
  std::wstring shown(static_cast<std::size_t>(::GetWindowTextLengthW(text)) + 1, L'\0');
  shown.resize(static_cast<std::size_t>(
      ::GetWindowTextW(text, shown.data(), static_cast<int>(shown.size()))));
  RECT place;
  PlaceInBox(text, box, place);
  // The lines after the first, the listing line and its mark, whole; the
  // first too, up to the width of the longest listing line a message shows.
  const std::size_t firstEnd = shown.find(L'\n');
  const std::wstring_view first = std::wstring_view(shown).substr(0, firstEnd);
  const std::wstring_view after = std::wstring_view(shown).substr(firstEnd + 1);
  const LONG widest = TextSize(text, font, std::wstring(kExcerptWidth, L'0'), 0).cx;
  const LONG width = std::max({place.right - place.left, TextSize(text, font, after, 0).cx,
                               std::min(TextSize(text, font, first, 0).cx, widest)});
  const SIZE need = TextSize(text, font, shown, width);
  const LONG wider = std::max(0L, need.cx - (place.right - place.left));
  const LONG taller = std::max(0L, need.cy - (place.bottom - place.top));
  ::SendMessageW(text, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  ::SetWindowPos(text, nullptr, 0, 0, place.right - place.left + wider,
                 place.bottom - place.top + taller, SWP_NOMOVE | SWP_NOZORDER);
  RECT frame;
  ::GetWindowRect(box, &frame);
  ::SetWindowPos(box, nullptr, frame.left - wider / 2, frame.top - taller / 2,
                 frame.right - frame.left + wider, frame.bottom - frame.top + taller, SWP_NOZORDER);
  // The buttons below the text, centred in the box as it is now.
  std::vector<HWND> buttons;
  RECT row{LONG_MAX, 0, LONG_MIN, 0};
  for (HWND child = ::GetWindow(box, GW_CHILD); child != nullptr;
       child = ::GetWindow(child, GW_HWNDNEXT)) {
    wchar_t kind[16] = {};
    ::GetClassNameW(child, kind, 16);
    RECT button;
    if (lstrcmpiW(kind, L"Button") != 0 || !PlaceInBox(child, box, button))
      continue;
    row.left = std::min(row.left, button.left);
    row.right = std::max(row.right, button.right);
    buttons.push_back(child);
  }
  RECT client;
  ::GetClientRect(box, &client);
  const LONG across = (client.right - (row.right - row.left)) / 2 - row.left;
  for (HWND child : buttons) {
    RECT button;
    PlaceInBox(child, box, button);
    ::SetWindowPos(child, nullptr, button.left + across, button.top + taller, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER);
  }
}

/// Catches the box once it has laid itself out, before it is shown.
LRESULT CALLBACK AfterBoxMessage(int code, WPARAM sentHere, LPARAM details) {
  const auto* sent = reinterpret_cast<const CWPRETSTRUCT*>(details);
  if (code == HC_ACTION && sent->message == WM_INITDIALOG && boxHook != nullptr) {
    ::UnhookWindowsHookEx(boxHook);
    boxHook = nullptr;
    UseFixedWidthText(sent->hwnd, boxFont);
  }
  return ::CallNextHookEx(nullptr, code, sentHere, details);
}

/// Shows a box titled "hexcheck" until the person presses OK; false if none
/// could be shown. With `fixedWidth`, for a failing listing line with the
/// mark under its value, the text is in a fixed-width font, so that the mark
/// stands under the value; where that cannot be had, it is shown as it is.
bool ShowBox(std::string_view text, UINT icon, bool fixedWidth = false) {
  // A box ends where its text does: a final line end would show as an empty line.
  while (!text.empty() && text.back() == '\n')
    text.remove_suffix(1);
  if (fixedWidth) {
    boxFont = FixedWidthMessageFont();
    if (boxFont != nullptr)
      boxHook =
          ::SetWindowsHookExW(WH_CALLWNDPROCRET, AfterBoxMessage, nullptr, ::GetCurrentThreadId());
  }
  // Widened, so that a reason from the system in the user's language shows as it should.
  const bool shown =
      ::MessageBoxW(nullptr, WidenedFromAnsi(text).c_str(), L"hexcheck", icon | MB_OK) != 0;
  if (boxHook != nullptr)
    ::UnhookWindowsHookEx(boxHook);
  boxHook = nullptr;
  if (boxFont != nullptr)
    ::DeleteObject(boxFont);
  boxFont = nullptr;
  return shown;
}

}  // namespace

int ShowInformation(std::string_view text) {
  return ShowBox(text, MB_ICONINFORMATION) ? 0 : 1;
}

void ShowFailure(std::string_view message) {
  // Without a box there is nowhere left to tell it; the exit status still does.
  // More than one line: the failing line and the mark under its value.
  ShowBox(message, MB_ICONERROR, message.find('\n') != message.npos);
}

void ShowWarning(std::string_view message) {
  // The report is complete whether or not the box could be shown.
  ShowBox(message, MB_ICONINFORMATION);
}

void ShowUsageError(std::string_view problem, std::string_view usage) {
  // Mostly a listing or its folder dropped on the program: say how to check it instead.
  std::string howToStart = Translated(
      "hexcheckw.exe takes no file or folder. To check a listing, copy hexcheckw.exe into the "
      "folder that holds its ASM.txt and start it there, or make a shortcut to hexcheckw.exe "
      "whose \"Start in\" is that folder and start the shortcut.");
  ShowBox(std::string(problem) + "\n\n" + howToStart + "\n\n" + std::string(usage), MB_ICONERROR);
}

void SoundBell() {
  // The report is complete by now; a system without sound is no reason to call the run failed.
  ::MessageBeep(MB_OK);
}

}  // namespace MainMod
