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
// state carries over from one chunk to the next. A value type without I/O,
// used on its owner's thread (the UI thread for the relay's streams).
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
  // the body of a subnegotiation), so a run of such bytes can be skipped.
  bool passesPlainBytes() const {
    return state_ == State::kData || state_ == State::kSub;
  }
  // True after IAC and a verb, while the option is still to come.
  bool awaitingOption() const { return state_ == State::kOption; }
  // True inside IAC SB ... IAC SE, its closing IAC included.
  bool inSubnegotiation() const {
    return state_ == State::kSub || state_ == State::kSubIac;
  }
  // True when the byte just fed ended a subnegotiation that was never
  // closed: IAC followed by neither SE nor IAC inside it. That IAC begins a
  // command of its own, of which this byte is the second.
  bool brokeSubnegotiation() const { return broke_sub_; }

 private:
  enum class State : std::uint8_t { kData, kIac, kOption, kSub, kSubIac };
  State state_ = State::kData;
  unsigned char verb_ = 0;
  bool broke_sub_ = false;
};

}  // namespace didedudu

#endif  // DIDEDUDU_TELNET_TELNET_SCANNER_H_
