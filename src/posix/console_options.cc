#include "posix/console_options.h"

#include <functional>

#include "settings/proxy_settings.h"
#include "settings/settings_check.h"

namespace didedudu {
namespace {

struct Option {
  const char* name;
  bool takes_value;
  // Applies the option; false when its value is unusable, with the reason
  // in *why when there is more to say than that.
  std::function<bool(ConsoleOptions&, const std::string&, std::string* why)>
      apply;
};

// A number option checked by the rule of the setting it overrides, so that
// the command line takes exactly what the settings file takes.
bool parsePortOption(const char* setting, const std::string& text,
                     std::optional<int32_t>* out, std::string* why) {
  SettingProblem problem;
  *out = parsePortText(setting, text, &problem);
  if (!*out) *why = problem.text();
  return out->has_value();
}

const std::vector<Option>& options() {
  static const std::vector<Option> kOptions = {
      {"--query", true,
       [](ConsoleOptions& o, const std::string& v, std::string*) {
         o.queries.push_back(v);
         return true;
       }},
      {"--mxp", false,
       [](ConsoleOptions& o, const std::string&, std::string*) {
         o.mxp = true;
         return true;
       }},
      {"--no-mxp", false,
       [](ConsoleOptions& o, const std::string&, std::string*) {
         o.mxp = false;
         return true;
       }},
      {"--tls", false,
       [](ConsoleOptions& o, const std::string&, std::string*) {
         o.tls = true;
         return true;
       }},
      {"--no-tls", false,
       [](ConsoleOptions& o, const std::string&, std::string*) {
         o.tls = false;
         return true;
       }},
      {"--compress", false,
       [](ConsoleOptions& o, const std::string&, std::string*) {
         o.compress = true;
         return true;
       }},
      {"--no-compress", false,
       [](ConsoleOptions& o, const std::string&, std::string*) {
         o.compress = false;
         return true;
       }},
      {"--config", true,
       [](ConsoleOptions& o, const std::string& v, std::string*) {
         o.config = v;
         return true;
       }},
      {"--host", true,
       [](ConsoleOptions& o, const std::string& v, std::string*) {
         o.host = v;
         return !v.empty();
       }},
      {"--host-port", true,
       [](ConsoleOptions& o, const std::string& v, std::string* why) {
         return parsePortOption(kHostPortKey, v, &o.host_port, why);
       }},
      {"--port", true,
       [](ConsoleOptions& o, const std::string& v, std::string* why) {
         return parsePortOption(kServicePortKey, v, &o.port, why);
       }},
      {"--listen", true,
       [](ConsoleOptions& o, const std::string& v, std::string*) {
         o.listen = v;
         return !v.empty();
       }},
      {"--keep-link", true,
       [](ConsoleOptions& o, const std::string& v, std::string* why) {
         return parsePortOption(kKeepLinkKey, v, &o.keep_link, why);
       }},
      {"--check-data", true,
       [](ConsoleOptions& o, const std::string& v, std::string*) {
         o.check_data = v;
         return true;
       }},
      {"--help", false,
       [](ConsoleOptions& o, const std::string&, std::string*) {
         o.help = true;
         return true;
       }},
      {"--version", false,
       [](ConsoleOptions& o, const std::string&, std::string*) {
         o.version = true;
         return true;
       }},
  };
  return kOptions;
}

}  // namespace

Expected<ConsoleOptions> parseConsoleOptions(
    const std::vector<std::string>& args) {
  const auto bad = [](std::string message) {
    return Status(Status::Code::kInvalidArgument, std::move(message));
  };
  ConsoleOptions result;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    std::string value;
    bool inline_value = false;
    // Accept --name=value as well as --name value.
    size_t eq = arg.find('=');
    if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
      inline_value = true;
    }
    const Option* found = nullptr;
    for (const Option& option : options())
      if (arg == option.name) found = &option;
    if (found == nullptr) {
      return bad("unknown option: " + args[i] + " (try --help)");
    }
    if (found->takes_value && !inline_value) {
      if (i + 1 >= args.size()) {
        return bad(arg + " needs a value (try --help)");
      }
      value = args[++i];
    } else if (!found->takes_value && inline_value) {
      return bad(arg + " takes no value");
    }
    std::string why;
    if (!found->apply(result, value, &why)) {
      return bad(why.empty() ? "bad value for " + arg + ": '" + value + "'"
                             : arg + ": " + why);
    }
  }
  return result;
}

std::string consoleUsage() {
  return "usage: didedudu [OPTIONS]\n"
         "\n"
         "Without --query, runs the proxy: a MUD client connects to the "
         "service\n"
         "port, and DideduDU connects onward to the game, answering the\n"
         "equipment commands (qeq, item, details, pops, loads) itself.\n"
         "\n"
         "  --query TEXT       answer TEXT as if the client had typed it, "
         "print\n"
         "                     the reply and exit (repeatable; runs in order)\n"
         "  --mxp, --no-mxp    MXP or plain replies for this run\n"
         "  --host NAME        the game server's host name for this run\n"
         "  --host-port N      the game server's port for this run (1-65535)\n"
         "  --tls, --no-tls    TLS to the game server, or plain TCP, for this\n"
         "                     run (the \"host tls\" setting otherwise)\n"
         "  --compress, --no-compress  take the game's compressed text, or\n"
         "                     refuse it, for this run (the \"game\n"
         "                     compression\" setting otherwise)\n"
         "  --port N           the service port the client connects to\n"
         "                     (0-65535; 0: any free port)\n"
         "  --listen ADDRESS   the address the service port listens on\n"
         "                     (default 127.0.0.1)\n"
         "  --keep-link SECONDS  keep the game link this long after the "
         "client\n"
         "                     leaves, for the next client of the same user\n"
         "                     (0-86400; 0: off; needs a loopback listen\n"
         "                     address)\n"
         "  --config FILE      settings file (default\n"
         "                     $XDG_CONFIG_HOME/didedudu/settings.conf)\n"
         "  --check-data FILE  report every record of a user data file that\n"
         "                     would add no row, and why\n"
         "  --help, --version\n";
}

}  // namespace didedudu
