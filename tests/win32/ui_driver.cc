// Works didedudu.exe's user interface from outside, as a person would: the
// tray icon's menu, the Settings and About dialogs, error boxes, and the
// clipboard. Each command prints what it saw and exits 0 when every check
// held, 1 otherwise. Run under the same wine prefix as the program.
//
//   ui_driver wait-main                        the main window exists
//   ui_driver wait-listening PORT              something listens on PORT
//   ui_driver threads                          prints the program's threads
//   ui_driver settings OLD NEW WORD [no-listener]
//       Settings from the tray menu: the port field shows OLD; set the port
//       to NEW and the item command to WORD, press OK; no error box, no
//       thread more than before (the listener is served by the main
//       window's loop); NEW accepts, OLD refuses; the registry holds the
//       ten saved values with NEW and WORD (game compression unticked),
//       and the game server (TLS off); the game server and keep link
//       fields show what was set.
//       no-listener: the program had no listener before
//   ui_driver port-taken TAKEN NEW             the Settings dialog opened by
//       itself showing TAKEN; set NEW, OK; NEW accepts
//   ui_driver port-taken TAKEN cancel          the same dialog, left with
//       Cancel: "Failed to bind to service port" follows
//   ui_driver clipboard EXPECTED               the clipboard's text is
//       EXPECTED (in which \n stands for a line feed)
//   ui_driver exit PORT WORD                   Exit from the tray menu; the
//       program ends and the ten values are in the registry
//   ui_driver show-menu | show-settings | show-about
//       opens it and leaves it open (for screenshots)
//   ui_driver close-all                        closes open menus and dialogs
//   ui_driver error-box EXPECTED               an error box with EXPECTED
//       appears; it is dismissed
//   ui_driver error-box-has PART...            the same, for a box whose
//       text holds every PART
//   ui_driver error-box-yes PART... | error-box-no PART...
//       an error box that asks, holding every PART, answered Yes or No
//   ui_driver [--title TITLE] error-box...   the same, for a box titled
//       TITLE; a PART that begins with "!" must not be in the text
//   ui_driver opened-settings [cancel | HOST PORT]
//       the Settings dialog opened by itself; prints its rect; with HOST
//       and PORT, sets the game server to them and presses OK, else finds
//       its game server field empty (and with cancel, presses Cancel)
//   ui_driver next TITLE [show]                presses Next (id 1) of the
//       installer page titled TITLE once it can be pressed; prints the
//       page's rect and the button's text first (show: only that)
//   ui_driver layout                           the tray menu's keys; the
//       Settings dialog opened with its key is centred, each field comes
//       just after its label, whose Alt key moves to it, Tab goes top to
//       bottom, every label, box and button has an Alt key of its own, and
//       the game server field shows 40 characters; Cancel
//   ui_driver refuse FIELD VALUE PART          Settings from the tray menu;
//       FIELD (port, item, qeq, pops, loads or detail) set to VALUE, OK: an
//       error box holding PART appears over the dialog, which stays open
//       with VALUE; Cancel then closes it
//   ui_driver client PORT EXPECT [SEND REPLY]  a MUD client of this wine
//       prefix's user on 127.0.0.1:PORT: EXPECT arrives (\r\n as escapes);
//       then SEND is sent and REPLY arrives; then it closes
#include <winsock2.h>
#include <ws2tcpip.h>
// After winsock2.h, which must come before windows.h.
#include <windows.h>
// windows.h first: tlhelp32.h relies on its types.
#include <tlhelp32.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "resource.h"
#include "win32/registry_settings_store.h"
#include "win32/window_messages.h"

