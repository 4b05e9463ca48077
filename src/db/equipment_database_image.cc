// EquipmentDatabase as a copy of a prebuilt image: the build loads the
// built-in data set once and seals the result; every start copies it.
#include <sqlite3.h>

#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "db/allocation_guard.h"
#include "db/database_image.h"
#include "db/equipment_database.h"

namespace didedudu {

bool EquipmentDatabase::openImage(std::string_view sealed, bool writable) {
  close();
  const std::optional<std::string_view> image = unsealImage(sealed);
  if (!image || image->empty()) return false;
  // Before SQLite's first use in the process, or never.
  installAllocationGuard();
  if (sqlite3_open(":memory:", &db_) != SQLITE_OK) {
    close();
    return false;
  }
  const auto size = static_cast<sqlite3_int64>(image->size());
  unsigned char* bytes;
  unsigned flags;
  if (writable) {
    // SQLite owns the copy (and may grow it, for the user's rows) until the
    // database closes.
    bytes = static_cast<unsigned char*>(sqlite3_malloc64(image->size()));
    if (bytes == nullptr) {
      close();
      return false;
    }
    std::memcpy(bytes, image->data(), image->size());
    flags = SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE;
  } else {
    // Read where it lies: no copy of a megabyte at every start. SQLite
    // writes nothing to a read-only database.
    bytes = reinterpret_cast<unsigned char*>(const_cast<char*>(image->data()));
    flags = SQLITE_DESERIALIZE_READONLY;
  }
  if (sqlite3_deserialize(db_, "main", bytes, size, size, flags) != SQLITE_OK ||
      !prepareConnection()) {
    close();
    return false;
  }
  // The seal says the bytes are the ones the build made; this says SQLite
  // reads them as the three tables.
  int tables = 0;
  const Status counted = execute(
      "select count(*) from sqlite_schema where type = 'table' and name "
      "in ('eq', 'pops', 'namemap')",
      [&](const RowView& row) { tables = row.value(0) == "3" ? 3 : 0; });
  if (!counted.ok() || tables != 3) {
    close();
    return false;
  }
  return true;
}

Expected<std::string> EquipmentDatabase::sealedImage() {
  if (db_ == nullptr)
    return Status(Status::Code::kIoError, "database is closed");
  // VACUUM copies the tables through an attached database.
  sqlite3_limit(db_, SQLITE_LIMIT_ATTACHED, 1);
  Status compacted = execute("VACUUM", nullptr);
  sqlite3_limit(db_, SQLITE_LIMIT_ATTACHED, 0);
  if (!compacted.ok()) return compacted;
  sqlite3_int64 size = 0;
  unsigned char* bytes = sqlite3_serialize(db_, "main", &size, 0);
  if (bytes == nullptr)
    return Status(Status::Code::kUnavailable, "out of memory");
  std::string sealed = sealImage(std::string_view(
      reinterpret_cast<const char*>(bytes), static_cast<size_t>(size)));
  sqlite3_free(bytes);
  return sealed;
}

}  // namespace didedudu
