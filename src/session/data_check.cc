/*
 * Dry-runs a user data file: its bytes pass through a record reader into a database that lives
 * only for the call, while an observer given to the load prints and counts the records that add no
 * row. That count then decides both the summary line and the return value.
 */
#include "session/data_check.h"

#include "db/equipment_database.h"
#include "session/failure_text.h"

namespace didedudu {
namespace {

// A record of 60 bytes is shown whole; one of 61 is cut to 60 and followed by "...".
constexpr size_t kShownBytes = 60;

class CheckReport : public LoadObserver {
 public:
  explicit CheckReport(std::ostream& out) : out_(out) {}

  void onRecord(size_t number, Section section, std::string_view record,
                RecordOutcome outcome) override {
    if (outcome == RecordOutcome::kInserted ||
        outcome == RecordOutcome::kSectionMarker)
      return;
    ++problems;
    // Indexed by the numeric value of Section, so the order here must follow the enum's.
    static const char* const kSections[] = {"eq", "namemap", "pops"};
    std::string shown(record.substr(0, kShownBytes));
    // Control bytes would disturb the one-line report. The cast matters where char is signed: a
    // byte from 0x80 up would be negative there and count as below 0x20.
    for (char& c : shown)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    out_ << "line " << number << " (" << kSections[static_cast<int>(section)]
         << "): " << describeOutcome(outcome) << ": " << shown
         << (record.size() > kShownBytes ? "..." : "") << "\n";
  }

  size_t problems = 0;

 private:
  std::ostream& out_;
};

}  // namespace

int checkUserDataFile(const std::string& name, const FileRead& file,
                      std::ostream& out, std::ostream& err) {
  if (file.status != FileRead::Status::kRead) {
    err << "didedudu: " << name << " " << file.problem << "\n";
    return 1;
  }
  const std::string& data = file.bytes;
  EquipmentDatabase db;
  if (!db.open()) {
    err << "didedudu: " << kDbInitFailedMessage << "\n";
    return 1;
  }
  LineRecordReader reader(data);
  CheckReport report(out);
  LoadSummary summary = db.loadRecords(reader, &report);
  out << name << ": " << summary.inserted << " rows would load, "
      << report.problems << " records would add no row"
      << (summary.ended ? "" : " (no END line: read to the end)") << "\n";
  // A missing END line is mentioned in the summary but does not change the result.
  return report.problems == 0 ? 0 : 1;
}

}  // namespace didedudu