namespace {

using didedudu::kRegistryKeyPath;
using didedudu::WM_TRAY_NOTIFY;

constexpr char kMainClass[] = "DIDEDUDU";
constexpr char kDialogClass[] = "#32770";
constexpr char kMenuClass[] = "#32768";
constexpr DWORD kTimeoutMs = 15000;

int failures = 0;

void check(bool ok, const std::string& what) {
  std::printf("%s: %s\n", ok ? "ok" : "FAIL", what.c_str());
  std::fflush(stdout);
  if (!ok) ++failures;
}

// Polls `found` every 50 ms until it returns non-null or the time is up.
template <typename T>
T waitFor(const std::function<T()>& found, DWORD timeout = kTimeoutMs) {
  const DWORD start = GetTickCount();
  for (;;) {
    if (T value = found()) return value;
    if (GetTickCount() - start > timeout) return T{};
    Sleep(50);
  }
}

HWND mainWindow() {
  return FindWindowExA(nullptr, nullptr, kMainClass, nullptr);
}

HWND visibleWindow(const char* window_class, const char* title) {
  HWND w = FindWindowExA(nullptr, nullptr, window_class, title);
  return w != nullptr && IsWindowVisible(w) ? w : nullptr;
}

HWND waitDialog(const char* title, DWORD timeout = kTimeoutMs) {
  return waitFor<HWND>([title] { return visibleWindow(kDialogClass, title); },
                       timeout);
}

bool waitGone(HWND w, DWORD timeout = kTimeoutMs) {
  return waitFor<bool>([w] { return !IsWindow(w) || !IsWindowVisible(w); },
                       timeout);
}

std::string windowText(HWND w) {
  char text[1024] = "";
  SendMessageTimeoutA(w, WM_GETTEXT, sizeof(text),
                      reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000,
                      nullptr);
  return text;
}

void setWindowText(HWND w, const std::string& text) {
  SendMessageTimeoutA(w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()),
                      SMTO_ABORTIFHUNG, 5000, nullptr);
}

// BM_CLICK: the button is pressed and released, as by the mouse. Posted,
// because OK may keep the dialog's thread busy (the listener moves).
void pressButton(HWND dialog, int id) {
  PostMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
}

// A mouse click at screen pixel (x, y).
void clickAt(int x, int y) {
  const int width = GetSystemMetrics(SM_CXSCREEN);
  const int height = GetSystemMetrics(SM_CYSCREEN);
  INPUT input[3] = {};
  for (INPUT& i : input) {
    i.type = INPUT_MOUSE;
    i.mi.dx = MulDiv(x, 65535, width - 1);
    i.mi.dy = MulDiv(y, 65535, height - 1);
  }
  input[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  input[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_ABSOLUTE;
  input[2].mi.dwFlags = MOUSEEVENTF_LEFTUP | MOUSEEVENTF_ABSOLUTE;
  SendInput(1, &input[0], sizeof(INPUT));
  Sleep(100);
  SendInput(1, &input[1], sizeof(INPUT));
  Sleep(50);
  SendInput(1, &input[2], sizeof(INPUT));
}

// Right-clicks the tray icon (its callback message) and waits for the menu.
HWND openTrayMenu() {
  HWND main = mainWindow();
  if (main == nullptr) return nullptr;
  PostMessageA(main, WM_TRAY_NOTIFY, 0, WM_RBUTTONDOWN);
  return waitFor<HWND>([] { return visibleWindow(kMenuClass, nullptr); });
}

// The tray menu's items, top to bottom.
enum MenuItem { kAbout = 0, kSettings = 1, kExit = 2 };
constexpr int kMenuItems = 3;

// Opens the tray menu and clicks `item` in it.
bool chooseFromTrayMenu(MenuItem item) {
  HWND menu = openTrayMenu();
  if (menu == nullptr) {
    check(false, "the tray menu opens");
    return false;
  }
  RECT r;
  GetWindowRect(menu, &r);
  std::printf("menu at %ld,%ld-%ld,%ld\n", r.left, r.top, r.right, r.bottom);
  // Items of equal height inside a thin frame.
  const int frame = 3;
  const int item_height = (r.bottom - r.top - 2 * frame) / kMenuItems;
  Sleep(200);
  clickAt((r.left + r.right) / 2,
          r.top + frame + item_height * item + item_height / 2);
  return waitGone(menu, 5000);
}

// Connects to 127.0.0.1:port; true when the connection was accepted.
bool portAccepts(int port) {
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<u_short>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok =
      connect(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
  closesocket(s);
  return ok;
}

struct RegistryValue {
  DWORD type;
  std::string bytes;
};

std::map<std::string, RegistryValue> registryValues() {
  std::map<std::string, RegistryValue> values;
  HKEY key;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kRegistryKeyPath, 0, KEY_READ, &key) !=
      ERROR_SUCCESS)
    return values;
  for (DWORD i = 0;; ++i) {
    char name[256];
    DWORD name_size = sizeof(name);
    BYTE data[1024];
    DWORD data_size = sizeof(data);
    DWORD type = 0;
    if (RegEnumValueA(key, i, name, &name_size, nullptr, &type, data,
                      &data_size) != ERROR_SUCCESS)
      break;
    values[name] = {type,
                    std::string(reinterpret_cast<char*>(data), data_size)};
  }
  RegCloseKey(key);
  return values;
}

std::string describe(const RegistryValue& v) {
  if (v.type == REG_DWORD && v.bytes.size() == 4) {
    DWORD n;
    std::memcpy(&n, v.bytes.data(), 4);
    return "dword " + std::to_string(n);
  }
  if (v.type == REG_SZ) return "sz \"" + std::string(v.bytes.c_str()) + "\"";
  return "type " + std::to_string(v.type);
}

// The ten values that saving writes, as the test expects them.
void checkSavedValues(int port, const std::string& item_word, int keep_link = 0,
                      const std::string& host = "127.0.0.1",
                      bool compression = true) {
  const auto values = registryValues();
  for (const auto& [name, value] : values)
    std::printf("  registry: %s = %s\n", name.c_str(), describe(value).c_str());
  const std::map<std::string, std::string> expected = {
      {"service port", "dword " + std::to_string(port)},
      {"item command", "sz \"" + item_word + "\""},
      {"qeq command", "sz \"qeq\""},
      {"pops command", "sz \"pops\""},
      {"loads command", "sz \"loads\""},
      {"detail command", "sz \"details\""},
      {"mxp", "dword 0"},
      {"use clipboard", "dword 1"},
      {"keep link", "dword " + std::to_string(keep_link)},
      // The Settings dialog edits the game server, so it is saved too.
      {"host name", "sz \"" + host + "\""},
      {"host tls", "dword 0"},
      {"game compression", compression ? "dword 1" : "dword 0"},
  };
  for (const auto& [name, want] : expected) {
    auto it = values.find(name);
    check(it != values.end() && describe(it->second) == want,
          "registry \"" + name + "\" is " + want);
  }
  // Set by hand only: saving never writes them.
  check(values.count("masslog") == 0, "registry has no \"masslog\"");
  check(values.count("listen address") == 0,
        "registry has no \"listen address\"");
}

// The number of threads of the program that owns the main window.
int programThreads() {
  DWORD process_id = 0;
  GetWindowThreadProcessId(mainWindow(), &process_id);
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return -1;
  int count = 0;
  THREADENTRY32 entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Thread32First(snapshot, &entry); more;
       more = Thread32Next(snapshot, &entry))
    if (entry.th32OwnerProcessID == process_id) ++count;
  CloseHandle(snapshot);
  return count;
}

