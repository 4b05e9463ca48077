/*
 * Checks how one record's text becomes typed values and how a byte buffer is cut into records.
 * parseRecord is run over a table of accepted and refused texts. The two readers, one splitting at
 * NUL and one at line ends, are drained through readAll, which gathers their records for
 * comparison.
 */
#include "db/eq_data_file.h"

#include <gtest/gtest.h>

namespace didedudu {
namespace {

using Type = RecordValue::Type;

struct ParseCase {
  const char* name;
  // A std::string, so the NUL case can give its length and keep the byte in the middle.
  std::string record;
  // When false, `values` stays empty and is not looked at.
  bool ok;
  std::vector<std::pair<Type, std::string>> values;
};

TEST(ParseRecordTest, Cases) {
  const ParseCase cases[] = {
      {"doubled quote",
       "'a''dam adam bracelet', 'an a''dam bracelet'",
       true,
       {{Type::kText, "a'dam adam bracelet"},
        {Type::kText, "an a'dam bracelet"}}},
      {"numbers",
       "-5, 0, 20000, +3, 1.25",
       true,
       {{Type::kInteger, "-5"},
        {Type::kInteger, "0"},
        {Type::kInteger, "20000"},
        {Type::kInteger, "+3"},
        {Type::kReal, "1.25"}}},
      {"null any case",
       "NULL, null, NuLl",
       true,
       {{Type::kNull, ""}, {Type::kNull, ""}, {Type::kNull, ""}}},
      {"blanks and tabs around values",
       " \t'a' ,\t1 ",
       true,
       {{Type::kText, "a"}, {Type::kInteger, "1"}}},
      {"comma inside string", "'a, b'", true, {{Type::kText, "a, b"}}},
      {"empty string", "''", true, {{Type::kText, ""}}},
      {"empty record", "", false, {}},
      {"unterminated string", "'abc", false, {}},
      {"cut in the middle of a string", "'a', 'b", false, {}},
      {"bare word", "'a', foo", false, {}},
      {"marker is no value", "NAMEMAP", false, {}},
      {"missing comma", "'a' 'b'", false, {}},
      {"trailing comma", "'a',", false, {}},
      {"empty value", "'a',,'b'", false, {}},
      {"sign without digits", "-", false, {}},
      {"point without digits", "1.", false, {}},
      {"NUL byte", std::string("'a\0b'", 5), false, {}},
      {"CR after value", "'a'\r", false, {}},
  };
  for (const ParseCase& c : cases) {
    auto parsed = parseRecord(c.record);
    ASSERT_EQ(parsed.has_value(), c.ok) << c.name;
    if (!parsed) continue;
    ASSERT_EQ(parsed->size(), c.values.size()) << c.name;
    for (size_t i = 0; i < c.values.size(); ++i) {
      EXPECT_EQ((*parsed)[i].type, c.values[i].first) << c.name << " #" << i;
      // Numbers keep their spelling, so +3 is not turned into 3, while a doubled quote comes back
      // as one.
      EXPECT_EQ((*parsed)[i].text, c.values[i].second) << c.name << " #" << i;
    }
  }
}

// Copies each record out of the reader and drops its number; it ends when next() returns false.
std::vector<std::string> readAll(RecordReader& reader) {
  std::vector<std::string> out;
  std::string_view record;
  size_t number;
  while (reader.next(&record, &number)) out.emplace_back(record);
  return out;
}

TEST(RecordReaderTest, EmbeddedFormSplitsAtNulAndStopsAtTheEnd) {
  // Eight bytes, given by length: a constructor that stops at NUL would keep just "a".
  std::string data("a\0b\0END\0", 8);
  EmbeddedRecordReader reader(data);
  EXPECT_EQ(readAll(reader), (std::vector<std::string>{"a", "b", "END"}));
  // No terminating NUL: the last bytes still form a record, nothing past them.
  EmbeddedRecordReader cut(std::string_view("a\0tail", 6));
  EXPECT_EQ(readAll(cut), (std::vector<std::string>{"a", "tail"}));
}

TEST(RecordReaderTest, LineFormDropsOnlyTheCrBeforeLf) {
  LineRecordReader reader("a\r\nb\n\nc\r\rd\nlast");
  // The CRs in "c\r\rd" stay, as neither stands right before an LF, and the empty line is a record
  // too.
  EXPECT_EQ(readAll(reader),
            (std::vector<std::string>{"a", "b", "", "c\r\rd", "last"}));
}

TEST(RecordReaderTest, LineFormSkipsAByteOrderMarkAtTheStartOnly) {
  struct Case {
    const char* name;
    std::string data;
    std::vector<std::string> records;
  };
  const Case kCases[] = {
      {"mark before the first record", "\xEF\xBB\xBF'a'\nEND", {"'a'", "END"}},
      {"mark alone", "\xEF\xBB\xBF", {}},
      {"mark later is data",
       "'a'\n\xEF\xBB\xBF'b'",
       {"'a'", "\xEF\xBB\xBF'b'"}},
      {"half a mark is data", "\xEF\xBB'a'", {"\xEF\xBB'a'"}},
  };
  for (const Case& c : kCases) {
    LineRecordReader reader(c.data);
    EXPECT_EQ(readAll(reader), c.records) << c.name;
  }
  // Record numbers count lines as the player sees them.
  LineRecordReader reader("\xEF\xBB\xBFx\ny");
  std::string_view record;
  // Starts at 0, so the 1 below must come from the reader: the mark neither is a record nor shifts
  // the count.
  size_t number = 0;
  ASSERT_TRUE(reader.next(&record, &number));
  EXPECT_EQ(number, 1u);
}

}  // namespace
}  // namespace didedudu
