// A setting whose value cannot be used, told the way both front ends show
// it: the setting's name, its value, what is wrong and what is allowed.
#ifndef DIDEDUDU_SETTINGS_SETTING_PROBLEM_H_
#define DIDEDUDU_SETTINGS_SETTING_PROBLEM_H_

#include <string>
#include <string_view>
#include <tuple>

namespace didedudu {

// A value type.
struct SettingProblem {
  std::string setting;  // the value name: "service port"
  std::string value;    // the value, ready to show (see showSettingValue)
  std::string fault;    // what is wrong: "out of range"
  std::string allowed;  // what the setting takes: "0 to 65535"

  // "service port = 70000: out of range; allowed: 0 to 65535"
  std::string text() const {
    return setting + " = " + value + ": " + fault + "; allowed: " + allowed;
  }
  bool operator==(const SettingProblem& o) const {
    return std::tie(setting, value, fault, allowed) ==
           std::tie(o.setting, o.value, o.fault, o.allowed);
  }
};

// A value as a problem shows it: as it is when it is one run of printable
// bytes, otherwise in double quotes with \" \\ and \xNN for control bytes,
// so that an empty value or one with blanks can be seen. Values longer than
// 64 bytes are cut and end in "...".
std::string showSettingValue(std::string_view value);

}  // namespace didedudu

#endif  // DIDEDUDU_SETTINGS_SETTING_PROBLEM_H_
