/*
 * Builds query replies by appending pieces to the caller's string, either as bare text or as MXP
 * markup. A list reply is made in order: a header or opener, one entry per row, then a closer. In
 * MXP mode some openers leave bold-italic or teal open across the entries, so those need their
 * matching closer. The link commands are worded so that, when the client sends them back, they are
 * taken as further queries.
 */
#include "query/reply_layouts.h"

#include "present/reply_markup.h"
#include "query/sql_text.h"

namespace didedudu {
namespace {

// "=>" in maroon, as the pops and loads replies point from creature to item.
std::string maroonArrow() {
  return std::string(kMaroon) + "=>" + std::string(kEndColor);
}

// A link in teal: "<color teal><send ...>text</send></color>".
void appendTealLink(std::string* reply, std::string_view command,
                    std::string_view hint, std::string_view text) {
  *reply += kTeal;
  appendSendLink(reply, {command}, hint, text);
  *reply += kEndColor;
}

// The argument goes in raw: pops and loads bind it as a parameter, so apostrophes need no
// doubling. "loads" and "a troll" give "loads a troll", from which answerIfQuery cuts the word and
// one blank.
std::string commandFor(std::string_view word, std::string_view argument) {
  std::string command(word);
  command += ' ';
  command += argument;
  return command;
}

}  // namespace

void writeItemListHeader(std::string* reply, int count, bool mxp) {
  if (!mxp) {
    *reply += std::to_string(count);
    *reply += " items: ";
    return;
  }
  *reply += kLineModePrefix;
  *reply += kMaroon;
  *reply += kBoldItalic;
  *reply += std::to_string(count);
  *reply += " items:";
  *reply += kEndBoldItalic;
  *reply += kEndColor;
  *reply += ' ';
}

std::string_view itemSeparator(bool mxp) {
  // Static because the returned view points into this string, which must outlive the call.
  static const std::string kMxpSeparator =
      std::string(kAqua) + "," + std::string(kEndColor) + " ";
  return mxp ? std::string_view(kMxpSeparator) : kEntrySeparator;
}

void writeItemEntry(std::string* reply, std::string_view name,
                    const ReplyWords& words) {
  if (!words.mxp) {
    appendData(reply, name, false);
    return;
  }
  *reply += kBoldItalic;
  // The name sits inside an SQL literal, which a single apostrophe would end early: with "qeq",
  // the name "orc's axe" gives "qeq where name ='orc''s axe'".
  const std::string command =
      std::string(words.qeq) + " where name ='" + doubleApostrophes(name) + "'";
  appendTealLink(reply, command, "item details", name);
  *reply += kEndBoldItalic;
}

// In MXP mode bold-italic opens before the colour and outlasts it, so the entries inherit it until
// closeMatchesList.
void writeMatchesHeader(std::string* reply, int count, bool mxp) {
  if (!mxp) {
    *reply += std::to_string(count);
    *reply += " matches: ";
    return;
  }
  *reply += kLineModePrefix;
  *reply += kBoldItalic;
  *reply += kMaroon;
  *reply += std::to_string(count);
  *reply += " matches:";
  *reply += kEndColor;
  *reply += ' ';
}

void closeMatchesList(std::string* reply, bool mxp) {
  if (mxp) *reply += kEndBoldItalic;
  *reply += '\n';
}

void writePopLine(std::string* reply, std::string_view who,
                  std::string_view what, const ReplyWords& words) {
  const ReplyWriter line{reply, words.mxp};
  if (!words.mxp) {
    line.data(who);
    line.text(" => ");
    line.data(what);
    line.text("\n");
    return;
  }
  line.text(kLineModePrefix);
  line.text(kBoldItalic);
  line.text(kTeal);
  appendSendLink(reply, {commandFor(words.loads, who)}, "also loads?", who);
  line.text(" ");
  // Teal ends before the arrow and starts again after it, since maroonArrow brings its own colour
  // pair.
  line.text(kEndColor);
  line.text(maroonArrow());
  line.text(kTeal);
  line.text(" ");
  line.data(what);
  line.text(kEndColor);
  line.text(kEndBoldItalic);
  line.text("\n");
}

void openLoaderList(std::string* reply, bool mxp) {
  if (!mxp) return;
  *reply += kLineModePrefix;
  *reply += kBoldItalic;
  *reply += kTeal;
}

// Sets no colour itself: the teal from openLoaderList runs on until closeLoaderList.
void writeLoaderEntry(std::string* reply, std::string_view who,
                      const ReplyWords& words) {
  if (words.mxp) {
    appendSendLink(reply, {commandFor(words.loads, who)}, "also loads?", who);
  } else {
    appendData(reply, who, false);
  }
}

void closeLoaderList(std::string* reply, std::string_view item, bool mxp) {
  const ReplyWriter line{reply, mxp};
  if (mxp) {
    line.text(kEndColor);
    line.text(kMaroon);
    line.text(" =>");
    line.text(kEndColor);
    line.text(kTeal);
    line.text(" ");
    line.data(item);
    line.text(kEndColor);
    line.text(kEndBoldItalic);
  } else {
    line.text("=> ");  // no blank before the arrow in plain mode
    line.data(item);
  }
  line.text("\n");
}

void writePopItemEntry(std::string* reply, std::string_view what,
                       const ReplyWords& words) {
  if (words.mxp) {
    appendTealLink(reply, commandFor(words.pops, what), "who loads?", what);
  } else {
    appendData(reply, what, false);
  }
}

void writeMobEntry(std::string* reply, std::string_view who,
                   const ReplyWords& words) {
  if (words.mxp) {
    appendTealLink(reply, commandFor(words.loads, who), "who", who);
  } else {
    appendData(reply, who, false);
  }
}

void writeLoadedItemEntry(std::string* items, std::string_view what,
                          std::string_view name, const ReplyWords& words) {
  // Without a name there is no row to link to, so the description stands alone, still escaped in
  // MXP mode.
  if (!words.mxp || name.empty()) {
    appendData(items, what, words.mxp);
    return;
  }
  const std::string command = std::string(words.qeq) + " where name = '" +
                              doubleApostrophes(name) + "'";
  appendSendLink(items, {command}, "item details", what, LinkPrefix::kLineMode);
}

void closeLoadedItems(std::string* items, bool mxp) {
  if (mxp) {
    *items += kEndColor;
    *items += kEndBoldItalic;
  }
  *items += '\n';
}

void writeCreatureItems(std::string* reply, std::string_view creature,
                        std::string_view items, bool mxp) {
  const ReplyWriter line{reply, mxp};
  if (mxp) {
    line.text(kBoldItalic);
    line.text(kTeal);
    line.data(creature);
    line.text(kEndColor);
    line.text(" ");
    line.text(maroonArrow());
    line.text(" ");
    line.text(kTeal);
  } else {
    line.data(creature);
    line.text(" => ");
  }
  // The items were escaped while being built; escaping them again would turn their links into
  // visible text. In MXP mode the end that closeLoadedItems put on them also closes the teal and
  // bold-italic opened above.
  line.text(items);
}

}  // namespace didedudu
