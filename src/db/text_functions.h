// SQL functions of the program's own, registered on every database it
// opens.
#ifndef DIDEDUDU_DB_TEXT_FUNCTIONS_H_
#define DIDEDUDU_DB_TEXT_FUNCTIONS_H_

struct sqlite3;

namespace didedudu {

// Called by EquipmentDatabase on each connection it prepares, on the
// thread that opens it; `db` is borrowed for the call and the functions
// live as long as the connection.
//
// Registers holds(TEXT, WORD): 1 when WORD occurs in TEXT as bytes, ASCII
// letters in either case, else 0; NULL when either is NULL. No character
// is a wildcard, and an empty WORD occurs everywhere. The search words of
// item, details, pops and loads are matched with it. Pure, so player SQL
// may call it too. False when SQLite refuses the registration.
bool registerTextFunctions(sqlite3* db);

}  // namespace didedudu

#endif  // DIDEDUDU_DB_TEXT_FUNCTIONS_H_
