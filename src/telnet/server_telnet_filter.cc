#include "telnet/server_telnet_filter.h"

namespace didedudu {
namespace {

bool isCompression(unsigned char option) {
  return option == telnet::kCompress1 || option == telnet::kCompress2 ||
         option == telnet::kCompress3;
}

}  // namespace

void ServerTelnetFilter::feed(std::string_view chunk, std::string* to_client,
                              std::string* to_server) {
  for (size_t i = 0; i < chunk.size(); ++i) {
    if (held_.empty() && scanner_.passesPlainBytes()) {
      // Up to the next IAC, data or a subnegotiation's body, everything
      // goes through (or, for a compression marker, is dropped) in one
      // piece.
      size_t iac = chunk.find(static_cast<char>(telnet::kIac), i);
      if (iac == std::string_view::npos) iac = chunk.size();
      if (!dropping_sub_) to_client->append(chunk.data() + i, iac - i);
      i = iac;
      if (i == chunk.size()) break;
    }
    const char c = chunk[i];
    const auto byte = static_cast<unsigned char>(c);
    const TelnetScanner::Kind kind = scanner_.feed(byte);
    bool broke = scanner_.brokeSubnegotiation();
    if (dropping_sub_) {
      // A compression marker: none of it reaches the client.
      if (!broke) {
        if (scanner_.endedSubnegotiation()) dropping_sub_ = false;
        continue;
      }
      // Left open by a command, whose IAC was dropped with it; the client
      // never saw the subnegotiation, so there is nothing to close.
      dropping_sub_ = false;
      held_.assign(1, static_cast<char>(telnet::kIac));
      broke = false;
    }
    if (held_.empty()) {
      // Nothing is held only in data or a subnegotiation's body, where an
      // IAC may begin a command that needs holding (in a subnegotiation it
      // may end a broken one and begin an offer).
      if (byte == telnet::kIac)
        held_ += c;
      else
        *to_client += c;
      continue;
    }
    if (broke) {
      // The game never closed its subnegotiation; the client's parser
      // would stay inside it and swallow the game's text, so it is closed
      // here, and the held IAC begins a command of its own.
      *to_client += static_cast<char>(telnet::kIac);
      *to_client += static_cast<char>(telnet::kSe);
    }
    if (kind == TelnetScanner::Kind::kOptionVerb) {
      const unsigned char verb = scanner_.verb();
      held_.clear();
      if (verb == telnet::kWill && isCompression(byte)) {
        // Only the game's own stream, in the current protocol, is taken.
        // The proxy's own business: not recorded, so a client that takes
        // over a kept link is never told of compression.
        const bool take = byte == telnet::kCompress2 && accept_compression_;
        const unsigned char answer = take ? telnet::kDo : telnet::kDont;
        *to_server += static_cast<char>(telnet::kIac);
        *to_server += static_cast<char>(answer);
        *to_server += c;
        continue;
      }
      if (record_ != nullptr) record_->gameSaid(verb, byte);
      if (byte == telnet::kMxp && mxp_ != nullptr &&
          (verb == telnet::kWill || verb == telnet::kWont)) {
        mxp_->fromGame(verb, to_client, to_server);
        continue;
      }
      if (byte == telnet::kEcho) {
        if (verb == telnet::kWill) game_echoes_ = true;
        if (verb == telnet::kWont) game_echoes_ = false;
      }
      *to_client += static_cast<char>(telnet::kIac);
      *to_client += static_cast<char>(verb);
      *to_client += c;
      continue;
    }
    if (held_.size() == 2 &&
        static_cast<unsigned char>(held_[1]) == telnet::kSb) {
      if (scanner_.subOption() < 0) {
        // An IAC first in the body, which may end or break it: IAC SB is
        // the client's, and this IAC waits like any in a subnegotiation.
        *to_client += held_;
        held_.assign(1, c);
        continue;
      }
      // The option of IAC SB: a compression marker is dropped whole.
      held_.clear();
      if (isCompression(byte)) {
        dropping_sub_ = true;
        continue;
      }
      *to_client += static_cast<char>(telnet::kIac);
      *to_client += static_cast<char>(telnet::kSb);
      *to_client += c;
      continue;
    }
    held_ += c;
    // IAC and a verb wait for the option, IAC SB for its option. Anything
    // else is complete.
    if (scanner_.awaitingOption() ||
        (byte == telnet::kSb && scanner_.inSubnegotiationBody()))
      continue;
    *to_client += held_;
    held_.clear();
  }
}

}  // namespace didedudu