// True when some socket listens on 127.0.0.1:port, found without
// connecting (which would hand the program a client): binding it fails.
bool portListening(int port) {
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<u_short>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool taken =
      bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 &&
      WSAGetLastError() == WSAEADDRINUSE;
  closesocket(s);
  return taken;
}

bool noErrorBox() {
  return waitFor<HWND>([] { return visibleWindow(kDialogClass, "Error"); },
                       1500) == nullptr;
}

int commandWaitMain() {
  check(waitFor<HWND>(mainWindow) != nullptr, "the main window exists");
  return failures;
}

int commandSettings(int old_port, int new_port, const std::string& word,
                    bool had_listener) {
  (void)had_listener;
  // The listener lives on the main window's loop: moving it starts no
  // thread.
  const int threads_before = programThreads();
  if (!chooseFromTrayMenu(kSettings)) return ++failures;
  HWND dialog = waitDialog("Settings");
  check(dialog != nullptr, "Settings opens from the tray menu");
  if (dialog == nullptr) return failures;
  check(windowText(GetDlgItem(dialog, IDC_LOCAL_PORT)) ==
            std::to_string(old_port),
        "the port field shows " + std::to_string(old_port));
  check(windowText(GetDlgItem(dialog, IDC_ITEM_COMMAND)) == "item",
        "the item field shows item");
  check(SendMessageA(GetDlgItem(dialog, IDC_USE_CLIPBOARD), BM_GETCHECK, 0,
                     0) == BST_CHECKED,
        "use clipboard is checked");
  check(SendMessageA(GetDlgItem(dialog, IDC_USE_MXP), BM_GETCHECK, 0, 0) ==
            BST_UNCHECKED,
        "mxp is not checked");
  check(windowText(GetDlgItem(dialog, IDC_GAME_SERVER)) == "127.0.0.1",
        "the game server field shows 127.0.0.1");
  check(SendMessageA(GetDlgItem(dialog, IDC_USE_TLS), BM_GETCHECK, 0, 0) ==
            BST_UNCHECKED,
        "use TLS is not checked");
  check(windowText(GetDlgItem(dialog, IDC_KEEP_LINK)) == "0",
        "the keep link field shows 0");
  HWND compress = GetDlgItem(dialog, IDC_GAME_COMPRESSION);
  check(SendMessageA(compress, BM_GETCHECK, 0, 0) == BST_CHECKED,
        "compress game traffic is checked");
  // Sent, not posted: it must be unticked before OK reads it.
  SendMessageTimeoutA(compress, BM_SETCHECK, BST_UNCHECKED, 0, SMTO_ABORTIFHUNG,
                      5000, nullptr);
  setWindowText(GetDlgItem(dialog, IDC_LOCAL_PORT), std::to_string(new_port));
  setWindowText(GetDlgItem(dialog, IDC_ITEM_COMMAND), word);
  pressButton(dialog, IDOK);
  check(waitGone(dialog), "OK closes the dialog");
  // The dialog is hidden before OK applies the fields (under wine without a
  // window manager, handing the focus back takes a moment in between).
  check(waitFor<bool>([new_port] { return portListening(new_port); }, 10000),
        "port " + std::to_string(new_port) + " listens");
  check(noErrorBox(), "no error box follows (the old listener ends silently)");
  const int threads_after = programThreads();
  std::printf("threads: %d before, %d after\n", threads_before, threads_after);
  check(threads_after <= threads_before, "no thread for the listener");
  check(waitFor<bool>([new_port] { return portAccepts(new_port); }, 5000),
        "port " + std::to_string(new_port) + " accepts");
  check(!portAccepts(old_port),
        "port " + std::to_string(old_port) + " refuses");
  checkSavedValues(new_port, word, 0, "127.0.0.1", false);
  return failures;
}

