#include "win32/tray_shell.h"

#include <string>
#include <vector>

#include "session/failure_text.h"
#include "settings/settings_check.h"
#include "win32/about_dialog.h"
#include "win32/embedded_data_set.h"
#include "win32/error_box.h"
#include "win32/schannel_engine.h"
#include "win32/window_messages.h"

namespace didedudu {
namespace {

constexpr char kWinsockFailedMessage[] = "Failed to init winsock";

// The settings that the registry holds but that cannot be used, told once
// at start-up; the program runs on their defaults.
void showSettingsProblems(const std::vector<SettingProblem>& problems) {
  if (problems.empty()) return;
  std::string message = std::string("Settings in HKEY_CURRENT_USER\\") +
                        kRegistryKeyPath +
                        " that cannot be used; their defaults are used "
                        "instead:\n";
  for (const SettingProblem& problem : problems)
    message += "\n" + problem.text();
  showErrorBox(message);
}

// The files of the working folder that are there but cannot be used, told
// in one box at start-up; the program runs on without them.
void showFileProblems(const std::vector<Status>& problems,
                      const std::string& traffic_log_problem) {
  std::string message;
  for (const Status& problem : problems)
    message += databaseStartText(problem) + "\n";
  if (!traffic_log_problem.empty()) message += traffic_log_problem + "\n";
  if (message.empty()) return;
  message.pop_back();
  showErrorBox(message);
}

bool opensTrayMenu(LPARAM mouse_message) {
  switch (mouse_message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_USER:
      return true;
    default:
      return false;
  }
}

}  // namespace

TrayShell* TrayShell::current_ = nullptr;

TrayShell::TrayShell(HINSTANCE instance)
    : instance_(instance),
      settings_dialog_context_{&settings_,
                               [this] {
                                 // The new port first; the rest follows
                                 // with the save.
                                 session_.applySettings(settings_);
                                 session_.restartListener();
                               },
                               [this] {
                                 const Status saved =
                                     settings_.saveWithGameServer(store_);
                                 session_.applySettings(settings_);
                                 return saved;
                               }} {
  current_ = this;
}

TrayShell::~TrayShell() {
  if (current_ == this) current_ = nullptr;
}

int TrayShell::run() {
  LoadStringA(instance_, IDS_APP_TITLE, title_, sizeof(title_));
  LoadStringA(instance_, IDS_CLASS_NAME, class_name_, sizeof(class_name_));
  static_assert(IDI_FRAME_COUNT == TrayAnimation::kFrameCount);
  registerWindowClass();
  showSettingsProblems(loadWithDefaultsForBadSettings(&settings_, store_));
  if (std::optional<SettingProblem> open = checkKeepLinkListen(settings_)) {
    // Whoever reached the open port would take over the character.
    showSettingsProblems({*open});
    settings_.keep_link = 0;
  }
  for (int i = 0; i < IDI_FRAME_COUNT; ++i)
    frame_icons_[i] =
        LoadIconA(instance_, MAKEINTRESOURCEA(IDI_FRAME_FIRST + i));

  const std::optional<std::string_view> data_set =
      findEmbeddedDataSet(instance_);
  std::vector<Status> notices;
  const Status opened = session_.openDatabase(data_set, files_, &notices);
  if (!opened.ok()) {
    showErrorBox(databaseStartText(opened));
    return 0;
  }
  // The damaged data set has a box of its own; the files share one.
  std::vector<Status> file_problems;
  for (Status& notice : notices) {
    if (notice.is(Status::Code::kCorruption))
      showErrorBox(databaseStartText(notice));
    else
      file_problems.push_back(std::move(notice));
  }
  showFileProblems(file_problems,
                   settings_.masslog ? traffic_log_.checkAtStart() : "");

  // Replies are copied for the window of our class (made just below); the
  // first copy is made only once the relay runs.
  clipboard_ = std::make_unique<WindowsClipboard>(class_name_);
  session_.connectQueries(clipboard_.get());
  session_.relay().setGameTls({&makeSchannelEngine, &fingerprints_});
  session_.relay().setGameServerHint(kSettingsDialogHint);

  if (!createMainWindowAndTrayIcon()) return 0;
  accelerators_ = LoadAcceleratorsA(instance_, MAKEINTRESOURCEA(IDC_DIDEDUDU));

  WSADATA winsock;
  if (WSAStartup(MAKEWORD(2, 0), &winsock) != 0) {
    showErrorBox(kWinsockFailedMessage);
    return 0;
  }
  // On failure it has shown its error box; the program runs on without a
  // listener until the Settings dialog opens one.
  session_.startRelay();
  // With no game server there is nothing to play: the dialog asks for it
  // as soon as the loop runs.
  if (settings_.host_name.empty())
    PostMessageA(window_, WM_COMMAND, IDM_SETTINGS, 0);

  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    if (!TranslateAcceleratorA(message.hwnd, accelerators_, &message)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
  threads_.discardTasks();
  return static_cast<int>(message.wParam);
}

void TrayShell::registerWindowClass() {
  WNDCLASSEXA window_class{};
  window_class.cbSize = sizeof(window_class);
  window_class.style = CS_HREDRAW | CS_VREDRAW;
  window_class.lpfnWndProc = &TrayShell::windowProc;
  window_class.hInstance = instance_;
  window_class.hIcon = LoadIconA(instance_, MAKEINTRESOURCEA(IDI_FRAME_FIRST));
  window_class.hIconSm = window_class.hIcon;
  window_class.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  window_class.lpszMenuName = MAKEINTRESOURCEA(IDC_DIDEDUDU);
  window_class.lpszClassName = class_name_;
  RegisterClassExA(&window_class);
}

bool TrayShell::createMainWindowAndTrayIcon() {
  // Never shown: the tray icon is the way in.
  window_ = CreateWindowExA(
      0, class_name_, title_, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
      CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance_, nullptr);
  if (window_ == nullptr) return false;
  network_.setEventWindow(window_);
  threads_.setWindow(window_);
  relay_ui_.setWindow(window_);
  relay_ui_.setSettingsDialog([this] { runSettingsDialog(); });

  HMENU menu = LoadMenuA(instance_, MAKEINTRESOURCEA(IDC_DIDEDUDU));
  popup_menu_ = GetSubMenu(menu, 0);
  tray_.init(window_, WM_TRAY_NOTIFY, frame_icons_[0], kTipNotConnected);
  tray_.add();
  return true;
}

LRESULT CALLBACK TrayShell::windowProc(HWND window, UINT message, WPARAM wparam,
                                       LPARAM lparam) {
  if (current_ == nullptr)
    return DefWindowProcA(window, message, wparam, lparam);
  return current_->handleMessage(window, message, wparam, lparam);
}

LRESULT TrayShell::handleMessage(HWND window, UINT message, WPARAM wparam,
                                 LPARAM lparam) {
  if (taskbar_created_ != 0 && message == taskbar_created_) {
    // The shell restarted: show the icon again as it was.
    tray_.add();
    return DefWindowProcA(window, message, wparam, lparam);
  }
  switch (message) {
    case WM_CREATE:
      SetTimer(window, kAnimationTimerId, kAnimationPeriodMs, nullptr);
      taskbar_created_ = RegisterWindowMessageA("TaskbarCreated");
      return 0;
    case WM_DESTROY:
      shutdown();
      return 0;
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case IDM_ABOUT:
        case IDM_EXIT:
        case IDM_SETTINGS:
          onCommand(window, LOWORD(wparam));
          return 0;
        default:
          return DefWindowProcA(window, message, wparam, lparam);
      }
    case WM_TIMER:
      if (wparam >= WindowRelayThreads::kFirstTimerId)
        threads_.runTimer(static_cast<UINT_PTR>(wparam));
      else
        animationTick();
      return 0;
    case WM_SOCKET_READY:
      network_.onSocketReady(wparam, lparam);
      return 0;
    case WM_TRAY_NOTIFY:
      onTrayNotify(lparam);
      return 0;
    case WM_RELAY_TASK:
      threads_.runNextTask();
      return 0;
    default:
      return DefWindowProcA(window, message, wparam, lparam);
  }
}

void TrayShell::onCommand(HWND window, WORD command) {
  switch (command) {
    case IDM_ABOUT:
      AboutDialog::run(instance_, window);
      break;
    case IDM_EXIT:
      DestroyWindow(window);
      break;
    case IDM_SETTINGS:
      openSettings();
      break;
  }
}

void TrayShell::openSettings() {
  // Only one from the menu: a second would apply over the first. (A taken
  // port opens one over a closing one on purpose: runSettingsDialog.)
  HWND open = FindWindowA("#32770", "Settings");
  DWORD process = 0;
  if (open != nullptr) GetWindowThreadProcessId(open, &process);
  if (open != nullptr && process == GetCurrentProcessId() &&
      IsWindowVisible(open)) {
    SetForegroundWindow(open);
    return;
  }
  runSettingsDialog();
}

void TrayShell::animationTick() {
  const TrayAnimation::Step step = animation_.tick(session_.linked());
  if (step.stop_timer) KillTimer(window_, kAnimationTimerId);
  if (step.tip != nullptr)
    tray_.setTip(std::string_view(step.tip) == kTipConnected
                     ? relay_ui_.connectedTip()
                     : std::string(step.tip));
  tray_.setIcon(frame_icons_[step.frame]);
  tray_.update();
}

void TrayShell::onTrayNotify(LPARAM mouse_message) {
  if (!opensTrayMenu(mouse_message)) return;
  SetForegroundWindow(window_);
  // Centred 64 pixels left of the right edge and pushed below the screen,
  // which the system corrects: the menu opens in the bottom right corner.
  TrackPopupMenu(popup_menu_,
                 TPM_BOTTOMALIGN | TPM_CENTERALIGN | TPM_RIGHTBUTTON,
                 GetSystemMetrics(SM_CXSCREEN) - 64,
                 GetSystemMetrics(SM_CYSCREEN) + 32, 0, window_, nullptr);
  // Lets the menu close properly when the user clicks elsewhere.
  PostMessageA(window_, WM_NULL, 0, 0);
}

void TrayShell::runSettingsDialog() {
  SettingsDialog::run(instance_, window_, &settings_dialog_context_);
}

void TrayShell::shutdown() {
  session_.shutdown({[] { WSACleanup(); },
                     [this] {
                       const Status saved =
                           settings_.saveWithGameServer(store_);
                       if (!saved.ok()) showErrorBox(saved.message());
                     }});
  tray_.remove();
  PostQuitMessage(0);
}

}  // namespace didedudu
