// The program's error box.
#ifndef DIDEDUDU_WIN32_ERROR_BOX_H_
#define DIDEDUDU_WIN32_ERROR_BOX_H_

#include <string_view>

namespace didedudu {

inline constexpr char kErrorCaption[] = "Error";

// Shows `message` in a message box with no owner window, the caption
// "Error" and the error icon, and returns when the user has dismissed it.
// Callable on any thread; blocks only the calling one.
void showErrorBox(std::string_view message);

// Shows the same box from a thread of its own, which touches nothing but
// its copy of `message`, and returns at once: the caller's loop goes on
// while the box is up. The thread ends when the box is dismissed (or with
// the process).
void showErrorBoxAside(std::string_view message);

}  // namespace didedudu

#endif  // DIDEDUDU_WIN32_ERROR_BOX_H_