int commandErrorBox(const std::string& expected);

// new_port 0: leave the dialog with Cancel.
int commandPortTaken(int taken_port, int new_port) {
  HWND dialog = waitDialog("Settings");
  check(dialog != nullptr, "Settings opens by itself when the port is taken");
  if (dialog == nullptr) return failures;
  check(windowText(GetDlgItem(dialog, IDC_LOCAL_PORT)) ==
            std::to_string(taken_port),
        "the port field shows the taken port " + std::to_string(taken_port));
  if (new_port == 0) {
    pressButton(dialog, IDCANCEL);
    check(waitGone(dialog), "Cancel closes the dialog");
    return commandErrorBox("Failed to bind to service port");
  }
  setWindowText(GetDlgItem(dialog, IDC_LOCAL_PORT), std::to_string(new_port));
  pressButton(dialog, IDOK);
  check(waitGone(dialog), "OK closes the dialog");
  check(waitFor<bool>([new_port] { return portAccepts(new_port); }, 5000),
        "port " + std::to_string(new_port) + " accepts");
  check(noErrorBox(), "no error box follows");
  return failures;
}

std::string clipboardText() {
  std::string text;
  if (!OpenClipboard(nullptr)) return text;
  if (HANDLE data = GetClipboardData(CF_TEXT)) {
    if (const char* bytes = static_cast<const char*>(GlobalLock(data))) {
      text = bytes;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

// `text` with each "\\n" turned into a line feed.
std::string unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() &&
        (text[i + 1] == 'n' || text[i + 1] == 'r')) {
      out += text[i + 1] == 'n' ? '\n' : '\r';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

int commandClipboard(const std::string& expected) {
  const std::string text = clipboardText();
  std::printf("clipboard: \"%s\"\n", text.c_str());
  check(text == expected, "the clipboard holds the plain reply");
  return failures;
}

int commandExit(int port, const std::string& word) {
  HWND main = mainWindow();
  check(main != nullptr, "the main window exists");
  if (main == nullptr) return failures;
  DWORD process_id = 0;
  GetWindowThreadProcessId(main, &process_id);
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, process_id);
  if (!chooseFromTrayMenu(kExit)) return ++failures;
  check(waitFor<bool>([main] { return !IsWindow(main); }),
        "Exit destroys the main window");
  if (process != nullptr) {
    check(WaitForSingleObject(process, kTimeoutMs) == WAIT_OBJECT_0,
          "the program ends");
    CloseHandle(process);
  }
  checkSavedValues(port, word);
  return failures;
}

// Prints "rect: WxH+X+Y" (imagemagick's crop geometry) for screenshots.
void printRect(HWND w) {
  RECT r;
  GetWindowRect(w, &r);
  std::printf("rect: %ldx%ld+%ld+%ld\n", r.right - r.left, r.bottom - r.top,
              r.left, r.top);
}

int commandShow(const std::string& what) {
  HWND shown = nullptr;
  if (what == "show-menu") {
    shown = openTrayMenu();
    check(shown != nullptr, "the tray menu opens");
  } else if (what == "show-settings") {
    chooseFromTrayMenu(kSettings);
    shown = waitDialog("Settings");
    check(shown != nullptr, "Settings opens");
  } else {
    chooseFromTrayMenu(kAbout);
    shown = waitDialog("About");
    check(shown != nullptr, "About opens");
  }
  if (shown != nullptr) printRect(shown);
  if (shown != nullptr && what == "show-settings") {
    // The tab stops in their order, for the picture that numbers them.
    HWND first = GetNextDlgTabItem(shown, nullptr, FALSE);
    HWND at = first;
    for (int n = 1; at != nullptr && n <= 32; ++n) {
      RECT c;
      GetWindowRect(at, &c);
      std::printf("tab: %ldx%ld+%ld+%ld\n", c.right - c.left, c.bottom - c.top,
                  c.left, c.top);
      at = GetNextDlgTabItem(shown, at, FALSE);
      if (at == first) break;
    }
  }
  return failures;
}

// The Settings dialog that opened by itself: its rect; with HOST and
// PORT, those typed into the game server fields and OK pressed, else its
// game server field found empty (and with "cancel", Cancel pressed).
int commandOpenedSettings(const std::string& host, const std::string& port) {
  HWND dialog = waitDialog("Settings", 60000);
  check(dialog != nullptr, "Settings opens by itself");
  if (dialog == nullptr) return failures;
  printRect(dialog);
  HWND server = GetDlgItem(dialog, IDC_GAME_SERVER);
  if (host.empty() || host == "cancel") {
    check(windowText(server).empty(), "the game server field is empty");
    if (host.empty()) return failures;
    pressButton(dialog, IDCANCEL);
    check(waitGone(dialog), "Cancel closes the dialog");
    return failures;
  }
  setWindowText(server, host);
  setWindowText(GetDlgItem(dialog, IDC_GAME_PORT), port);
  pressButton(dialog, IDOK);
  check(waitGone(dialog), "OK closes the dialog");
  return failures;
}

// An installer page titled TITLE...: prints its rect, waits until its Next
// (id 1) can be pressed, and presses it.
// A visible dialog whose title begins with `prefix` (NSIS ends its
// caption with a blank).
HWND dialogTitled(const std::string& prefix) {
  for (HWND w = FindWindowExA(nullptr, nullptr, kDialogClass, nullptr);
       w != nullptr; w = FindWindowExA(nullptr, w, kDialogClass, nullptr))
    if (IsWindowVisible(w) && windowText(w).rfind(prefix, 0) == 0) return w;
  return nullptr;
}

int commandNext(const std::string& title, bool press) {
  HWND page = waitFor<HWND>([&title] { return dialogTitled(title); }, 60000);
  check(page != nullptr, "a window titled " + title);
  if (page == nullptr) return failures;
  HWND next = GetDlgItem(page, IDOK);
  check(waitFor<bool>([next] { return IsWindowEnabled(next) != FALSE; }, 60000),
        "Next can be pressed");
  printRect(page);
  std::printf("button: %s\n", windowText(next).c_str());
  if (!press) return failures;
  pressButton(page, IDOK);
  Sleep(1000);
  return failures;
}

int commandCloseAll() {
  if (HWND menu = visibleWindow(kMenuClass, nullptr)) {
    PostMessageA(menu, WM_KEYDOWN, VK_ESCAPE, 0);
    waitGone(menu, 3000);
  }
  for (const char* title : {"Settings", "About"}) {
    if (HWND dialog = visibleWindow(kDialogClass, title)) {
      // What Escape or the close box sends.
      PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
      check(waitGone(dialog), std::string(title) + " closes");
    }
  }
  return failures;
}

// The title of the boxes that error-box... commands wait for; "Error"
// unless a command line names another with --title TITLE first.
std::string box_title = "Error";

// Waits for an error box, checks its text with `holds`, and dismisses it.
int dismissErrorBox(const std::function<bool(const std::string&)>& holds,
                    const std::string& what, int button = IDOK) {
  HWND box = waitDialog(box_title.c_str());
  check(box != nullptr, "a box titled \"" + box_title + "\" appears");
  if (box == nullptr) return failures;
  // The message is the box's static text (id 0xFFFF).
  const std::string text = windowText(GetDlgItem(box, 0xFFFF));
  std::printf("error box: \"%s\"\n", text.c_str());
  check(holds(text), what);
  pressButton(box, button);
  check(waitGone(box), "the error box closes");
  return failures;
}

int commandErrorBox(const std::string& expected) {
  return dismissErrorBox(
      [&](const std::string& text) { return text == expected; },
      "the error box says \"" + expected + "\"");
}

// Each PART must be in the box's text; a PART that begins with "!" must
// not be.
int commandErrorBoxHas(const std::vector<std::string>& parts,
                       int button = IDOK) {
  std::string what = "the error box says";
  for (const std::string& part : parts) what += " \"" + part + "\"";
  return dismissErrorBox(
      [&](const std::string& text) {
        for (const std::string& part : parts) {
          const bool absent = !part.empty() && part[0] == '!';
          const bool found =
              text.find(absent ? part.substr(1) : part) != std::string::npos;
          if (found == absent) return false;
        }
        return true;
      },
      what, button);
}

// The dialog's field for a word of the command line.
int fieldId(const std::string& field) {
  const std::map<std::string, int> ids = {
      {"port", IDC_LOCAL_PORT},     {"item", IDC_ITEM_COMMAND},
      {"qeq", IDC_QEQ_COMMAND},     {"pops", IDC_POPS_COMMAND},
      {"loads", IDC_LOADS_COMMAND}, {"detail", IDC_DETAIL_COMMAND},
  };
  auto it = ids.find(field);
  return it == ids.end() ? 0 : it->second;
}

int commandRefuse(const std::string& field, const std::string& value,
                  const std::string& part) {
  const int id = fieldId(field);
  check(id != 0, "a field named " + field);
  if (id == 0 || !chooseFromTrayMenu(kSettings)) return ++failures;
  HWND dialog = waitDialog("Settings");
  check(dialog != nullptr, "Settings opens from the tray menu");
  if (dialog == nullptr) return failures;
  setWindowText(GetDlgItem(dialog, id), value);
  pressButton(dialog, IDOK);
  dismissErrorBox(
      [&](const std::string& text) {
        return text.find(part) != std::string::npos;
      },
      "OK is refused: \"" + part + "\"");
  check(IsWindow(dialog) && IsWindowVisible(dialog),
        "the dialog stays open after the refusal");
  check(windowText(GetDlgItem(dialog, id)) == value,
        "the field still holds " + value);
  pressButton(dialog, IDCANCEL);
  check(waitGone(dialog), "Cancel closes the dialog");
  return failures;
}

std::string className(HWND w) {
  char name[64] = "";
  GetClassNameA(w, name, sizeof name);
  return name;
}

// The Alt key a control's text marks with "&" (lower case), or 0.
char altKey(const std::string& text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    return static_cast<char>(
        std::tolower(static_cast<unsigned char>(text[i + 1])));
  }
  return 0;
}

// The window that has the keyboard focus in the dialog's thread.
HWND focusOf(HWND dialog) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &info);
  return info.hwndFocus;
}

