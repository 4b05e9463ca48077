/*
 * Recognises setting names and suggests a known one for a misspelling. Recognition is exact, while
 * a suggestion first strips both names down with letters and then compares them by edit distance.
 * unknownSettingText turns the result into a sentence. The name list is built at first use and not
 * changed afterwards.
 */
#include "settings/setting_names.h"

#include <algorithm>

#include "settings/proxy_settings.h"
#include "util/ascii_text.h"

namespace didedudu {
namespace {

// The letters that tell names apart: lower case, without blanks, '_' or '-'.
std::string letters(std::string_view name) {
  std::string out;
  for (char c : name)
    if (!isBlank(c) && c != '_' && c != '-') out += asciiLower(c);
  return out;
}

// Levenshtein distance; the names are short.
size_t editDistance(const std::string& a, const std::string& b) {
  // One row of the table is enough: after round i, row[j] is the distance from the first i letters
  // of `a` to the first j of `b`. At the start `a` counts as empty, so j insertions are needed.
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t above = row[j];
      // The three choices are dropping a letter, adding one, and keeping or replacing one. Swapped
      // letters cost two: "prot" to "port" is 2.
      row[j] = std::min({row[j] + 1, row[j - 1] + 1,
                         diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

std::string quoted(std::string_view name) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (char c : name) {
    if (isControlByte(c)) {
      // Unsigned, so that a byte from 0x80 up cannot give a negative index into kHex.
      const auto byte = static_cast<unsigned char>(c);
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace

const std::vector<std::string_view>& knownSettingNames() {
  // A key missing from this list is reported as unknown and never suggested. The views point at
  // constants that live as long as the program.
  static const std::vector<std::string_view> kNames = {
      kHostNameKey,   kHostPortKey,       kMasslogKey,      kListenAddressKey,
      kHostTlsKey,    kConnectTimeoutKey, kServicePortKey,  kItemCommandKey,
      kQeqCommandKey, kPopsCommandKey,    kLoadsCommandKey, kDetailCommandKey,
      kMxpKey,        kUseClipboardKey,   kKeepLinkKey,     kGameCompressionKey,
  };
  return kNames;
}

bool isKnownSettingName(std::string_view name) {
  // The size must exceed the prefix: the bare prefix names no game.
  if (name.size() > kTlsFingerprintPrefix.size() &&
      name.substr(0, kTlsFingerprintPrefix.size()) == kTlsFingerprintPrefix)
    return true;
  const auto& names = knownSettingNames();
  return std::find(names.begin(), names.end(), name) != names.end();
}

std::optional<std::string> closestSettingName(std::string_view name) {
  const std::string typed = letters(name);
  if (typed.empty()) return std::nullopt;
  // A certificate line with a misspelt prefix.
  const std::string prefix = letters(kTlsFingerprintPrefix);
  // "TLS_fingerprnt game:4000" gives "tlsfingerprntg" as its first 14 letters, 2 away from
  // "tlsfingerprint", so it is taken as a certificate line.
  if (typed.size() > prefix.size() &&
      editDistance(typed.substr(0, prefix.size()), prefix) <= 2)
    return std::string(kTlsFingerprintPrefix) + "HOST:PORT";
  const size_t allowed = typed.size() <= 5 ? 1 : 2;
  std::optional<std::string> best;
  // Starting one above the limit makes the strict comparison below do two jobs: names too far off
  // are rejected, and of equally close names the first listed wins.
  size_t best_distance = allowed + 1;
  for (std::string_view known : knownSettingNames()) {
    const size_t distance = editDistance(typed, letters(known));
    if (distance < best_distance) {
      best_distance = distance;
      best = std::string(known);
    }
  }
  return best;
}

std::string unknownSettingText(std::string_view name) {
  std::string text = "unknown setting " + quoted(name);
  if (std::optional<std::string> meant = closestSettingName(name))
    text += " (did you mean \"" + *meant + "\"?)";
  return text;
}

}  // namespace didedudu
