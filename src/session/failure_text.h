// The words the front ends show for what the floors below report: the
// error boxes of the tray program and the error lines of the console say
// the same, so both take their text from here. The floors below return
// only what happened (a RelayFailure, a Status); nothing here is sent to a
// player (the relay's own "DideduDU: ..." lines stay with the relay).
// Pure functions: any thread.
#ifndef DIDEDUDU_SESSION_FAILURE_TEXT_H_
#define DIDEDUDU_SESSION_FAILURE_TEXT_H_

#include <string>

#include "relay/relay_ui.h"
#include "util/status.h"

namespace didedudu {

// The database could not be opened; start-up ends.
inline constexpr char kDbInitFailedMessage[] = "failed to init db subsystem";
// The data set inside the program is missing or damaged; the program goes
// on with what did load.
inline constexpr char kCorruptExeMessage[] =
    "Corrupt exe, please download a new copy";

// What start-up says about a Status of startDatabase (its failure or one
// of its notices): kDbInitFailedMessage, kCorruptExeMessage, or the
// notice's own message for a file found but not used.
std::string databaseStartText(const Status& status);

// The box text of a relay failure, as the error box shows it: "Failed to
// bind to service port", "Failed to connect to Orlith (error 111)" (the
// number is why.systemError()).
std::string relayFailureText(RelayFailure failure, const Status& why);

}  // namespace didedudu

#endif  // DIDEDUDU_SESSION_FAILURE_TEXT_H_
