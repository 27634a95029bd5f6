// The machine's thread and the state it publishes: the server's threads only queue requests
// and read what was published, under one lock held for a copy or a diff, so no client, slow
// or gone, ever holds up a scan.
#include "live/live_session.h"

#include <algorithm>

#include "live/json_text.h"
#include "text/spelling.h"

namespace {

// Requests waiting for the next scan, at most; more are refused until the machine catches up.
constexpr size_t kMaxPending = 256;
// Requests a session file records, at most: a reset starts a new one.
constexpr size_t kMaxLogLines = 1'000'000;
// As fast as it goes, the machine publishes every this often.
constexpr auto kFastPublish = std::chrono::milliseconds(5);
// Behind real time by more than this, the machine stops catching up and starts again from now.
constexpr auto kMaxBehind = std::chrono::seconds(1);

// The name is not compared, only kind and slot, so a release finds a force by the storage it
// holds.
bool SameTarget(const Watched& a, const Watched& b) { return a.kind == b.kind && a.slot == b.slot; }

std::string ValueText(int32_t value) { return std::to_string(value); }

}  // namespace

// values_ starts all zero, one per signal, which matches the full frame's rule that a signal left
// out of "set" is 0; watchedAfterScan_ holds one value per watched signal for the session file's
// closing expect line.
LiveSession::LiveSession(Setup setup)
    : setup_(std::move(setup)),
      values_(setup_.signals.Signals().size(), 0),
      watchedAfterScan_(setup_.watchSignals.size(), 0) {}

LiveSession::~LiveSession() { Stop(); }

// Publishing before the thread starts makes seq_ 1, so a stream that starts with seen 0 gets its
// full first frame at once instead of waiting for a command or a scan.
void LiveSession::Start() {
  Publish();
  thread_ = std::thread([this] { MachineLoop(); });
}

// stopping_ is set under the lock so that neither waiter can miss it between its check and its
// wait. Both condition variables are woken: the machine thread returns from its loop and each
// waiting NextFrame returns false. The joinable check makes a second call, such as the
// destructor's after the server's own, do nothing.
void LiveSession::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  commandsWaiting_.notify_all();
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

// A name the listing finds is still refused when it starts with '$'; the refusal is a 404 with a
// spelling suggestion drawn from the listing's user names.
std::optional<LiveSession::Refusal> LiveSession::Resolve(const std::string& name,
                                                         Watched& target) const {
  const Listing& listing = setup_.machine.Program();
  std::optional<Watched> found = listing.Find(name);
  if (found && !found->name.starts_with('$')) {
    target = std::move(*found);
    return std::nullopt;
  }
  const std::vector<std::string_view> names = listing.UserNames();
  return Refusal{404, "unknown name " + JsonString(name) +
                          ": neither a bit of the bits table nor a variable of the listing" +
                          DidYouMean(name, names)};
}

// Refuses with 503 rather than blocking, so a server thread never waits on the machine: when the
// session is stopping, when 256 requests already wait for the next scan, or when a logged request
// meets a full log.
std::optional<LiveSession::Refusal> LiveSession::Enqueue(Command command) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return Refusal{503, "the session is ending"};
    if (commands_.size() >= kMaxPending) {
      return Refusal{503, "too many requests are waiting for the next scan; try again"};
    }
    // Every kind declared up to kReleaseAll counts as a logged request, so this relies on the
    // order of Command::Kind.
    const bool logged = command.kind <= Command::Kind::kReleaseAll;
    if (logged && log_.size() >= kMaxLogLines) {
      return Refusal{503, "the session holds 1,000,000 requests; reset it to start a new one"};
    }
    commands_.push_back(std::move(command));
  }
  commandsWaiting_.notify_one();
  return std::nullopt;
}

namespace {

// A bit takes only 0 or 1; anything else must fit the command's int32_t value, so 2147483648 is
// refused with 400 before the narrowing cast in Set or Force.
std::optional<LiveSession::Refusal> CheckValue(const Watched& target, int64_t value) {
  if (target.kind == Watched::Kind::kBit && value != 0 && value != 1) {
    return LiveSession::Refusal{400, "bit " + target.name + " takes 0 or 1"};
  }
  if (value < INT32_MIN || value > INT32_MAX) {
    return LiveSession::Refusal{400, "a variable holds -2147483648 to 2147483647"};
  }
  return std::nullopt;
}

}  // namespace

