// Reads a telnet stream byte by byte and tells when a command is complete,
// with its parts: the option commands, the subnegotiations with their
// bodies, the two-byte commands (GA, EOR marks), and the data.
#ifndef DIDEDUDU_TELNET_TELNET_COMMAND_READER_H_
#define DIDEDUDU_TELNET_TELNET_COMMAND_READER_H_

#include <cstddef>
#include <string>

#include "telnet/telnet_scanner.h"

namespace didedudu {

namespace telnet {
inline constexpr unsigned char kGa = 249;
inline constexpr unsigned char kEorMark = 239;  // the EOR command
inline constexpr unsigned char kSuppressGoAheadOption = 3;
inline constexpr unsigned char kTerminalType = 24;
inline constexpr unsigned char kEndOfRecord = 25;
inline constexpr unsigned char kWindowSize = 31;
inline constexpr unsigned char kMsdp = 69;
inline constexpr unsigned char kGmcp = 201;
// SB TERMINAL-TYPE IS name / SEND.
inline constexpr unsigned char kTerminalTypeIs = 0;
inline constexpr unsigned char kTerminalTypeSend = 1;
}  // namespace telnet

// A value type; the state carries over from one chunk to the next. Used by
// whoever follows a stream on the UI thread.
class TelnetCommandReader {
 public:
  enum class Event {
    kNone,     // the byte is part of a command not yet complete
    kData,     // a data byte: data() (the second IAC of IAC IAC: 255)
    kOption,   // IAC verb option complete: verb(), option()
    kSub,      // IAC SB ... IAC SE complete (or cut off by a command):
               // body() holds what was between, IAC IAC undone
    kCommand,  // IAC and a command byte (GA, EOR, NOP ...): command()
  };

  // Bodies longer than this are cut (a window size or terminal type is a
  // few bytes; the rest is of no use to the reader).
  static constexpr std::size_t kMaxBody = 512;

  Event feed(unsigned char byte);

  // A subnegotiation cut off by a command gives kSub and then that
  // command's own event on the same byte; this is the second one.
  bool hasSecondEvent() const { return second_ != Event::kNone; }
  Event secondEvent() {
    const Event e = second_;
    second_ = Event::kNone;
    return e;
  }

  unsigned char data() const { return last_; }
  unsigned char verb() const { return scanner_.verb(); }
  unsigned char option() const { return last_; }
  unsigned char command() const { return last_; }
  const std::string& body() const { return body_; }
  bool inCommand() const { return scanner_.inCommand(); }
  // Between commands: any byte but IAC is plain data and changes nothing,
  // so a run of such bytes may be passed over without feeding them.
  bool betweenCommands() const {
    return !scanner_.inCommand() && !in_sub_ && !after_iac_;
  }

 private:
  TelnetScanner scanner_;
  std::string body_;
  std::string collecting_;  // the body of the subnegotiation under way
  bool after_iac_ = false;  // the last byte was an IAC in data
  bool in_sub_ = false;
  bool sub_iac_ = false;  // an IAC inside the body, not yet explained
  unsigned char last_ = 0;
  Event second_ = Event::kNone;
};

}  // namespace didedudu

#endif  // DIDEDUDU_TELNET_TELNET_COMMAND_READER_H_
