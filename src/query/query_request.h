// One query as the relay has decided it, for whichever thread answers it.
#ifndef DIDEDUDU_QUERY_QUERY_REQUEST_H_
#define DIDEDUDU_QUERY_QUERY_REQUEST_H_

#include <string>
#include <string_view>

#include "query/command_words.h"
#include "settings/proxy_settings.h"

namespace didedudu {

// Everything the answer needs, by value: the thread that answers reads
// nothing the UI thread may change, and never sees the line's command word
// or the settings.
struct QueryRequest {
  Command command = Command::kItem;
  // The line after its command word and blank, line end included (a CR
  // NUL line end as CR alone).
  std::string argument;
  // The reply form: MXP or plain, and the command words its links run.
  bool mxp = false;
  std::string qeq_word;
  std::string details_word;
  std::string pops_word;
  std::string loads_word;
  // A plain copy of the answer is wanted for the clipboard.
  bool copy = false;
};

// The request for `line` (a query by `match`) as `settings` and the reply
// form `mxp` have it.
inline QueryRequest makeQueryRequest(const ProxySettings& settings,
                                     const MatchedQuery& match,
                                     std::string_view line, bool mxp) {
  QueryRequest request;
  request.command = match.command;
  request.argument.assign(line.substr(match.argument_at));
  request.mxp = mxp;
  request.qeq_word = settings.qeq_command;
  request.details_word = settings.detail_command;
  request.pops_word = settings.pops_command;
  request.loads_word = settings.loads_command;
  request.copy = settings.use_clipboard;
  return request;
}

}  // namespace didedudu

#endif  // DIDEDUDU_QUERY_QUERY_REQUEST_H_
