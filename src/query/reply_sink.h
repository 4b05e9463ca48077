// Where query replies go: the client connection.
#ifndef DIDEDUDU_QUERY_REPLY_SINK_H_
#define DIDEDUDU_QUERY_REPLY_SINK_H_

#include <string_view>

namespace didedudu {

class ReplySink {
 public:
  virtual ~ReplySink() = default;
  // Hands one whole reply to the client. Called once per reply, on the
  // thread running QueryCommandProcessor::answerIfQuery and before it
  // returns; the implementation must deliver every byte in
  // order (queueing what the connection cannot take at once) or drop the
  // reply whole when there is no client.
  virtual void sendToClient(std::string_view reply) = 0;
};

}  // namespace didedudu

#endif  // DIDEDUDU_QUERY_REPLY_SINK_H_