std::optional<LiveSession::Refusal> LiveSession::Set(const std::string& name, int64_t value) {
  Watched target;
  if (auto refused = Resolve(name, target)) return refused;
  if (auto refused = CheckValue(target, value)) return refused;
  // A set of a bit the program writes would be overwritten by the next scan, so it is refused with
  // 409; a force is not, since the simulation holds it.
  if (target.kind == Watched::Kind::kBit && setup_.machine.Program().Writes(target.slot)) {
    return Refusal{409, "the program writes bit " + target.name +
                            ", which would overwrite a value set here; force it instead"};
  }
  return Enqueue({Command::Kind::kSet, std::move(target), static_cast<int32_t>(value), {}});
}

std::optional<LiveSession::Refusal> LiveSession::Force(const std::string& name, int64_t value) {
  Watched target;
  if (auto refused = Resolve(name, target)) return refused;
  if (auto refused = CheckValue(target, value)) return refused;
  return Enqueue({Command::Kind::kForce, std::move(target), static_cast<int32_t>(value), {}});
}

// An empty name, which the route passes when the body has no "name", releases every force.
std::optional<LiveSession::Refusal> LiveSession::Release(const std::string& name) {
  if (name.empty()) return Enqueue({Command::Kind::kReleaseAll, {}, 0, {}});
  Watched target;
  if (auto refused = Resolve(name, target)) return refused;
  return Enqueue({Command::Kind::kRelease, std::move(target), 0, {}});
}

std::optional<LiveSession::Refusal> LiveSession::Control(const std::string& mode,
                                                         std::optional<double> speed) {
  // Zero means as fast as it goes. NaN fails every comparison here and is refused. An absent speed
  // leaves the current one unchanged.
  if (speed && !(*speed == 0 || (*speed >= 0.01 && *speed <= 1000))) {
    return Refusal{400, "speed is \"max\" or a factor of real time from 0.01 to 1000"};
  }
  Command::Kind kind;
  if (mode == "run") {
    kind = Command::Kind::kRun;
  } else if (mode == "pause") {
    kind = Command::Kind::kPause;
  } else if (mode == "step") {
    kind = Command::Kind::kStep;
  } else if (mode == "reset") {
    kind = Command::Kind::kReset;
  } else {
    return Refusal{400, "mode is \"run\", \"pause\", \"step\" or \"reset\"" +
                            DidYouMean(mode, {"run", "pause", "step", "reset"})};
  }
  return Enqueue({kind, {}, 0, speed});
}

// The loop waits for commands while paused, until the next due time at a finite speed, and not at
// all at maximum speed. It takes all queued commands at once, applies them, runs at most one kind
// of scan work and publishes when anything happened.
void LiveSession::MachineLoop() {
  std::vector<Command> taken;
  Clock::time_point due = Clock::now();
  // A scan's period is the cycle divided by the speed: a cycle of 10000 µs at speed 2 gives 5000
  // µs, at 0.01 gives one second.
  const auto period = [&](double speed) {
    return std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double, std::micro>(static_cast<double>(setup_.cycleMicros) / speed));
  };
  for (;;) {
    bool running;
    double speed;
    {
      std::unique_lock lock(mutex_);
      const auto waiting = [&] { return stopping_ || !commands_.empty(); };
      if (!running_) {
        commandsWaiting_.wait(lock, waiting);
      } else if (speed_ > 0) {
        commandsWaiting_.wait_until(lock, due, waiting);
      }
      if (stopping_) return;
      // taken was cleared after the last batch, so the swap leaves commands_ empty and the lock is
      // released before Apply takes it again per command.
      taken.swap(commands_);
    }
    bool publish = !taken.empty();
    bool stepOnce = false;
    for (const Command& command : taken) {
      Apply(command);
      if (command.kind == Command::Kind::kStep) stepOnce = true;
      // Restarting the schedule from now keeps the time spent paused or before a reset from being
      // caught up in a burst of scans.
      if (command.kind == Command::Kind::kRun || command.kind == Command::Kind::kReset) {
        due = Clock::now();
      }
    }
    taken.clear();
    {
      std::lock_guard lock(mutex_);
      running = running_;
      speed = speed_;
    }
    const Clock::time_point now = Clock::now();
    // A step has already set running_ to false in Apply, so exactly one scan runs and the loop
    // then waits for the next command.
    if (stepOnce) {
      RunScan();
      publish = true;
    } else if (running && speed == 0) {
      while (Clock::now() - now < kFastPublish) RunScan();
      publish = true;
    } else if (running && now >= due) {
      CountLateness(now - due);
      RunScan();
      due += period(speed);
      if (now - due > kMaxBehind) due = now;
      publish = true;
    }
    if (publish) Publish();
  }
}

