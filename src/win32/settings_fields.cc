#include "win32/settings_fields.h"

#include <cstring>
#include <tuple>

#include "settings/settings_check.h"

namespace didedudu {

SettingsFields SettingsFields::from(const ProxySettings& s) {
  SettingsFields f;
  f.service_port = static_cast<uint32_t>(s.service_port);
  f.item_command = s.item_command;
  f.qeq_command = s.qeq_command;
  f.pops_command = s.pops_command;
  f.loads_command = s.loads_command;
  f.detail_command = s.detail_command;
  f.mxp = s.mxp;
  f.use_clipboard = s.use_clipboard;
  f.keep_link = static_cast<uint32_t>(s.keep_link);
  f.host_name = s.host_name;
  f.host_port = static_cast<uint32_t>(s.host_port);
  f.tls = s.tls;
  f.game_compression = s.game_compression;
  return f;
}

bool SettingsFields::operator==(const SettingsFields& o) const {
  auto tie = [](const SettingsFields& f) {
    return std::tie(f.service_port, f.item_command, f.qeq_command,
                    f.pops_command, f.loads_command, f.detail_command, f.mxp,
                    f.use_clipboard, f.keep_link, f.host_name, f.host_port,
                    f.tls, f.game_compression);
  };
  return tie(*this) == tie(o);
}

std::vector<SettingProblem> checkSettingsFields(
    std::string_view port_text, SettingsFields* fields,
    std::optional<std::string_view> host_port_text,
    std::optional<std::string_view> keep_text) {
  // Checking goes on after a fault, so one pass can report several fields. The dialog puts the
  // caret in the field of the first problem, so the order here decides which: host name, host
  // port, service port, words, keep link.
  std::vector<SettingProblem> problems;
  if (host_port_text) {
    const std::string& name = fields->host_name;
    const char* fault = nullptr;
    if (name.empty()) {
      fault = "empty";
    } else if (name.size() > kMaxTextValue) {
      fault = "longer than 255 characters";
    } else {
      // The cast keeps bytes from 128 up out of the blank test: where char is signed, 0xE9 would
      // be -23 and count as below ' '.
      for (char c : name)
        if (static_cast<unsigned char>(c) <= ' ' || c == 127)
          fault = "holds a blank or a control character";
    }
    if (fault != nullptr)
      problems.push_back({kHostNameKey, showSettingValue(name), fault,
                          "a host name or address"});
    SettingProblem host_port_problem;
    if (std::optional<int32_t> port =
            parsePortText(kHostPortKey, *host_port_text, &host_port_problem))
      fields->host_port = static_cast<uint32_t>(*port);
    else
      problems.push_back(host_port_problem);
  }
  SettingProblem port_problem;
  // A text that fails leaves service_port as it was, so the fields are fit to apply only when no
  // problem comes back.
  if (std::optional<int32_t> port =
          parsePortText(kServicePortKey, port_text, &port_problem))
    fields->service_port = static_cast<uint32_t>(*port);
  else
    problems.push_back(port_problem);
  // The words, checked in a record whose other settings keep the rules.
  ProxySettings candidate;
  candidate.item_command = fields->item_command;
  candidate.qeq_command = fields->qeq_command;
  candidate.pops_command = fields->pops_command;
  candidate.loads_command = fields->loads_command;
  candidate.detail_command = fields->detail_command;
  for (SettingProblem& problem : checkSettings(candidate))
    problems.push_back(std::move(problem));
  if (keep_text) {
    SettingProblem keep_problem;
    if (std::optional<int32_t> keep =
            parsePortText(kKeepLinkKey, *keep_text, &keep_problem))
      fields->keep_link = static_cast<uint32_t>(*keep);
    else
      problems.push_back(keep_problem);
  }
  return problems;
}

std::optional<Status> applySettingsFields(
    const SettingsFields& fields, ProxySettings* settings,
    const std::function<void()>& restart_listener,
    const std::function<Status()>& save) {
  if (fields == SettingsFields::from(*settings)) return std::nullopt;
  if (fields.service_port != static_cast<uint32_t>(settings->service_port)) {
    settings->service_port = static_cast<int32_t>(fields.service_port);
    // The new port takes effect before the other fields: a connected
    // client is dropped and the listener moves now.
    if (restart_listener) restart_listener();
  }
  settings->item_command = fields.item_command;
  settings->qeq_command = fields.qeq_command;
  settings->detail_command = fields.detail_command;
  settings->pops_command = fields.pops_command;
  settings->loads_command = fields.loads_command;
  settings->use_clipboard = fields.use_clipboard;
  settings->mxp = fields.mxp;
  settings->keep_link = static_cast<int32_t>(fields.keep_link);
  settings->host_name = fields.host_name;
  settings->host_port = static_cast<int32_t>(fields.host_port);
  settings->tls = fields.tls;
  settings->game_compression = fields.game_compression;
  return save ? save() : Status();
}

std::string saveFailureText(const Status& why) {
  return "The settings could not be saved (" + why.message() +
         "). They are in force until DideduDU exits; the next start will "
         "not have them.";
}

std::string dialogProblemText(
    const SettingProblem& problem,
    const std::function<std::string(std::string_view setting)>& label) {
  SettingProblem shown = problem;
  if (std::string own = label(problem.setting); !own.empty())
    shown.setting = std::move(own);
  // The other settings a fault may name: those the dialog shows.
  static constexpr const char* kNamed[] = {
      kHostNameKey,     kHostPortKey,      kServicePortKey,
      kItemCommandKey,  kQeqCommandKey,    kPopsCommandKey,
      kLoadsCommandKey, kDetailCommandKey, kKeepLinkKey};
  for (const char* name : kNamed) {
    const std::string other = label(name);
    if (other.empty()) continue;
    for (std::string* text : {&shown.fault, &shown.allowed}) {
      for (size_t at = text->find(name); at != std::string::npos;
           at = text->find(name, at + other.size()))
        text->replace(at, std::strlen(name), other);
    }
  }
  return shown.text();
}

}  // namespace didedudu
