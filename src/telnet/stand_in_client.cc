/*
 * Two byte-by-byte followers of a telnet stream, each with its own command reader and a borrowed
 * option record. One consumes the game's output, keeping text and letting the record write the
 * answers. The other copies a client's input through to the game while reporting its commands to
 * the record. startClient() comes before a new client's bytes are fed.
 */
#include "telnet/stand_in_client.h"

namespace didedudu {

void StandInClient::feed(std::string_view bytes, std::string* kept,
                         std::string* to_game) {
  for (char c : bytes) {
    TelnetCommandReader::Event event =
        reader_.feed(static_cast<unsigned char>(c));
    handle(event, kept, to_game);
    // The cut-off subnegotiation is handled first, so answers keep stream order.
    if (reader_.hasSecondEvent()) handle(reader_.secondEvent(), kept, to_game);
  }
}

void StandInClient::handle(TelnetCommandReader::Event event, std::string* kept,
                           std::string* to_game) {
  switch (event) {
    case TelnetCommandReader::Event::kNone:
      return;
    case TelnetCommandReader::Event::kData: {
      const unsigned char byte = reader_.data();
      if (byte == telnet::kIac) *kept += static_cast<char>(telnet::kIac);
      *kept += static_cast<char>(byte);
      return;
    }
    case TelnetCommandReader::Event::kOption:
      record_->answerGame(reader_.verb(), reader_.option(), to_game);
      return;
    case TelnetCommandReader::Event::kSub:
      record_->answerGameSub(reader_.body(), to_game);
      return;
    case TelnetCommandReader::Event::kCommand: {
      const unsigned char command = reader_.command();
      if (command == telnet::kGa || command == telnet::kEorMark) {
        *kept += static_cast<char>(telnet::kIac);
        *kept += static_cast<char>(command);
      }
      return;
    }
  }
}

void ClientTelnetWatch::startClient(bool took_over) {
  // A fresh reader keeps a command the previous client left half sent from swallowing this one's
  // first bytes.
  reader_ = TelnetCommandReader();
  took_over_ = took_over;
  record_->clientJoined();
}

void ClientTelnetWatch::feed(std::string_view bytes, std::string* to_game) {
  // *to_game may already hold earlier output; only bytes past this mark may be taken back below.
  const std::size_t start = to_game->size();
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (reader_.betweenCommands()) {
      // Typed text and pastes are runs of data: taken whole, up to the
      // next IAC.
      const std::size_t iac = bytes.find(static_cast<char>(telnet::kIac), i);
      const std::size_t end =
          iac == std::string_view::npos ? bytes.size() : iac;
      to_game->append(bytes.data() + i, end - i);
      // The loop resumes on the IAC itself, which the reader must see.
      i = end;
      if (i == bytes.size()) break;
    }
    const char c = bytes[i];
    *to_game += c;
    TelnetCommandReader::Event event =
        reader_.feed(static_cast<unsigned char>(c));
    if (event == TelnetCommandReader::Event::kSub)
      record_->clientSub(reader_.body());
    if (reader_.hasSecondEvent()) event = reader_.secondEvent();
    if (event != TelnetCommandReader::Event::kOption) continue;
    const unsigned char verb = reader_.verb();
    const unsigned char option = reader_.option();
    // Asked before clientSaid(), so the command is compared with what was agreed earlier. A repeat
    // such as IAC DO 3 has already been copied byte by byte, so its three bytes are cut off the
    // end again.
    const bool repeat = took_over_ && record_->repeatsAgreed(verb, option);
    if (!repeat) record_->clientSaid(verb, option);
    // The whole command is in this call's output (see the class comment).
    if (repeat && to_game->size() - start >= 3)
      to_game->resize(to_game->size() - 3);
  }
}

}  // namespace didedudu