// Checks that each item of the tray menu (as didedudu.exe beside this
// program holds it) has an Alt key of its own, then opens the menu and
// chooses Settings by its key.
bool checkTrayMenuKeys() {
  char path[MAX_PATH];
  const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string exe(path, n);
  exe = exe.substr(0, exe.find_last_of("\\/") + 1) + "didedudu.exe";
  HMODULE module =
      LoadLibraryExA(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  HMENU bar =
      module ? LoadMenuA(module, MAKEINTRESOURCEA(IDC_DIDEDUDU)) : nullptr;
  HMENU menu = bar ? GetSubMenu(bar, 0) : nullptr;
  check(menu != nullptr, "the tray menu is read from " + exe);
  if (menu == nullptr) return false;
  std::string keys;
  bool each = true;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    char text[128] = "";
    GetMenuStringA(menu, i, text, sizeof text, MF_BYPOSITION);
    const char key = altKey(text);
    std::printf("  menu item \"%s\": Alt+%c\n", text, key ? key : '-');
    if (key == 0 || keys.find(key) != std::string::npos) each = false;
    keys += key;
  }
  check(each, "each tray menu item has an Alt key of its own");
  DestroyMenu(bar);
  FreeLibrary(module);
  HWND popup = openTrayMenu();
  check(popup != nullptr, "the tray menu opens");
  if (popup == nullptr) return false;
  Sleep(200);
  PostMessageA(popup, WM_CHAR, 's', 0);
  return true;
}

