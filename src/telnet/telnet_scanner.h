// Follows the telnet commands in a byte stream across chunk boundaries.
#ifndef DIDEDUDU_TELNET_TELNET_SCANNER_H_
#define DIDEDUDU_TELNET_TELNET_SCANNER_H_

#include <cstdint>

namespace didedudu {

namespace telnet {
inline constexpr unsigned char kIac = 255;
inline constexpr unsigned char kDont = 254;
inline constexpr unsigned char kDo = 253;
inline constexpr unsigned char kWont = 252;
inline constexpr unsigned char kWill = 251;
inline constexpr unsigned char kSb = 250;
inline constexpr unsigned char kSe = 240;
inline constexpr unsigned char kEcho = 1;
// Compression of the game's stream (two protocol versions) and of the
// client's stream.
inline constexpr unsigned char kCompress1 = 85;
inline constexpr unsigned char kCompress2 = 86;
inline constexpr unsigned char kCompress3 = 87;
}  // namespace telnet

// Classifies each byte of a stream as data or part of a command: IAC with
// a command byte, IAC with WILL/WONT/DO/DONT and an option, or a
// subnegotiation IAC SB ... IAC SE. IAC IAC is one data byte 255. The
// state carries over from one chunk to the next. One quirk of the oldest
// compression protocol is known: its start, IAC SB 85 WILL SE, ends
// without an IAC before the SE, and is taken as a whole subnegotiation. A value
// type without I/O, used on its owner's thread (the UI thread for the relay's
// streams).
class TelnetScanner {
 public:
  enum class Kind {
    kData,        // a data byte (for IAC IAC: the second IAC)
    kCommand,     // inside a command or subnegotiation
    kOptionVerb,  // the byte is the option of IAC WILL/WONT/DO/DONT;
                  // verb() tells which verb
  };

  // Feeds one byte and says what it was.
  Kind feed(unsigned char byte);
  // After kOptionVerb: the verb (telnet::kWill ... telnet::kDont).
  unsigned char verb() const { return verb_; }
  // True between an IAC and the end of the command it starts.
  bool inCommand() const { return state_ != State::kData; }
  // True when any byte but IAC leaves the state as it is (plain data, or
  // the body of a subnegotiation past its option and, for option 85, past
  // the place where its quirky end could come), so a run of such bytes can
  // be skipped.
  bool passesPlainBytes() const {
    return state_ == State::kData || (state_ == State::kSub && settled_);
  }
  // True after IAC and a verb, while the option is still to come.
  bool awaitingOption() const { return state_ == State::kOption; }
  // True inside the body of IAC SB ... IAC SE, where an IAC may end it.
  bool inSubnegotiationBody() const { return state_ == State::kSub; }
  // True inside IAC SB ... IAC SE, its closing IAC included.
  bool inSubnegotiation() const {
    return state_ == State::kSub || state_ == State::kSubIac;
  }
  // True when the byte just fed ended a subnegotiation that was never
  // closed: IAC followed by neither SE nor IAC inside it. That IAC begins a
  // command of its own, of which this byte is the second.
  bool brokeSubnegotiation() const { return broke_sub_; }
  // True when the byte just fed ended a subnegotiation in order (IAC SE,
  // or the SE of IAC SB 85 WILL SE).
  bool endedSubnegotiation() const { return ended_sub_; }
  // Inside or just after a subnegotiation: its option, the first byte of
  // its body; -1 while none has come.
  int subOption() const { return sub_option_; }

 private:
  enum class State : std::uint8_t { kData, kIac, kOption, kSub, kSubIac };
  // A byte of a subnegotiation's body (IAC IAC counted as one).
  void noteBodyByte(unsigned char byte);
  State state_ = State::kData;
  unsigned char verb_ = 0;
  bool broke_sub_ = false;
  bool ended_sub_ = false;
  int sub_option_ = -1;
  std::uint8_t sub_bytes_ = 0;  // body bytes seen, counted up to 2
  bool settled_ = false;        // no quirk of the body can come any more
};

}  // namespace didedudu

#endif  // DIDEDUDU_TELNET_TELNET_SCANNER_H_
