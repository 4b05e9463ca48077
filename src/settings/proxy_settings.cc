/*
 * Moves the settings record between memory and a SettingsStore. Loading goes through three small
 * readers that share one problem list: each asks the store for a value by name and leaves the
 * field alone when nothing usable comes back. Range and word rules are not applied here, so a
 * loaded record still has to go through checkSettings. Both save methods run the same writer
 * between beginWrite and endWrite.
 */
#include "settings/proxy_settings.h"

#include <tuple>

#include "settings/settings_check.h"

namespace didedudu {
namespace {

using Problems = std::vector<SettingProblem>;

// A missing value is no problem: *setting stays as it was, which during load means the default.
// Without a zero byte, find gives npos and substr takes the whole value.
void readText(SettingsStore& store, const char* name, std::string* setting,
              Problems* problems) {
  std::optional<std::string> value = store.readText(name);
  if (!value) return;
  // The length is that of the whole stored value, before the cut at the first zero: 300 bytes with
  // a zero at byte 10 are still refused.
  if (value->size() > kMaxTextValue) {
    problems->push_back({name, showSettingValue(*value),
                         "longer than 255 characters",
                         "at most 255 characters"});
    return;
  }
  // The registry may hold bytes past a zero; the setting ends at the first.
  *setting = value->substr(0, value->find('\0'));
}

// The value as a number; when the store holds something else under the
// name, that is told and nullopt returned.
std::optional<uint32_t> readNumberValue(SettingsStore& store, const char* name,
                                        Problems* problems) {
  std::optional<uint32_t> value = store.readNumber(name);
  if (value) return value;
  // The second read tells a value of the wrong kind from a missing one; when both reads give
  // nullopt, nothing is reported.
  if (std::optional<std::string> text = store.readText(name))
    problems->push_back(unreadableNumberProblem(name, *text));
  return std::nullopt;
}

// Keeps the bits and checks no range: a stored 4294967295 becomes -1, and checkPort casts it back
// to show the stored number.
void readNumber(SettingsStore& store, const char* name, int32_t* setting,
                Problems* problems) {
  if (std::optional<uint32_t> value = readNumberValue(store, name, problems))
    *setting = static_cast<int32_t>(*value);
}

// A stored 2 counts as on, and a later save writes it back as 1.
void readFlag(SettingsStore& store, const char* name, bool* setting,
              Problems* problems) {
  if (std::optional<uint32_t> value = readNumberValue(store, name, problems))
    *setting = *value != 0;
}

// The tuple holds references into `s`, so it must not outlive the record. A field left out here
// would let two records that differ in it compare equal.
auto tie(const ProxySettings& s) {
  return std::tie(s.host_name, s.host_port, s.service_port, s.item_command,
                  s.qeq_command, s.pops_command, s.loads_command,
                  s.detail_command, s.mxp, s.use_clipboard, s.masslog,
                  s.listen_address, s.connect_timeout, s.keep_link, s.tls,
                  s.game_compression);
}

// The ten saved values, inside a batch.
void writeSaved(const ProxySettings& s, SettingsStore& store) {
  store.writeNumber(kServicePortKey, static_cast<uint32_t>(s.service_port));
  store.writeText(kPopsCommandKey, s.pops_command);
  store.writeText(kLoadsCommandKey, s.loads_command);
  store.writeText(kItemCommandKey, s.item_command);
  store.writeText(kQeqCommandKey, s.qeq_command);
  store.writeText(kDetailCommandKey, s.detail_command);
  store.writeNumber(kMxpKey, s.mxp ? 1 : 0);
  store.writeNumber(kUseClipboardKey, s.use_clipboard ? 1 : 0);
  store.writeNumber(kKeepLinkKey, static_cast<uint32_t>(s.keep_link));
  store.writeNumber(kGameCompressionKey, s.game_compression ? 1 : 0);
}

}  // namespace

// The reset comes first so that a second load drops values since removed from the store. Problems
// come out in reading order: texts, numbers, flags.
std::vector<SettingProblem> ProxySettings::load(SettingsStore& store) {
  *this = ProxySettings();
  Problems problems;
  readText(store, kHostNameKey, &host_name, &problems);
  readText(store, kItemCommandKey, &item_command, &problems);
  readText(store, kQeqCommandKey, &qeq_command, &problems);
  readText(store, kDetailCommandKey, &detail_command, &problems);
  readText(store, kPopsCommandKey, &pops_command, &problems);
  readText(store, kLoadsCommandKey, &loads_command, &problems);
  readText(store, kListenAddressKey, &listen_address, &problems);
  readNumber(store, kHostPortKey, &host_port, &problems);
  readNumber(store, kServicePortKey, &service_port, &problems);
  readNumber(store, kConnectTimeoutKey, &connect_timeout, &problems);
  readNumber(store, kKeepLinkKey, &keep_link, &problems);
  readFlag(store, kMxpKey, &mxp, &problems);
  readFlag(store, kUseClipboardKey, &use_clipboard, &problems);
  readFlag(store, kMasslogKey, &masslog, &problems);
  readFlag(store, kHostTlsKey, &tls, &problems);
  readFlag(store, kGameCompressionKey, &game_compression, &problems);
  return problems;
}

// When beginWrite refuses, nothing is written and endWrite is not called. Otherwise the result is
// endWrite's, because the single writes report nothing.
Status ProxySettings::save(SettingsStore& store) const {
  if (Status opened = store.beginWrite(); !opened.ok()) return opened;
  writeSaved(*this, store);
  return store.endWrite();
}

Status ProxySettings::saveWithGameServer(SettingsStore& store) const {
  if (Status opened = store.beginWrite(); !opened.ok()) return opened;
  writeSaved(*this, store);
  // Written before endWrite, so the game server belongs to the same batch as the other values and
  // shares its result.
  store.writeText(kHostNameKey, host_name);
  store.writeNumber(kHostPortKey, static_cast<uint32_t>(host_port));
  store.writeNumber(kHostTlsKey, tls ? 1 : 0);
  return store.endWrite();
}

bool ProxySettings::operator==(const ProxySettings& o) const {
  return tie(*this) == tie(o);
}

}  // namespace didedudu
