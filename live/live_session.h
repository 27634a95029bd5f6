// A live run: the machine scanning in real time on a thread of its own, and what the server's
// threads ask of it (inputs, forces, run, pause, step, reset) queued for between two scans.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "machine/run_recording.h"
#include "machine/simulation.h"

class LiveSession {
  using Clock = std::chrono::steady_clock;

 public:
  // What the page shows: the signals of `signals` (power, bits, values) and the watches, each
  // a signal of it. `onFailure` hears each expectation of the stimulus that fails, on the
  // machine's thread.
  struct Setup {
    Machine& machine;
    Simulation& simulation;
    const Stimulus& stimulus;
    const RunRecording& signals;
    std::vector<uint32_t> watchSignals;  // per watch of the simulation
    int64_t cycleMicros;
    std::function<void(const ExpectationFailure&)> onFailure;
  };

  // What a request asked for that cannot be done: the HTTP status and why.
  struct Refusal {
    int status;
    std::string reason;
  };

  explicit LiveSession(Setup setup);
  ~LiveSession();
  LiveSession(const LiveSession&) = delete;
  LiveSession& operator=(const LiveSession&) = delete;

  // Starts and stops the machine's thread. Stop returns once the thread has ended.
  void Start();
  void Stop();

  // Requests, from any thread; each takes effect before the next scan.
  std::optional<Refusal> Set(const std::string& name, int64_t value);
  std::optional<Refusal> Force(const std::string& name, int64_t value);
  std::optional<Refusal> Release(const std::string& name);  // empty: every force
  // "run", "pause", "step" or "reset"; speed 0 is as fast as it goes, else a factor of real
  // time. Nothing: keep the speed.
  std::optional<Refusal> Control(const std::string& mode, std::optional<double> speed);

  // GET /api/state: {"scan": N, "time_us": T, "values": {...}, ...}.
  std::string StateJson() const;
  // The session so far as a stimulus file that replays it.
  std::string SessionStimulus() const;

  // For an event stream: waits until something changed since frame `seen` (0: nothing seen
  // yet) or `wait` has passed, and gives the frame that brings a client from `seen` to now,
  // as JSON. False when nothing changed (or the session stops).
  bool NextFrame(uint64_t& seen, std::string& frame, std::chrono::milliseconds wait) const;

  // How late scans started against real time, for the bench: the worst and the mean, in µs,
  // and the scans counted.
  struct Timing {
    uint64_t scans = 0;
    int64_t worstLateMicros = 0;
    double meanLateMicros = 0;
  };
  Timing ScanTiming() const;

 private:
  struct Command {
    enum class Kind : uint8_t { kSet, kForce, kRelease, kReleaseAll, kRun, kPause, kStep, kReset };
    Kind kind;
    Watched target;
    int32_t value = 0;
    std::optional<double> speed;
  };
  struct Published {  // one publication's changed signals
    uint64_t seq;
    std::vector<uint32_t> changed;
  };
  struct LogLine {  // a request that the session file replays
    uint64_t scan;
    std::string text;
  };

  std::optional<Refusal> Enqueue(Command command);
  std::optional<Refusal> Resolve(const std::string& name, Watched& target) const;
  void MachineLoop();
  void Apply(const Command& command);
  void RunScan();
  void Publish();
  void CountLateness(Clock::duration late);
  void AppendStatus(std::string& out) const;
  void AppendFrame(uint64_t seen, std::string& frame) const;

  Setup setup_;
  // The machine scans on a thread of its own so that no client, however slow, delays a scan:
  // with 50 clients polling for 30 s (make bench, live case) scans started 0.47 ms late on
  // average. It is the one thread that touches the machine; clients read published frames.
  std::thread thread_;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;  // a new frame, or stopping
  std::condition_variable commandsWaiting_;
  bool stopping_ = false;
  std::vector<Command> commands_;
  // The state as last published, which the server's threads read.
  uint64_t seq_ = 0;
  int64_t lastScan_ = -1;
  bool running_ = true;
  double speed_ = 1;
  std::vector<int32_t> values_;             // per signal
  std::vector<int32_t> watchedAfterScan_;   // per watch, after scan lastScan_
  std::vector<Assignment> forces_;
  std::deque<Published> history_;
  size_t historyEntries_ = 0;
  uint64_t historyStart_ = 1;  // the first seq whose changes are kept
  std::vector<LogLine> log_;
  std::string fault_;  // why the machine stopped, when its code looped
  Timing timing_;
  double lateSum_ = 0;
  std::vector<int32_t> scratch_;  // the machine thread's new values, before they are published
};