// Only scans run on schedule are counted here; steps and maximum-speed scans leave the timing
// untouched.
void LiveSession::CountLateness(Clock::duration late) {
  const int64_t micros = std::chrono::duration_cast<std::chrono::microseconds>(late).count();
  std::lock_guard lock(mutex_);
  timing_.worstLateMicros = std::max(timing_.worstLateMicros, micros);
  lateSum_ += static_cast<double>(micros);
  ++timing_.scans;
}

// The scan number is read before the change, so each log entry names the scan that the request
// comes before. Changes run under the lock that StateJson and SessionStimulus take.
void LiveSession::Apply(const Command& command) {
  using Kind = Command::Kind;
  Simulation& simulation = setup_.simulation;
  const uint64_t scan = simulation.NextScan();
  std::lock_guard lock(mutex_);
  switch (command.kind) {
    case Kind::kSet:
      setup_.machine.SetValue(command.target, command.value);
      log_.push_back({scan, command.target.name + "=" + ValueText(command.value)});
      break;
    case Kind::kForce:
      simulation.Force(command.target, command.value);
      // Besides recording the force, the value is written at once so the next publish shows it
      // before any scan.
      setup_.machine.SetValue(command.target, command.value);
      log_.push_back({scan, "force " + command.target.name + "=" + ValueText(command.value)});
      break;
    // A release of a target that is not forced changes nothing and leaves no line, so the session
    // file holds only releases that had an effect.
    case Kind::kRelease: {
      const auto& forces = simulation.Forces();
      if (std::none_of(forces.begin(), forces.end(),
                       [&](const Assignment& f) { return SameTarget(f.target, command.target); })) {
        break;
      }
      simulation.Release(command.target);
      log_.push_back({scan, "release " + command.target.name});
      break;
    }
    case Kind::kReleaseAll:
      // Each force is logged by name before all are dropped.
      for (const Assignment& force : simulation.Forces()) {
        log_.push_back({scan, "release " + force.target.name});
      }
      simulation.ReleaseAll();
      break;
    case Kind::kRun:
      running_ = true;
      if (command.speed) speed_ = *command.speed;
      break;
    case Kind::kPause:
    case Kind::kStep:
      running_ = false;
      if (command.speed) speed_ = *command.speed;
      break;
    // A reset starts a new session file: the log is emptied, no scan counts as run, and the
    // watched values go back to zero.
    case Kind::kReset:
      simulation.Reset();
      log_.clear();
      lastScan_ = -1;
      std::fill(watchedAfterScan_.begin(), watchedAfterScan_.end(), 0);
      if (command.speed) speed_ = *command.speed;
      break;
  }
}

// A MachineFault pauses the machine and keeps its message, which AppendStatus reports as "fault";
// lastScan_ and the watched values then stay as the last good scan left them. Expectation failures
// are handed on outside the lock.
void LiveSession::RunScan() {
  Simulation& simulation = setup_.simulation;
  std::vector<ExpectationFailure> failures;
  try {
    simulation.Step(failures);
  } catch (const MachineFault& fault) {
    std::lock_guard lock(mutex_);
    running_ = false;
    fault_ = fault.what();
    return;
  }
  for (const ExpectationFailure& failure : failures) setup_.onFailure(failure);
  std::lock_guard lock(mutex_);
  lastScan_ = static_cast<int64_t>(simulation.NextScan()) - 1;
  for (size_t i = 0; i < setup_.watchSignals.size(); ++i) {
    watchedAfterScan_[i] = setup_.signals.Current(setup_.watchSignals[i]);
  }
}

