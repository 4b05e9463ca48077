/*
 * Turns data values into text fit for a reply, and a marked-up reply back into plain text. On the
 * way out, appendData filters, escapes and cuts each value, and appendSendLink builds its links on
 * top of it; escapeMxp uses the same entities but neither filters nor cuts. On the way back,
 * stripMarkup undoes tags and entities. Nothing is kept between calls.
 */
#include "present/reply_markup.h"

#include "util/ascii_text.h"

namespace didedudu {

void dropTrailingChar(std::string* reply, char c) {
  if (!reply->empty() && reply->back() == c) reply->pop_back();
}

namespace {

// The entity that stands for `c` in MXP text, or empty when `c` needs none.
std::string_view entityFor(char c) {
  switch (c) {
    case '&':
      return "&amp;";
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    case '"':
      return "&quot;";
    default:
      return {};
  }
}

}  // namespace

std::string escapeMxp(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const std::string_view entity = entityFor(c);
    if (entity.empty()) {
      out += c;
    } else {
      out += entity;
    }
  }
  return out;
}

void appendData(std::string* out, std::string_view text, bool mxp) {
  // Counts bytes as written, so in MXP mode 102 ampersands take 510 of the 512 bytes and the
  // 103rd, needing 5, ends the value.
  size_t room = kMaxDataBytes;
  for (char c : text) {
    if (isControlByte(c)) continue;
    const std::string_view entity = mxp ? entityFor(c) : std::string_view();
    const size_t size = entity.empty() ? 1 : entity.size();
    // Stops instead of skipping, so that no shorter character from further on lands after the gap.
    if (size > room) break;
    room -= size;
    if (entity.empty()) {
      *out += c;
    } else {
      *out += entity;
    }
  }
}

bool appendSendLink(std::string* out,
                    std::initializer_list<std::string_view> commands,
                    std::string_view hints, std::string_view text,
                    LinkPrefix prefix) {
  // Checks every command before anything is written, so a refused link leaves no prefix or half a
  // tag behind.
  for (std::string_view command : commands) {
    if (command.find('|') != std::string_view::npos) {
      appendData(out, text, true);
      return false;
    }
  }
  if (prefix == LinkPrefix::kLineMode) *out += kLineModePrefix;
  *out += "<send \"";
  bool first = true;
  for (std::string_view command : commands) {
    if (!first) *out += '|';
    first = false;
    appendData(out, command, true);
  }
  *out += "\" \"";
  *out += hints;
  *out += "\">";
  appendData(out, text, true);
  *out += "</send>";
  return true;
}

namespace {

// Turns &amp; &lt; &gt; &quot; back into their characters; any other '&'
// stays as it is.
std::string decodeEntities(std::string_view text) {
  static constexpr struct {
    std::string_view entity;
    char c;
  } kEntities[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}};
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    bool decoded = false;
    if (text[i] == '&') {
      for (const auto& e : kEntities) {
        if (text.substr(i, e.entity.size()) == e.entity) {
          out += e.c;
          i += e.entity.size();
          decoded = true;
          break;
        }
      }
    }
    // The scan moves past what it decoded, so "&amp;lt;" becomes "&lt;" and not "<".
    if (!decoded) out += text[i++];
  }
  return out;
}

}  // namespace

std::string stripMarkup(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool in_tag = false;
  for (char c : text) {
    if (c == '<') {
      in_tag = true;
      continue;
    }
    // Tested before the flag is cleared, so the '>' that closes a tag is dropped with it.
    if (!in_tag) out += c;
    if (c == '>') in_tag = false;
  }
  if (out.size() > kLineModePrefix.size() && out[0] == '\x1b')
    out.erase(0, kLineModePrefix.size());
  // Decoding comes last: an escaped '<' in the data would otherwise be taken for a tag and swallow
  // the text after it.
  return decodeEntities(out);
}

}  // namespace didedudu