// The Settings dialog for the keyboard and a screen reader: opened with the
// tray menu's key for it, centred; each field named by the label just
// before it, whose Alt key moves to it; Tab through every control top to
// bottom; unique Alt keys; a game server field 40 characters wide. Leaves
// with Cancel, changing nothing.
int commandLayout() {
  if (!checkTrayMenuKeys()) return ++failures;
  HWND dialog = waitDialog("Settings");
  check(dialog != nullptr, "S in the tray menu opens Settings");
  if (dialog == nullptr) return failures;
  Sleep(300);

  RECT r, area;
  GetWindowRect(dialog, &r);
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  const long dx = (r.left + r.right) / 2 - (area.left + area.right) / 2;
  const long dy = (r.top + r.bottom) / 2 - (area.top + area.bottom) / 2;
  std::printf("dialog %ld,%ld-%ld,%ld in the work area %ld,%ld-%ld,%ld\n",
              r.left, r.top, r.right, r.bottom, area.left, area.top, area.right,
              area.bottom);
  check(std::labs(dx) <= 2 && std::labs(dy) <= 2, "the dialog is centred");

  // The controls in the dialog's order, which is the tab order and the
  // order a screen reader takes labels in.
  std::vector<HWND> controls;
  for (HWND c = GetWindow(dialog, GW_CHILD); c != nullptr;
       c = GetWindow(c, GW_HWNDNEXT))
    controls.push_back(c);
  std::string keys;
  bool keyed = true, unique = true, labelled = true, jumps = true;
  for (size_t i = 0; i < controls.size(); ++i) {
    HWND c = controls[i];
    const std::string kind = className(c);
    const std::string text = windowText(c);
    if (kind == "Edit") {
      const bool has_label = i > 0 && className(controls[i - 1]) == "Static" &&
                             !windowText(controls[i - 1]).empty();
      if (!has_label) {
        std::printf("  field %d has no label just before it\n",
                    GetDlgCtrlID(c));
        labelled = false;
      }
      continue;
    }
    const char key = altKey(text);
    std::printf("  %s \"%s\": Alt+%c\n", kind.c_str(), text.c_str(),
                key ? key : '-');
    if (key == 0)
      keyed = false;
    else if (keys.find(key) != std::string::npos)
      unique = false;
    keys += key;
    // A label's key puts the caret in its field.
    if (kind == "Static" && key != 0 && i + 1 < controls.size()) {
      PostMessageA(dialog, WM_SYSCHAR, key, 1 << 29);
      const HWND field = controls[i + 1];
      if (!waitFor<bool>([&] { return focusOf(dialog) == field; }, 3000)) {
        std::printf("  Alt+%c leaves the focus on %d, not on field %d\n", key,
                    GetDlgCtrlID(focusOf(dialog)), GetDlgCtrlID(field));
        jumps = false;
      }
    }
  }
  check(labelled, "each field comes just after its label");
  check(keyed, "every label, box and button has an Alt key");
  check(unique, "no two share an Alt key");
  check(jumps, "each label's Alt key moves to its field");

  // Tab, as the dialog manager takes it, from the first control round.
  std::vector<HWND> tabs;
  HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
  SetForegroundWindow(dialog);
  PostMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(first), TRUE);
  waitFor<bool>([&] { return focusOf(dialog) == first; }, 3000);
  for (HWND at = first; tabs.size() < controls.size();) {
    tabs.push_back(at);
    PostMessageA(at, WM_KEYDOWN, VK_TAB, 0);
    PostMessageA(at, WM_KEYUP, VK_TAB, 0xC0000000);
    const HWND from = at;
    waitFor<bool>([&] { return focusOf(dialog) != from; }, 2000);
    at = focusOf(dialog);
    if (at == first || at == nullptr) break;
  }
  bool in_order = tabs.size() > 10;
  RECT last{-1, -1, -1, -1};
  for (HWND t : tabs) {
    RECT c;
    GetWindowRect(t, &c);
    std::printf("  tab: %d at %ld,%ld rect: %ldx%ld+%ld+%ld\n", GetDlgCtrlID(t),
                c.left, c.top, c.right - c.left, c.bottom - c.top, c.left,
                c.top);
    // Top to bottom; left to right within a row.
    if (c.top < last.top - 3 ||
        (std::labs(c.top - last.top) <= 3 && c.left <= last.left))
      in_order = false;
    last = c;
  }
  check(in_order, "Tab goes through " + std::to_string(tabs.size()) +
                      " controls top to bottom, and left to right in a row");

  // Forty characters of a game server's name fit in the field.
  HWND server = GetDlgItem(dialog, IDC_GAME_SERVER);
  const std::string name = "mud.a-rather-long-name-of-a-game.example";
  setWindowText(server, name);
  RECT client;
  GetClientRect(server, &client);
  const LRESULT at39 = SendMessageA(server, EM_POSFROMCHAR, 39, 0);
  const LRESULT at38 = SendMessageA(server, EM_POSFROMCHAR, 38, 0);
  const int end = LOWORD(at39) + (LOWORD(at39) - LOWORD(at38));
  std::printf("40 characters end at x %d of %ld\n", end, client.right);
  check(name.size() == 40 && end <= client.right,
        "the game server field shows 40 characters");

  PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  check(waitGone(dialog), "Cancel closes the dialog");
  return failures;
}