// Signals are read into scratch_ outside the lock; the indices that differ from the last published
// values form this entry's change list, and the swap makes values_ current.
void LiveSession::Publish() {
  const size_t count = values_.size();
  scratch_.resize(count);
  for (size_t i = 0; i < count; ++i) scratch_[i] = setup_.signals.Current(static_cast<uint32_t>(i));
  {
    std::lock_guard lock(mutex_);
    Published& published = history_.emplace_back();
    published.seq = ++seq_;
    for (size_t i = 0; i < count; ++i) {
      if (scratch_[i] != values_[i]) published.changed.push_back(static_cast<uint32_t>(i));
    }
    values_.swap(scratch_);
    forces_ = setup_.simulation.Forces();
    // Each entry costs its changes plus one. At least 65536 such units, or four per signal, are
    // kept, and never fewer than one entry: with 1000 signals, entries go once their total passes
    // 65536.
    historyEntries_ += published.changed.size() + 1;
    // The changes of the last few seconds are kept; a client further behind gets everything.
    const size_t keep = std::max<size_t>(1 << 16, 4 * count);
    while (historyEntries_ > keep && history_.size() > 1) {
      historyEntries_ -= history_.front().changed.size() + 1;
      history_.pop_front();
    }
    historyStart_ = history_.front().seq;
  }
  changed_.notify_all();
}

// Waits up to `wait` for a publish the caller has not seen; false on timeout or stop, when the
// stream sends only its keep-alive comment.
bool LiveSession::NextFrame(uint64_t& seen, std::string& frame,
                            std::chrono::milliseconds wait) const {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, wait, [&] { return stopping_ || seq_ != seen; });
  if (stopping_ || seq_ == seen) return false;
  frame.clear();
  AppendFrame(seen, frame);
  seen = seq_;
  return true;
}

// The caller holds mutex_. time_us clamps lastScan_ of -1 to 0, so scan 3 with a 10000 µs cycle
// reads 30000.
void LiveSession::AppendStatus(std::string& out) const {
  out.append("\"scan\":").append(std::to_string(lastScan_));
  out.append(",\"time_us\":").append(std::to_string(std::max<int64_t>(lastScan_, 0) * setup_.cycleMicros));
  out.append(",\"mode\":").append(running_ ? "\"run\"" : "\"pause\"");
  out.append(",\"speed\":");
  if (speed_ == 0) {
    out.append("\"max\"");
  } else {
    out.append(JsonNumber(speed_));
  }
  out.append(",\"forced\":{");
  for (size_t i = 0; i < forces_.size(); ++i) {
    if (i > 0) out.push_back(',');
    out.append(JsonString(forces_[i].target.name)).push_back(':');
    out.append(std::to_string(forces_[i].value));
  }
  out.push_back('}');
  if (!fault_.empty()) out.append(",\"fault\":").append(JsonString(fault_));
}

void LiveSession::AppendFrame(uint64_t seen, std::string& frame) const {
  frame.append("{\"seq\":").append(std::to_string(seq_)).push_back(',');
  AppendStatus(frame);
  // A frame is full on a client's first frame, or when the publish after `seen` has left the
  // history. Example: with historyStart_ 10, seen 8 needs entry 9, gone, so full; seen 9 starts
  // from the history's first entry.
  const bool full = seen == 0 || seen + 1 < historyStart_;
  frame.append(",\"full\":").append(full ? "true" : "false").append(",\"set\":[");
  bool first = true;
  const auto put = [&](uint32_t signal) {
    if (!first) frame.push_back(',');
    first = false;
    frame.append(std::to_string(signal)).push_back(',');
    frame.append(std::to_string(values_[signal]));
  };
  if (full) {
    // Every signal is 0 unless given.
    for (size_t i = 0; i < values_.size(); ++i) {
      if (values_[i] != 0) put(static_cast<uint32_t>(i));
    }
  } else {
    // The union of every change since `seen`, sorted and without repeats, each sent with its
    // current value, so intermediate values between frames are never sent.
    std::vector<uint32_t> changed;
    for (size_t h = static_cast<size_t>(seen + 1 - historyStart_); h < history_.size(); ++h) {
      changed.insert(changed.end(), history_[h].changed.begin(), history_[h].changed.end());
    }
    std::sort(changed.begin(), changed.end());
    changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
    for (uint32_t signal : changed) put(signal);
  }
  frame.append("]}");
}

