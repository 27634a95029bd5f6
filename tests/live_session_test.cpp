// The live server's rules without sockets: which Hosts and Origins it takes, and a live
// session driven through its requests, whose recorded session replays to the same state.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "live/live_session.h"
#include "live/request_policy.h"
#include "machine/machine.h"
#include "machine/run_recording.h"

namespace {

TEST(RequestPolicy, TakesOnlyItsOwnHostsAndItsOwnPage) {
  const RequestPolicy loopback("", 8080);
  const RequestPolicy any("0.0.0.0", 8080);
  const RequestPolicy one("192.168.1.5", 8080);
  // Each case holds a reference to one of the three policies above, which live in the same scope
  // as the array.
  struct Case {
    const RequestPolicy& policy;
    const char* host;
    bool allowed;
  };
  const Case cases[] = {
      {loopback, "127.0.0.1:8080", true},   {loopback, "localhost:8080", true},
      {loopback, "LOCALHOST:8080", true},   {loopback, "[::1]:8080", true},
      {loopback, "127.0.0.1:8081", false},  {loopback, "127.0.0.1", false},
      {loopback, "evil.example:8080", false}, {loopback, "", false},
      {any, "10.0.0.7:8080", true},         {any, "[fe80::1]:8080", true},
      {any, "evil.example:8080", false},    {any, "10.0.0.7:80", false},
      {one, "192.168.1.5:8080", true},      {one, "127.0.0.1:8080", false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.policy.HostAllowed(c.host), c.allowed) << c.host;

  // Requests that change state are checked on the origin, the site value and the content type; a
  // status of 0 means CheckStateChange returned no refusal.
  struct Change {
    const char* origin;
    const char* site;
    const char* type;
    int status;  // 0: taken
  };
  // The origin must be exactly the policy's own http address: a missing origin, another host or
  // https all give 403. The site must be empty or same-origin, so same-site also gives 403. Only
  // application/json, with or without parameters, passes; other types give 415.
  const Change changes[] = {
      {"http://127.0.0.1:8080", "", "application/json", 0},
      {"http://127.0.0.1:8080", "same-origin", "application/json; charset=utf-8", 0},
      {"", "", "application/json", 403},
      {"http://evil.example", "", "application/json", 403},
      {"http://127.0.0.1:8080", "cross-site", "application/json", 403},
      {"http://127.0.0.1:8080", "same-site", "application/json", 403},
      {"https://127.0.0.1:8080", "", "application/json", 403},
      {"http://127.0.0.1:8080", "", "text/plain", 415},
      {"http://127.0.0.1:8080", "", "application/x-www-form-urlencoded", 415},
  };
  for (const Change& c : changes) {
    // The Host passed is always the policy's own, so only origin, site and type decide each case.
    const auto refusal = loopback.CheckStateChange("127.0.0.1:8080", c.origin, c.site, c.type);
    EXPECT_EQ(refusal ? refusal->status : 0, c.status) << c.origin << " " << c.site << " " << c.type;
  }
  EXPECT_EQ(loopback.Address(), "http://127.0.0.1:8080/");
  EXPECT_EQ(RequestPolicy("::1", 9).Address(), "http://[::1]:9/");
}

// Xstart and Xstop drive Ymotor through a seal-in; Count counts scans.
const char* const kSealIn =
    "vmGetBit PortD:#2 ; \n"
    "vmSkipIfBitClear PortB:#1 ; \n"
    "vmSetBit vmSysBits:#Bit ; \n"
    "vmSkipIfBitClear PortD:#3 ; \n"
    "vmClearBit vmSysBits:#Bit ; \n"
    "vmPutBit PortB:#1 ; \n"
    "vmInc Count ; \n"
    "\n;=== Bits Table ===\n"
    "; $Bit = vmSysBits:#Bit\n"
    "; Xstart = PortD:#2\n"
    "; Xstop = PortD:#3\n"
    "; Ymotor = PortB:#1\n";

// Members are initialised in declaration order, and each needs the ones above it: the machine
// needs the decoded listing, the simulation needs the machine and stimulus, and the recording
// needs the machine. The session, built last in the constructor, ties them together.
struct Rig {
  Listing listing = Listing::Decode(kSealIn);
  Stimulus stimulus;
  Machine machine{listing};
  // The watches are Xstart, Xstop and Ymotor in this order; the frame tests rely on them becoming
  // signals 0, 1 and 2.
  Simulation simulation{machine, stimulus,
                        {*listing.Find("Xstart"), *listing.Find("Xstop"), *listing.Find("Ymotor")}};
  RunRecording signals{machine};
  std::vector<uint32_t> watchSignals;
  std::unique_ptr<LiveSession> session;

  Rig() {
    for (const Watched& watched : simulation.Watches()) {
      // Add returns the new signal's index; watchSignals keeps them in watch order for the
      // session.
      watchSignals.push_back(signals.Add({RunRecording::Signal::Kind::kBit, watched.slot}));
    }
    // The scan period of 10000 is the same value the replay test gives ScanClock, and the callback
    // drops expectation failures.
    session = std::make_unique<LiveSession>(LiveSession::Setup{
        machine, simulation, stimulus, signals, watchSignals, 10000, [](const ExpectationFailure&) {}});
    session->Start();
    // Paused at power-up: the scans from here on are the test's.
    EXPECT_FALSE(session->Control("pause", std::nullopt));
    EXPECT_FALSE(session->Control("reset", std::nullopt));
    // Up to five seconds are spent waiting for the reset to show as scan -1; without this, Step
    // could read a scan number from before the reset.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (session->StateJson().find("\"scan\":-1,") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  // The 7 skips the text "scan": with its quotes; stoll stops at the comma after the number.
  static int64_t ScanIn(const std::string& json) {
    return std::stoll(json.substr(json.find("\"scan\":") + 7));
  }
  // One scan, after the requests before it: requests are applied in order, so once the scan
  // has run, they have been.
  void Step() {
    // Step keeps its own frame cursor starting at 0, so the tests' cursors are left untouched.
    const int64_t before = ScanIn(session->StateJson());
    ASSERT_FALSE(session->Control("step", std::nullopt).has_value());
    uint64_t seen = 0;
    std::string frame;
    // Frames are drained until one shows a new scan; a timeout also ends the loop, and the assert
    // below then fails on the stale frame.
    while (session->NextFrame(seen, frame, std::chrono::seconds(5)) && ScanIn(frame) == before) {
    }
    ASSERT_EQ(ScanIn(frame), before + 1);
  }
};

// An output can only be forced (409), a misspelled input gets a suggestion (404), inputs take only
// 0 or 1 (400), system bits such as $Bit are unknown names (404), and unknown modes and
// out-of-range speeds give 400.
TEST(LiveSession, RefusesWhatCannotBeDoneAndRecordsWhatWasDone) {
  Rig rig;
  LiveSession& session = *rig.session;
  struct Refused {
    std::optional<LiveSession::Refusal> refusal;
    int status;
    const char* reason;
  };
  const Refused refused[] = {
      {session.Set("Ymotor", 1), 409, "force it instead"},
      {session.Set("Xstrat", 1), 404, "(did you mean \"Xstart\"?)"},
      {session.Set("Xstart", 2), 400, "takes 0 or 1"},
      {session.Set("$Bit", 1), 404, "unknown name"},
      {session.Control("walk", std::nullopt), 400, "mode is"},
      {session.Control("run", 5000), 400, "speed"},
  };
  for (const Refused& r : refused) {
    ASSERT_TRUE(r.refusal.has_value()) << r.reason;
    EXPECT_EQ(r.refusal->status, r.status) << r.reason;
    EXPECT_NE(r.refusal->reason.find(r.reason), std::string::npos) << r.refusal->reason;
  }

  rig.Step();
  // Names match regardless of case: "xstart" is recorded below as Xstart.
  ASSERT_FALSE(session.Set("xstart", 1));
  rig.Step();
  ASSERT_FALSE(session.Set("Xstart", 0));
  rig.Step();
  rig.Step();
  // Ymotor = (Xstart or Ymotor) and not Xstop, so the motor stays on at scans 2 and 3 after Xstart
  // returned to 0.
  EXPECT_EQ(rig.machine.Value(*rig.listing.Find("Ymotor")), 1) << "the seal-in holds";
  ASSERT_FALSE(session.Force("Ymotor", 0));
  rig.Step();
  EXPECT_EQ(rig.machine.Value(*rig.listing.Find("Ymotor")), 0) << "forced off";
  // An empty name releases every force, here only Ymotor's.
  ASSERT_FALSE(session.Release(""));
  rig.Step();
  const std::string state = session.StateJson();
  EXPECT_NE(state.find("\"mode\":\"pause\""), std::string::npos) << state;
  EXPECT_NE(state.find("\"forced\":{}"), std::string::npos) << state;
  EXPECT_NE(state.find("\"values\":{\"Xstart\":0,\"Xstop\":0,\"Ymotor\":0}"), std::string::npos) << state;
  // After reset, Steps run scans 0 to 5. Each request is stamped with the scan that follows the
  // last one run: the set after scan 0 is stamped 1, the force after scan 3 is stamped 4. The
  // closing expect line gives the values at the last scan.
  EXPECT_EQ(session.SessionStimulus(),
            "# a live session of korvane-sim: every input set and force at its scan\n"
            "1 Xstart=1\n"
            "2 Xstart=0\n"
            "4 force Ymotor=0\n"
            "5 release Ymotor\n"
            "5 expect Xstart=0 Xstop=0 Ymotor=0\n");
  session.Stop();
}

// The recorded session, read back as a stimulus, takes a fresh machine to the same state.
TEST(LiveSession, TheRecordedSessionReplays) {
  // Trace through the seal-in: Xstart 1 starts the motor, Xstart 0 keeps it on, Xstop 1 stops it,
  // Xstop 0 keeps it off, and Xstart 1 starts it again. The expect line checked below therefore
  // holds 1 for Ymotor.
  Rig rig;
  LiveSession& session = *rig.session;
  for (const auto& [name, value] : std::vector<std::pair<const char*, int>>{
           {"Xstart", 1}, {"Xstart", 0}, {"Xstop", 1}, {"Xstop", 0}, {"Xstart", 1}}) {
    rig.Step();
    ASSERT_FALSE(session.Set(name, value));
    rig.Step();
  }
  rig.Step();
  const std::string text = session.SessionStimulus();
  session.Stop();
  // The replay machine has no watches; only the recorded sets and the expect line drive and check
  // it.
  const Stimulus replay = Stimulus::Parse(text, rig.listing, ScanClock(10000));
  Machine machine(rig.listing);
  Simulation simulation(machine, replay, {});
  // The run stops one scan past the last stamped scan, so the expect line is reached; a mismatch
  // would show up in failures.
  const std::vector<ExpectationFailure> failures = simulation.Run(*replay.LastScan() + 1);
  EXPECT_TRUE(failures.empty()) << text;
  EXPECT_NE(text.find("expect Xstart=1 Xstop=0 Ymotor=1"), std::string::npos) << text;
}

// Frames carry only the signals that changed since the frame a client saw last; a client
// that saw none gets every signal that is not 0 (signals 0, 1, 2: Xstart, Xstop, Ymotor).
TEST(LiveSession, FramesCarryOnlyWhatChanged) {
  Rig rig;
  LiveSession& session = *rig.session;
  // Only the tail from "full" is compared, because the frame's scan number changes from run to
  // run. The set array lists signal index and value pairs.
  const auto set = [](const std::string& frame) { return frame.substr(frame.find("\"full\":")); };
  uint64_t seen = 0;
  std::string frame;
  // A cursor of 0 gets a full frame; after the reset every signal is 0, so the set is empty.
  ASSERT_TRUE(session.NextFrame(seen, frame, std::chrono::seconds(5)));
  EXPECT_EQ(set(frame), "\"full\":true,\"set\":[]}");
  ASSERT_FALSE(session.Set("Xstart", 1));
  rig.Step();
  ASSERT_TRUE(session.NextFrame(seen, frame, std::chrono::seconds(5)));
  // Signal 0 (Xstart) and signal 2 (Ymotor) became 1.
  EXPECT_EQ(set(frame), "\"full\":false,\"set\":[0,1,2,1]}") << "Xstart and the motor it starts";
  rig.Step();
  ASSERT_TRUE(session.NextFrame(seen, frame, std::chrono::seconds(5)));
  EXPECT_EQ(set(frame), "\"full\":false,\"set\":[]}") << "a scan that changed nothing";
  uint64_t fresh = 0;
  // A new cursor gets a full frame listing only the signals that are not 0.
  ASSERT_TRUE(session.NextFrame(fresh, frame, std::chrono::seconds(5)));
  EXPECT_EQ(set(frame), "\"full\":true,\"set\":[0,1,2,1]}");
  // A client that was not ready for two scans gets one frame: each changed signal once, at
  // its latest value (the motor holds itself in, so only the button changed).
  ASSERT_FALSE(session.Set("Xstart", 0));
  rig.Step();
  ASSERT_FALSE(session.Set("Xstart", 1));
  rig.Step();
  // The test's cursor has not been advanced since the scan where nothing changed. Xstart went to 0
  // and back to 1 across the two scans, so it appears once at its latest value.
  ASSERT_TRUE(session.NextFrame(seen, frame, std::chrono::seconds(5)));
  EXPECT_EQ(set(frame), "\"full\":false,\"set\":[0,1]}");
  session.Stop();
}

}  // namespace
