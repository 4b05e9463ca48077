/*
 * Checks that Status carries its code, message and system error through copies and moves, and that
 * Expected holds either a value or a failed Status.
 */
#include "util/status.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace didedudu {
namespace {

TEST(StatusTest, AFailureKeepsWhatItSaysThroughCopiesAndMoves) {
  const Status failure(Status::Code::kRefused, "Connection refused", 111);
  Status copy = failure;
  Status assigned;
  assigned = copy;
  Status moved = std::move(copy);
  // The casts give all three pointers the same type, which the braced list needs. The moved-from
  // copy is not looked at again.
  for (const Status* s : {&failure, static_cast<const Status*>(&assigned),
                          static_cast<const Status*>(&moved)}) {
    EXPECT_FALSE(s->ok());
    EXPECT_EQ(s->code(), Status::Code::kRefused);
    EXPECT_EQ(s->message(), "Connection refused");
    EXPECT_EQ(s->systemError(), 111);
  }
  EXPECT_EQ(failure.toString(), "refused: Connection refused");
  // Assigning success over a failure leaves nothing of it.
  assigned = Status();
  EXPECT_TRUE(assigned.ok());
  EXPECT_EQ(assigned.message(), "");
  EXPECT_EQ(assigned.systemError(), 0);
}

TEST(StatusTest, CodeOkIsSuccessWhateverElseIsGiven) {
  // The code alone decides: with kOk, the message and the error number 5 are dropped.
  const Status s(Status::Code::kOk, "ignored", 5);
  EXPECT_TRUE(s.ok());
  EXPECT_EQ(s.message(), "");
  EXPECT_EQ(s.systemError(), 0);
  EXPECT_EQ(s.toString(), "OK");
}

TEST(ExpectedTest, HoldsAValueOrTheFailure) {
  // A unique_ptr cannot be copied, so this also shows that Expected takes move-only values.
  Expected<std::unique_ptr<int>> value = std::make_unique<int>(7);
  ASSERT_TRUE(value.ok());
  EXPECT_EQ(**value, 7);
  Expected<std::unique_ptr<int>> failed(Status::Code::kNotFound, "no such host");
  EXPECT_FALSE(failed.ok());
  EXPECT_EQ(failed.status().message(), "no such host");
  EXPECT_EQ(*failed, nullptr);  // never garbage
}

}  // namespace
}  // namespace didedudu