// Reads from `s` until `wanted` is in *got, for up to 15 s.
bool receiveUntil(SOCKET s, const std::string& wanted, std::string* got) {
  const DWORD end = GetTickCount() + 15000;
  while (got->find(wanted) == std::string::npos) {
    if (GetTickCount() > end) return false;
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(s, &readable);
    timeval wait{0, 200 * 1000};
    if (select(0, &readable, nullptr, nullptr, &wait) <= 0) continue;
    char buffer[4096];
    const int n = recv(s, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    got->append(buffer, static_cast<size_t>(n));
  }
  return true;
}

int commandClient(int port, const std::string& expect, const std::string& send,
                  const std::string& reply) {
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<u_short>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool connected =
      connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  check(connected, "the client connects to port " + std::to_string(port));
  if (!connected) {
    closesocket(s);
    return failures;
  }
  std::string got;
  const bool expected = receiveUntil(s, expect, &got);
  std::printf("  client got: %s\n", got.c_str());
  check(expected, "the client gets \"" + expect + "\"");
  if (expected && !send.empty()) {
    ::send(s, send.data(), static_cast<int>(send.size()), 0);
    got.clear();
    const bool replied = receiveUntil(s, reply, &got);
    std::printf("  client got: %s\n", got.c_str());
    check(replied, "the client gets \"" + reply + "\"");
  }
  closesocket(s);
  return failures;
}

}  // namespace

