/*
 * Turns the command line into a ConsoleOptions and builds the help text. Parsing is driven by a
 * table: the parser splits an argument into name and value, looks the name up, and hands the value
 * to that row's function, which stores it in the result. The first bad argument ends the parse
 * with an error, so a partly filled result is not returned. The help text is written apart from
 * the table, so a new option needs an entry in both.
 */
#include "posix/console_options.h"

#include <functional>

#include "settings/proxy_settings.h"
#include "settings/settings_check.h"

namespace didedudu {
namespace {

// One row of the option table. takes_value decides whether the parser may consume the following
// argument; for a flag, apply is called with an empty value.
struct Option {
  const char* name;
  bool takes_value;
  // Applies the option; false when its value is unusable, with the reason
  // in *why when there is more to say than that.
  std::function<bool(ConsoleOptions&, const std::string&, std::string* why)>
      apply;
};

// A number option (a port, or the seconds of --keep-link) checked by the
// rule of the setting it overrides, so that the command line takes exactly
// what the settings file takes.
bool parseNumberOption(const char* setting, const std::string& text,
                       std::optional<int32_t>* out, std::string* why) {
  SettingProblem problem;
  *out = parsePortText(setting, text, &problem);
  if (!*out) *why = problem.text();
  return out->has_value();
}

// Built on the first call and kept until the program ends, so the pointer to a row that the parser
// holds stays valid.
const std::vector<Option>& options() {
  static const std::vector<Option> kOptions = {
      {"--query", true,
       [](ConsoleOptions& o, const std::string& v, std::string*) {
         // Appends, so repeated queries keep their order. The other options overwrite, so the last
         // one given wins: --mxp --no-mxp leaves mxp false.
         o.queries.push_back(v);
         return true;
       }},
      {"--mxp", false,
       [](ConsoleOptions& o, const std::string&, std::string*) {
         // The field stays unset when neither form is given, which lets a caller tell "not asked"
         // from "off".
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
         // An empty name is refused with *why untouched, so the parser words the message itself:
         // --host= gives "bad value for --host: ''".
         return !v.empty();
       }},
      {"--host-port", true,
       [](ConsoleOptions& o, const std::string& v, std::string* why) {
         return parseNumberOption(kHostPortKey, v, &o.host_port, why);
       }},
      {"--port", true,
       [](ConsoleOptions& o, const std::string& v, std::string* why) {
         return parseNumberOption(kServicePortKey, v, &o.port, why);
       }},
      {"--listen", true,
       [](ConsoleOptions& o, const std::string& v, std::string*) {
         o.listen = v;
         return !v.empty();
       }},
      {"--keep-link", true,
       [](ConsoleOptions& o, const std::string& v, std::string* why) {
         return parseNumberOption(kKeepLinkKey, v, &o.keep_link, why);
       }},
      {"--check-data", true,
       [](ConsoleOptions& o, const std::string& v, std::string*) {
         o.check_data = v;
         return true;
       }},
      {"--help", false,
       [](ConsoleOptions& o, const std::string&, std::string*) {
         // Does not stop the parse: --help followed by an unknown option still fails.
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

// Takes the arguments without the program name, since args[0] is already read as an option. A word
// that is neither an option nor an option's value is refused as unknown.
Expected<ConsoleOptions> parseConsoleOptions(
    const std::vector<std::string>& args) {
  const auto bad = [](std::string message) {
    return Status(Status::Code::kInvalidArgument, std::move(message));
  };
  ConsoleOptions result;
  for (size_t i = 0; i < args.size(); ++i) {
    // The short form players try first.
    std::string arg = args[i] == "-h" ? "--help" : args[i];
    std::string value;
    bool inline_value = false;
    // Accept --name=value as well as --name value.
    size_t eq = arg.find('=');
    // Splits at the first '=', so later ones stay in the value: the single argument "--query=qeq
    // where ac=5" gives the name --query and the value "qeq where ac=5". A word without the
    // leading dashes is left whole.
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
      // The next argument is taken whatever it looks like, so --query --help asks for the text
      // "--help". Advancing i here keeps the loop from reading that value as an option.
      value = args[++i];
    } else if (!found->takes_value && inline_value) {
      // Decided by inline_value and not by whether the value is empty, so that --mxp= is refused
      // too.
      return bad(arg + " takes no value");
    }
    std::string why;
    if (!found->apply(result, value, &why)) {
      // A number option brings its own reason. The text options leave why empty and get the
      // generic wording, with the value in quotes so that an empty one still shows.
      return bad(why.empty() ? "bad value for " + arg + ": '" + value + "'"
                             : arg + ": " + why);
    }
  }
  return result;
}

std::string consoleUsage() {
  // Default-built settings supply the numbers and on/off states, so a changed default shows up in
  // the text by itself. The ranges, such as 1-65535, are typed into the text and have to be
  // changed by hand along with the rule they describe.
  const ProxySettings d;
  const auto number = [](int32_t n) { return std::to_string(n); };
  const auto on = [](bool b) { return std::string(b ? "on" : "off"); };
  return "usage: didedudu [OPTIONS]\n"
         "       didedudu --query TEXT [--query TEXT ...]\n"
         "       didedudu --check-data FILE\n"
         "\n"
         "Without --query, runs the proxy: point your MUD client at "
         "localhost, port\n" +
         number(d.service_port) +
         " (the service port); DideduDU connects onward to the game and\n"
         "answers the equipment commands (qeq, item, details, pops, loads)\n"
         "itself. An option holds for this run only; the settings file (see\n"
         "man didedudu) keeps the rest. Defaults are the settings' own.\n"
         "\n"
         "  --host NAME        the game server (default: none, so set it here "
         "or as\n"
         "                     \"host name\" in the settings file)\n"
         "  --host-port N      the game server's port, 1-65535 (default " +
         number(d.host_port) +
         ")\n"
         "  --tls, --no-tls    TLS to the game server, or plain TCP "
         "(default: " +
         (d.tls ? "TLS" : "plain TCP") +
         ")\n"
         "  --compress, --no-compress  take the game's compressed text, or\n"
         "                     refuse it (default: " +
         (d.game_compression ? "take it" : "refuse it") +
         ")\n"
         "  --port N           the service port the client connects to,\n"
         "                     0-65535, 0: any free port (default " +
         number(d.service_port) +
         ")\n"
         "  --listen ADDRESS   the address the service port listens on\n"
         "                     (default " +
         d.listen_address +
         ")\n"
         "  --keep-link SECONDS  keep the game link this long after the "
         "client\n"
         "                     leaves, for the next client of the same user\n"
         "                     (0-86400, 0: off; needs a loopback listen\n"
         "                     address; default " +
         number(d.keep_link) +
         ")\n"
         "  --mxp, --no-mxp    MXP or plain replies (default: MXP " +
         on(d.mxp) +
         ")\n"
         "  --config FILE      the settings file (default\n"
         "                     $XDG_CONFIG_HOME/didedudu/settings.conf, or\n"
         "                     ~/.config/didedudu/settings.conf)\n"
         "  --query TEXT       answer TEXT as if the client had typed it, "
         "print\n"
         "                     the reply and exit (repeatable; runs in "
         "order)\n"
         "  --check-data FILE  report every record of a user data file that\n"
         "                     would add no row, and why\n"
         "  -h, --help         this text\n"
         "  --version          the version\n"
         "\n"
         "Examples:\n"
         "  didedudu --host game.example.org --host-port 4000 --keep-link "
         "60\n"
         "  didedudu --query \"qeq where ac > 5 order by ac\"\n";
}

}  // namespace didedudu
