// Feeds arbitrary bytes to the data file reader and the loader: as one
// record to the parser, as a user data file (one record per line) and as
// embedded data (NUL-terminated records), each into a freshly opened
// database. Besides the sanitizers it checks that the parser reads back
// what it would write, and that the loader's count of inserted rows is the
// number of rows that the tables hold.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "db/eq_data_file.h"
#include "db/equipment_database.h"

namespace didedudu {
namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

// Writes values back as a record: the inverse of parseRecord.
std::string writeRecord(const std::vector<RecordValue>& values) {
  std::string record;
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) record += ", ";
    const RecordValue& value = values[i];
    if (value.type == RecordValue::Type::kNull) {
      record += "NULL";
    } else if (value.type == RecordValue::Type::kText) {
      record += '\'';
      for (char c : value.text) {
        if (c == '\'') record += '\'';
        record += c;
      }
      record += '\'';
    } else {
      record += value.text;
    }
  }
  return record;
}

void checkRoundTrip(std::string_view record) {
  std::optional<std::vector<RecordValue>> values = parseRecord(record);
  if (!values) return;
  check(!values->empty());
  std::optional<std::vector<RecordValue>> again =
      parseRecord(writeRecord(*values));
  check(again.has_value() && again->size() == values->size());
  for (size_t i = 0; i < values->size(); ++i) {
    check((*again)[i].type == (*values)[i].type);
    check((*again)[i].text == (*values)[i].text);
  }
}

class CountingObserver : public LoadObserver {
 public:
  void onRecord(size_t number, Section, std::string_view,
                RecordOutcome outcome) override {
    check(number == ++calls);  // every record but END, numbered in order
    if (outcome == RecordOutcome::kInserted) ++inserted;
  }
  size_t calls = 0;
  size_t inserted = 0;
};

size_t countAllRows(EquipmentDatabase& db) {
  size_t rows = 0;
  for (const char* table : {"eq", "namemap", "pops"}) {
    const Status status = db.execute(
        std::string("select count(*) from ") + table, [&](const RowView& row) {
          rows += std::strtoul(std::string(row.value(0)).c_str(), nullptr, 10);
        });
    check(status.ok());
  }
  return rows;
}

void load(EquipmentDatabase& db, RecordReader& reader) {
  // Emptying the tables is what open() does after the schema; opening anew
  // for every input would cost more than the load itself.
  if (!db.isOpen()) check(db.open());
  check(db.execute("DELETE FROM eq; DELETE FROM pops; DELETE FROM namemap;",
                   nullptr)
            .ok());
  CountingObserver observer;
  LoadSummary summary = db.loadRecords(reader, &observer);
  check(summary.records == observer.calls);
  check(summary.inserted == observer.inserted);
  check(countAllRows(db) == summary.inserted);
}

}  // namespace
}  // namespace didedudu

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace didedudu;
  static EquipmentDatabase db;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  checkRoundTrip(bytes);
  {
    LineRecordReader records(bytes);
    std::string_view record;
    size_t number = 0;
    while (records.next(&record, &number)) checkRoundTrip(record);
  }
  LineRecordReader lines(bytes);
  load(db, lines);
  EmbeddedRecordReader embedded(bytes);
  load(db, embedded);
  return 0;
}
