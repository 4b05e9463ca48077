#include "win32/windows_clipboard.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>

#include "didedudu_db_image.h"
#include "win32/embedded_data_set.h"

namespace didedudu {
namespace {

std::optional<std::string> clipboardText() {
  if (!OpenClipboard(nullptr)) return std::nullopt;
  std::optional<std::string> text;
  if (HANDLE data = GetClipboardData(CF_TEXT)) {
    if (const char* bytes = static_cast<const char*>(GlobalLock(data))) {
      text = bytes;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

TEST(WindowsClipboardTest, CopiesTheTextAsItIs) {
  // No window of this class exists here: the clipboard is opened for the
  // task, which works as well.
  WindowsClipboard clipboard("DIDEDUDU clipboard test");
  const char* texts[] = {"3 items: yeti fur boots, yeti white pelt\n",
                         "two\nlines\n", "=> \x1b[1z kept", ""};
  for (const char* text : texts) {
    clipboard.setText(text);
    EXPECT_EQ(clipboardText(), std::string(text)) << text;
  }
}

TEST(WindowsClipboardTest, OffLeavesTheClipboardAlone) {
  WindowsClipboard clipboard("DIDEDUDU clipboard test");
  clipboard.setText("before");
  copyToClipboard(&clipboard, false, "after");
  EXPECT_EQ(clipboardText(), std::string("before"));
  copyToClipboard(&clipboard, true, "after");
  EXPECT_EQ(clipboardText(), std::string("after"));
}

TEST(EmbeddedDataSetTest, AModuleWithoutItGivesNothing) {
  // The test program carries no resource 130.
  EXPECT_FALSE(findEmbeddedDataSet(GetModuleHandleA(nullptr)));
}

TEST(EmbeddedDataSetTest, TheProgramCarriesTheDataSet) {
  // build-win/didedudu.exe, beside the tests folder of this program.
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string exe(path);
  exe = exe.substr(0, exe.find_last_of("\\/"));
  exe = exe.substr(0, exe.find_last_of("\\/")) + "\\didedudu.exe";
  HMODULE program =
      LoadLibraryExA(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (program == nullptr) GTEST_SKIP() << "no " << exe;
  std::optional<std::string_view> data = findEmbeddedDataSet(program);
  ASSERT_TRUE(data);
  // The build's sealed image of the data set.
  const std::string_view expected = embeddedDatabaseImage();
  EXPECT_EQ(data->size(), expected.size());
  EXPECT_TRUE(*data == expected);
  FreeLibrary(program);
}

}  // namespace
}  // namespace didedudu
