/*
 * Checks the texts that the tray icon's user interface shows: the notice at start, the tooltip,
 * and the question about a changed certificate. The notice and the question are built by static
 * functions from plain strings. The tooltip depends on state: note() takes events from the relay,
 * remembers the game of the current link and sets the tip of the TrayIcon, which the test then
 * reads.
 */
#include "win32/tray_relay_ui.h"

#include <gtest/gtest.h>

#include <string>

#include "support/fake_relay_platform.h"
#include "win32/registry_fingerprint_store.h"

namespace didedudu {
namespace {

TEST(TrayRelayUiTest, TheNoticeAtStartTellsWhereToPointTheClient) {
  struct Case {
    const char* name;
    const char* listen_address;
    const char* listener;
    const char* host_name;
    const char* notice;
  };
  const Case cases[] = {
      {"loopback", "127.0.0.1", "127.0.0.1:4000", "game.example.org",
       "Point your MUD client at localhost, port 4000."},
      {"every address is reached as localhost too", "0.0.0.0", "0.0.0.0:4100",
       "game.example.org", "Point your MUD client at localhost, port 4100."},
      {"IPv6 loopback", "::1", "[::1]:4000", "game.example.org",
       "Point your MUD client at localhost, port 4000."},
      {"an address of this machine is reached only as itself", "192.0.2.5",
       "192.0.2.5:4000", "game.example.org",
       "Point your MUD client at 192.0.2.5, port 4000."},
      {"no game server yet", "localhost", "127.0.0.1:4000", "",
       "Point your MUD client at localhost, port 4000. No game server is set "
       "yet: choose Settings in this icon's menu."},
  };
  for (const Case& c : cases)
    EXPECT_EQ(
        TrayRelayUi::listeningNotice(c.listen_address, c.listener, c.host_name),
        c.notice)
        << c.name;
}

// The tooltip names the game as set, from the link it was connected for.
TEST(TrayRelayUiTest, TheTooltipNamesTheGame) {
  TrayIcon tray;
  testing::FakeRelayThreads threads;
  ProxySettings settings;
  TrayRelayUi ui(tray, threads, settings);
  // No game has been connected yet, so the tip names none.
  EXPECT_EQ(ui.connectedTip(), "connected");
  settings.host_name = "game.example.org";
  settings.host_port = 4000;
  // The name and port in the tip are those of the settings at this moment. The resolved address in
  // the note's text does not appear there.
  ui.note(RelayNote::kGameConnected, "game.example.org (192.0.2.7:4000)");
  settings.host_name = "next.example.org";  // for the next link only
  EXPECT_EQ(ui.connectedTip(), "connected to game.example.org:4000");
  // Takes effect with the next kGameConnected note. The brackets in the expected tip keep the
  // address's own colons apart from the one before the port.
  settings.host_name = "::1";
  ui.note(RelayNote::kGameConnected, "::1");
  EXPECT_EQ(ui.connectedTip(), "connected to [::1]:4000");
  // A kept link that a client takes over says the same.
  ui.note(RelayNote::kGameLinkKept, "60");
  // The note's text is the number of seconds. This tip hides the game's name but must not forget
  // it, since the next client's tip shows it again.
  EXPECT_EQ(tray.tip(), "game kept for 60 s; no client");
  ui.note(RelayNote::kClientConnected, "127.0.0.1:5000");
  EXPECT_EQ(tray.tip(), "connected to [::1]:4000");
  // A compressing game: what it saves, while linked.
  ui.note(RelayNote::kGameTextSoFar, "12.3 MB of text in 1.9 MB");
  EXPECT_EQ(tray.tip(), "connected to [::1]:4000; 12.3 MB of text in 1.9 MB");
}

// The box over a changed certificate: what the client was told, without
// the line's frame and without the advice the box's own question replaces;
// a warning before the advice stays.
TEST(TrayRelayUiTest, TheChangedCertificateBoxAsksInPlainWords) {
  // The frame holds ": " after the program's name and again at its end, and the change has one
  // more after "changed". Cutting at the first or at the last ": " would thus give the wrong text.
  const std::string frame = "DideduDU: cannot reach [::1]:4443: ";
  const std::string change =
      "the game's certificate has changed: saved SHA256:aa, now SHA256:bb";
  const std::string warning =
      "; this may be someone intercepting the connection, so trust the new "
      "certificate only if the game announced a change";
  const std::string question =
      "\n\nTrust the new certificate from the next connection on? (No keeps "
      "the one trusted before.)";
  struct Case {
    const char* name;
    std::string line;
    std::string text;
  };
  // Dropping 5 characters of the change removes "the g", and "The g" is put in front, so the
  // sentence begins with a capital: "The game's certificate has changed". The advice ends with
  // kTrustInTheBox and may begin after a semicolon or a colon; ". Beware." behind it is kept, and
  // a line without advice just gets the question added.
  const Case cases[] = {
      {"the advice as a clause of its own",
       frame + change +
           "; if the change is expected, to trust the new certificate, " +
           kTrustInTheBox,
       "The g" + change.substr(5) + question},
      {"the advice after a warning",
       frame + change + warning + ": to trust it, " + kTrustInTheBox,
       "The g" + change.substr(5) + warning + question},
      {"words after the advice",
       frame + change + "; to trust it, " + kTrustInTheBox + ". Beware.",
       "The g" + change.substr(5) + ". Beware." + question},
      {"no advice", frame + change, "The g" + change.substr(5) + question},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TrayRelayUi::certificateBoxText(c.line), c.text) << c.name;
}

}  // namespace
}  // namespace didedudu
