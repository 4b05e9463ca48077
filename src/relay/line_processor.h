// The query processor as the relay sees it.
#ifndef DIDEDUDU_RELAY_LINE_PROCESSOR_H_
#define DIDEDUDU_RELAY_LINE_PROCESSOR_H_

#include <functional>
#include <string>
#include <string_view>

namespace didedudu {

// Client text in, text for the game out: the input unchanged, or empty
// when it was answered locally (QueryCommandProcessor::processLine, whose
// reply has then gone to the relay's ReplySink). `mxp` says whether that
// reply is MXP (the setting, unless the client refused MXP). Called on the
// UI thread.
using LineProcessor =
    std::function<std::string(std::string_view text, bool mxp)>;

}  // namespace didedudu

#endif  // DIDEDUDU_RELAY_LINE_PROCESSOR_H_
