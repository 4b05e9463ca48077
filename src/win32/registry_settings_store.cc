#include "win32/registry_settings_store.h"

#include <cstring>

namespace didedudu {
namespace {

// The registry API wants NUL-terminated names.
std::string terminated(std::string_view name) { return std::string(name); }

// Creates the key when it is missing, so a first read meets an empty key and not an error. The
// caller closes the handle; null means failure.
HKEY openKey(const std::string& path, REGSAM access) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr,
                      REG_OPTION_NON_VOLATILE, access, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return nullptr;
  return key;
}

}  // namespace

RegistrySettingsStore::~RegistrySettingsStore() {
  if (write_key_ != nullptr) RegCloseKey(write_key_);
}

bool RegistrySettingsStore::readRaw(std::string_view name, DWORD capacity,
                                    std::string* out) {
  HKEY key = openKey(key_path_, KEY_READ);
  if (key == nullptr) return false;
  std::string buffer(capacity, '\0');
  // Goes in as the room in the buffer and comes back as the length of the value.
  DWORD size = capacity;
  // No type output: the value is taken whatever its type.
  LONG status =
      RegQueryValueExA(key, terminated(name).c_str(), nullptr, nullptr,
                       reinterpret_cast<BYTE*>(buffer.data()), &size);
  RegCloseKey(key);
  // ERROR_MORE_DATA (the value needs more than `capacity`) is a failure too.
  if (status != ERROR_SUCCESS || size > capacity) return false;
  buffer.resize(size);
  *out = std::move(buffer);
  return true;
}

std::optional<std::string> RegistrySettingsStore::readText(
    std::string_view name) {
  std::string value;
  if (!readRaw(name, 256, &value)) return std::nullopt;
  // The terminator of a REG_SZ is not part of the text.
  if (!value.empty() && value.back() == '\0') value.pop_back();
  return value;
}

std::optional<uint32_t> RegistrySettingsStore::readNumber(
    std::string_view name) {
  std::string value;
  if (!readRaw(name, sizeof(DWORD), &value)) return std::nullopt;
  // A shorter value fills the low bytes of a zeroed DWORD.
  DWORD number = 0;
  // readRaw has limited the size to 4 bytes, so the copy fits. A one-byte value holding 7 gives 7,
  // an empty value gives 0.
  std::memcpy(&number, value.data(), value.size());
  return number;
}

Status RegistrySettingsStore::beginWrite() {
  // A batch left open is ended; values it did not keep make this batch
  // fail too, so that no failed write goes untold.
  const bool earlier_failed = write_key_ != nullptr && !endWrite().ok();
  write_key_ = openKey(key_path_, KEY_WRITE);
  write_failed_ = earlier_failed;
  if (write_key_ != nullptr) return Status();
  return Status(Status::Code::kIoError,
                "cannot save the settings to HKEY_CURRENT_USER\\" + key_path_ +
                    ": the key cannot be opened for writing");
}

void RegistrySettingsStore::writeText(std::string_view name,
                                      std::string_view value) {
  // Without an open batch the write is dropped and no flag is set; endWrite reports the missing
  // batch itself.
  if (write_key_ == nullptr) return;
  std::string text(value);  // with its terminating zero
  // The size counts the terminating zero: "ok" is stored as 3 bytes.
  if (RegSetValueExA(write_key_, terminated(name).c_str(), 0, REG_SZ,
                     reinterpret_cast<const BYTE*>(text.c_str()),
                     static_cast<DWORD>(text.size() + 1)) != ERROR_SUCCESS)
    write_failed_ = true;
}

void RegistrySettingsStore::writeNumber(std::string_view name, uint32_t value) {
  if (write_key_ == nullptr) return;
  DWORD number = value;
  if (RegSetValueExA(write_key_, terminated(name).c_str(), 0, REG_DWORD,
                     reinterpret_cast<const BYTE*>(&number),
                     sizeof(number)) != ERROR_SUCCESS)
    write_failed_ = true;
}

Status RegistrySettingsStore::endWrite() {
  if (write_key_ == nullptr)
    return Status(Status::Code::kIoError, "no batch of writes is open");
  RegCloseKey(write_key_);
  // Cleared so that neither a second endWrite nor the destructor closes the handle again.
  write_key_ = nullptr;
  if (!write_failed_) return Status();
  return Status(Status::Code::kIoError,
                "cannot save the settings to HKEY_CURRENT_USER\\" + key_path_ +
                    ": the registry did not keep every value");
}

}  // namespace didedudu