int main(int argc, char** argv) {
  WSADATA winsock;
  WSAStartup(MAKEWORD(2, 2), &winsock);
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() >= 2 && args[0] == "--title") {
    box_title = args[1];
    args.erase(args.begin(), args.begin() + 2);
  }
  auto arg = [&args](size_t i) { return i < args.size() ? args[i] : ""; };
  const std::string command = arg(0);
  int result;
  if (command == "wait-main") {
    result = commandWaitMain();
  } else if (command == "settings" && (args.size() == 4 || args.size() == 5)) {
    result =
        commandSettings(std::atoi(arg(1).c_str()), std::atoi(arg(2).c_str()),
                        arg(3), arg(4) != "no-listener");
  } else if (command == "port-taken" && args.size() == 3) {
    result =
        commandPortTaken(std::atoi(arg(1).c_str()),
                         arg(2) == "cancel" ? 0 : std::atoi(arg(2).c_str()));
  } else if (command == "clipboard" && args.size() == 2) {
    result = commandClipboard(unescape(arg(1)));
  } else if (command == "exit" && args.size() == 3) {
    result = commandExit(std::atoi(arg(1).c_str()), arg(2));
  } else if (command == "show-menu" || command == "show-settings" ||
             command == "show-about") {
    result = commandShow(command);
  } else if (command == "wait-listening" && args.size() == 2) {
    const int port = std::atoi(arg(1).c_str());
    check(waitFor<bool>([port] { return portListening(port); }, 60000),
          "port " + arg(1) + " listens");
    result = failures;
  } else if (command == "threads") {
    std::printf("threads: %d\n", programThreads());
    result = 0;
  } else if (command == "close-all") {
    result = commandCloseAll();
  } else if (command == "error-box" && args.size() == 2) {
    result = commandErrorBox(arg(1));
  } else if (command == "error-box-has" && args.size() >= 2) {
    result = commandErrorBoxHas(
        std::vector<std::string>(args.begin() + 1, args.end()));
  } else if (command == "client" && (args.size() == 3 || args.size() == 5)) {
    result = commandClient(std::atoi(arg(1).c_str()), unescape(arg(2)),
                           unescape(arg(3)), unescape(arg(4)));
  } else if ((command == "error-box-yes" || command == "error-box-no") &&
             args.size() >= 2) {
    result = commandErrorBoxHas(
        std::vector<std::string>(args.begin() + 1, args.end()),
        command == "error-box-yes" ? IDYES : IDNO);
  } else if (command == "opened-settings" && args.size() <= 3) {
    result = commandOpenedSettings(arg(1), arg(2));
  } else if (command == "next" && (args.size() == 2 || args.size() == 3)) {
    result = commandNext(arg(1), arg(2) != "show");
  } else if (command == "layout") {
    result = commandLayout();
  } else if (command == "refuse" && args.size() == 4) {
    result = commandRefuse(arg(1), arg(2), arg(3));
  } else {
    std::fprintf(stderr, "ui_driver: unknown command or arguments\n");
    result = 2;
  }
  WSACleanup();
  return result == 0 ? 0 : 1;
}