// Watched values come from the published values_, so this answer agrees with the frames; the watch
// list and watchSignals are read as parallel arrays.
std::string LiveSession::StateJson() const {
  const std::vector<Watched>& watches = setup_.simulation.Watches();
  std::lock_guard lock(mutex_);
  std::string json = "{";
  AppendStatus(json);
  json.append(",\"values\":{");
  for (size_t i = 0; i < watches.size(); ++i) {
    if (i > 0) json.push_back(',');
    json.append(JsonString(watches[i].name)).push_back(':');
    json.append(std::to_string(values_[setup_.watchSignals[i]]));
  }
  json.append("},\"timing\":{\"scans\":").append(std::to_string(timing_.scans));
  json.append(",\"late_worst_us\":").append(std::to_string(timing_.worstLateMicros));
  json.append(",\"late_mean_us\":")
      .append(JsonNumber(timing_.scans == 0 ? 0 : lateSum_ / static_cast<double>(timing_.scans)));
  json.append("}}\n");
  return json;
}

// Rebuilds a stimulus that replays the session: the stimulus's own set, force and release lines up
// to the last scan run, the logged requests placed by scan, and a final expect line with the
// watched values after that scan. The loop stops at the first step beyond the last scan, so steps
// are taken as ordered by scan.
std::string LiveSession::SessionStimulus() const {
  using Action = StimulusStep::Action;
  const std::vector<Watched>& watches = setup_.simulation.Watches();
  std::lock_guard lock(mutex_);
  std::string text = "# a live session of korvane-sim: every input set and force at its scan\n";
  const auto line = [&](uint64_t scan, const std::string& what) {
    text.append(std::to_string(scan)).append(" ").append(what).push_back('\n');
  };
  // The requests before scan N came before the stimulus's own lines of scan N.
  size_t next = 0;
  const std::vector<StimulusStep>& steps = setup_.stimulus.steps;
  for (const StimulusStep& step : steps) {
    if (lastScan_ < 0 || step.scan > static_cast<uint64_t>(lastScan_)) break;
    // A request logged at scan 5 goes before a stimulus line of scan 5, since it was applied
    // before that scan ran.
    for (; next < log_.size() && log_[next].scan <= step.scan; ++next) line(log_[next].scan, log_[next].text);
    if (step.action == Action::kExpect) continue;
    for (const Assignment& what : step.values) {
      switch (step.action) {
        case Action::kSet: line(step.scan, what.target.name + "=" + ValueText(what.value)); break;
        case Action::kForce: line(step.scan, "force " + what.target.name + "=" + ValueText(what.value)); break;
        case Action::kRelease: line(step.scan, "release " + what.target.name); break;
        case Action::kExpect: break;
      }
    }
  }
  for (; next < log_.size(); ++next) line(log_[next].scan, log_[next].text);
  if (lastScan_ >= 0 && !watches.empty()) {
    std::string expect = "expect";
    for (size_t i = 0; i < watches.size(); ++i) {
      expect.append(" ").append(watches[i].name).append("=").append(ValueText(watchedAfterScan_[i]));
    }
    line(static_cast<uint64_t>(lastScan_), expect);
  }
  return text;
}

// A copy taken under the lock, with the mean worked out the way StateJson does: 0 before any
// scheduled scan.
LiveSession::Timing LiveSession::ScanTiming() const {
  std::lock_guard lock(mutex_);
  Timing timing = timing_;
  timing.meanLateMicros = timing_.scans == 0 ? 0 : lateSum_ / static_cast<double>(timing_.scans);
  return timing;
}
