#include "session/database_start.h"

namespace didedudu {

DatabaseStart startDatabase(EquipmentDatabase& db,
                            const ProxySettings& settings,
                            std::optional<std::string_view> embedded) {
  DatabaseStart result;
  result.opened = db.open();
  if (!result.opened) return result;
  // Failures of the user file are the player's to find (--check-data);
  // they do not stop start-up.
  db.loadUserDataFile(settings.masslog);
  result.embedded_loaded = db.loadEmbeddedDataSet(settings.masslog, embedded);
  return result;
}

}  // namespace didedudu
