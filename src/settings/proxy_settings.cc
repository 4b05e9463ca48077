#include "settings/proxy_settings.h"

#include <tuple>

namespace didedudu {
namespace {

void readText(SettingsStore& store, const char* name, std::string* setting) {
  std::optional<std::string> value = store.readText(name);
  if (!value || value->size() > kMaxTextValue) return;
  // The registry may hold bytes past a zero; the setting ends at the first.
  *setting = value->substr(0, value->find('\0'));
}

void readNumber(SettingsStore& store, const char* name, int32_t* setting) {
  if (std::optional<uint32_t> value = store.readNumber(name))
    *setting = static_cast<int32_t>(*value);
}

void readFlag(SettingsStore& store, const char* name, bool* setting) {
  if (std::optional<uint32_t> value = store.readNumber(name))
    *setting = *value != 0;
}

auto tie(const ProxySettings& s) {
  return std::tie(s.host_name, s.host_port, s.service_port, s.item_command,
                  s.qeq_command, s.pops_command, s.loads_command,
                  s.detail_command, s.mxp, s.use_clipboard, s.masslog,
                  s.listen_address, s.connect_timeout);
}

}  // namespace

void ProxySettings::load(SettingsStore& store) {
  *this = ProxySettings();
  readText(store, kHostNameKey, &host_name);
  readText(store, kItemCommandKey, &item_command);
  readText(store, kQeqCommandKey, &qeq_command);
  readText(store, kDetailCommandKey, &detail_command);
  readText(store, kPopsCommandKey, &pops_command);
  readText(store, kLoadsCommandKey, &loads_command);
  readText(store, kListenAddressKey, &listen_address);
  readNumber(store, kHostPortKey, &host_port);
  readNumber(store, kServicePortKey, &service_port);
  readNumber(store, kConnectTimeoutKey, &connect_timeout);
  readFlag(store, kMxpKey, &mxp);
  readFlag(store, kUseClipboardKey, &use_clipboard);
  readFlag(store, kMasslogKey, &masslog);
}

bool ProxySettings::save(SettingsStore& store) const {
  if (!store.beginWrite()) return false;
  store.writeNumber(kServicePortKey, static_cast<uint32_t>(service_port));
  store.writeText(kPopsCommandKey, pops_command);
  store.writeText(kLoadsCommandKey, loads_command);
  store.writeText(kItemCommandKey, item_command);
  store.writeText(kQeqCommandKey, qeq_command);
  store.writeText(kDetailCommandKey, detail_command);
  store.writeNumber(kMxpKey, mxp ? 1 : 0);
  store.writeNumber(kUseClipboardKey, use_clipboard ? 1 : 0);
  store.endWrite();
  return true;
}

bool ProxySettings::operator==(const ProxySettings& o) const {
  return tie(*this) == tie(o);
}

}  // namespace didedudu
