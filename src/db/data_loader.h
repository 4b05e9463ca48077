// What becomes of each record while a data source loads.
#ifndef DIDEDUDU_DB_DATA_LOADER_H_
#define DIDEDUDU_DB_DATA_LOADER_H_

#include <cstddef>
#include <string_view>

#include "db/eq_data_file.h"

namespace didedudu {

enum class Section { kEq, kNamemap, kPops };

enum class RecordOutcome {
  kInserted,
  kSectionMarker,     // "NAMEMAP" or "POPS" where it closes its section
  kBadFormat,         // not a VALUES list
  kMarkerOutOfPlace,  // a marker where it closes no section
  kWrongValueCount,   // not 38 (eq) or 2 (namemap, pops) values
  kNullForbidden,     // NULL in a column that forbids it
  kDuplicateKey,      // the key is already present
  kInsertFailed,      // the database refused it for another reason
};

// A short lower-case description of an outcome, for the data check.
std::string_view describeOutcome(RecordOutcome outcome);

struct LoadSummary {
  size_t records = 0;   // records read, markers included, END excluded
  size_t inserted = 0;  // rows added
  bool ended = false;   // an END record was met
  // The load's transaction began and committed. False when the database is
  // closed or refused the transaction: then the load has failed.
  bool committed = false;
};

// Told of every record as it is handled, in order. Not called for END.
// Called synchronously by EquipmentDatabase::loadRecords on the thread
// that runs the load; `record` points into the source and is valid for the
// call only.
class LoadObserver {
 public:
  virtual ~LoadObserver() = default;
  virtual void onRecord(size_t number, Section section, std::string_view record,
                        RecordOutcome outcome) = 0;
};

}  // namespace didedudu

#endif  // DIDEDUDU_DB_DATA_LOADER_H_
