// cpp-httplib does the HTTP, the sockets and the threads that serve them; this file only says
// what each address answers, and bounds what clients may hold: workers, waiting connections,
// event streams, body sizes and how often a stream sends.
#include "live/live_server.h"

#include <httplib.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <csignal>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "io/line_writer.h"
#include "live/json_text.h"
#include "live/live_session.h"
#include "live/request_policy.h"

namespace {

// Connections served at once per address; more wait, up to kMaxWaiting, and beyond that the
// server stops accepting until one is served (the kernel then holds or refuses new ones).
constexpr size_t kWorkers = 64;
constexpr size_t kMaxWaiting = 64;
// Event streams open at once: each holds a worker, and polling clients keep the rest.
constexpr int kMaxStreams = 32;
// A stream sends at most this many frames a second; a browser draws no more.
constexpr auto kFrameInterval = std::chrono::milliseconds(40);
// A request body is a small JSON object.
constexpr size_t kMaxBody = 4096;
// A client that sends nothing for this long is dropped.
constexpr time_t kSocketTimeoutSeconds = 2;
// A client that takes nothing for this long is dropped: longer, since a browser reading the
// page of a large program stops taking it for seconds while it parses what it has. Workers
// waiting on clients hold up neither the scans nor a shutdown (see the end of ServeLive).
constexpr time_t kWriteTimeoutSeconds = 60;
constexpr auto kShutdownGrace = std::chrono::milliseconds(300);

// A fixed set of workers over a bounded queue: when it is full, the accepting thread waits
// here, so a flood of connections costs no memory and never reaches the machine.
class BoundedWorkers : public httplib::TaskQueue {
 public:
  explicit BoundedWorkers(size_t workers) {
    for (size_t i = 0; i < workers; ++i) threads_.emplace_back([this] { Work(); });
  }
  void enqueue(std::function<void()> job) override {
    std::unique_lock lock(mutex_);
    roomFreed_.wait(lock, [&] { return shutdown_ || jobs_.size() < kMaxWaiting; });
    if (shutdown_) return;  // the process is ending; the kernel closes the connection
    jobs_.push_back(std::move(job));
    jobWaiting_.notify_one();
  }
  void shutdown() override {
    {
      std::lock_guard lock(mutex_);
      shutdown_ = true;
    }
    jobWaiting_.notify_all();
    roomFreed_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }

 private:
  void Work() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock lock(mutex_);
        jobWaiting_.wait(lock, [&] { return shutdown_ || !jobs_.empty(); });
        if (jobs_.empty()) return;
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      roomFreed_.notify_one();
      job();
    }
  }

  std::mutex mutex_;
  std::condition_variable jobWaiting_;
  std::condition_variable roomFreed_;
  std::deque<std::function<void()>> jobs_;
  std::vector<std::thread> threads_;
  bool shutdown_ = false;
};

void Answer(httplib::Response& res, int status, const std::string& error) {
  res.status = status;
  res.set_content("{\"error\":" + JsonString(error) + "}\n", "application/json");
}

void AnswerOk(httplib::Response& res) { res.set_content("{\"ok\":true}\n", "application/json"); }

// The page may run its own inline script and talk to its own address, nothing else.
void PageHeaders(httplib::Response& res) {
  res.set_header("Content-Security-Policy",
                 "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; "
                 "img-src data:; connect-src 'self'; frame-ancestors 'none'; base-uri 'none'; form-action 'none'");
  res.set_header("X-Content-Type-Options", "nosniff");
  res.set_header("Referrer-Policy", "no-referrer");
  res.set_header("Cache-Control", "no-store");
}

class Routes {
 public:
  Routes(LiveSession& session, const std::string& page, const RequestPolicy& policy)
      : session_(session), page_(page), policy_(policy) {}

  void Install(httplib::Server& server) {
    server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
      // Nothing is compressed: the server is local, and the library's brotli, at its highest
      // quality, takes minutes over the page of a large program. The library decides from
      // the request's Accept-Encoding after the handler, so that header is taken out here
      // (the request is the library's own, not a constant).
      const_cast<httplib::Request&>(req).headers.erase("Accept-Encoding");
      return Screen(req, res) ? httplib::Server::HandlerResponse::Unhandled
                              : httplib::Server::HandlerResponse::Handled;
    });
    server.Get("/", [this](const httplib::Request&, httplib::Response& res) {
      PageHeaders(res);
      res.set_content(page_, "text/html; charset=utf-8");
    });
    server.Get("/api/state", [this](const httplib::Request&, httplib::Response& res) {
      res.set_header("Cache-Control", "no-store");
      res.set_content(session_.StateJson(), "application/json");
    });
    server.Get("/api/session.stim", [this](const httplib::Request&, httplib::Response& res) {
      res.set_header("Cache-Control", "no-store");
      res.set_header("Content-Disposition", "attachment; filename=\"session.stim\"");
      res.set_content(session_.SessionStimulus(), "text/plain; charset=utf-8");
    });
    server.Get("/api/events", [this](const httplib::Request&, httplib::Response& res) { Events(res); });
    server.Post("/api/set", [this](const httplib::Request& req, httplib::Response& res) {
      Change(req, res, [&](const nlohmann::json& body) { return session_.Set(Name(body), Value(body)); });
    });
    server.Post("/api/force", [this](const httplib::Request& req, httplib::Response& res) {
      Change(req, res, [&](const nlohmann::json& body) { return session_.Force(Name(body), Value(body)); });
    });
    server.Post("/api/release", [this](const httplib::Request& req, httplib::Response& res) {
      Change(req, res, [&](const nlohmann::json& body) {
        return session_.Release(body.contains("name") ? Name(body) : std::string());
      });
    });
    server.Post("/api/run", [this](const httplib::Request& req, httplib::Response& res) {
      Change(req, res, [&](const nlohmann::json& body) {
        std::optional<double> speed;
        if (body.contains("speed")) {
          const nlohmann::json& given = body["speed"];
          if (given == "max") {
            speed = 0;
          } else if (given.is_number() && given.get<double>() > 0) {
            speed = given.get<double>();
          } else {
            throw BadBody{"\"speed\" is \"max\" or a positive number"};
          }
        }
        const nlohmann::json& mode = body.value("mode", nlohmann::json());
        if (!mode.is_string()) throw BadBody{"\"mode\" is \"run\", \"pause\", \"step\" or \"reset\""};
        return session_.Control(mode.get<std::string>(), speed);
      });
    });
  }

 private:
  struct BadBody {
    std::string reason;
  };

  static std::string Name(const nlohmann::json& body) {
    const auto name = body.find("name");
    if (name == body.end() || !name->is_string() || name->get<std::string>().empty()) {
      throw BadBody{"\"name\" is the name of a bit or a variable"};
    }
    return name->get<std::string>();
  }
  static int64_t Value(const nlohmann::json& body) {
    const auto value = body.find("value");
    if (value == body.end() || !value->is_number_integer()) throw BadBody{"\"value\" is a whole number"};
    return value->is_number_unsigned() && value->get<uint64_t>() > INT64_MAX ? INT64_MAX : value->get<int64_t>();
  }

  // False, with the answer given, for a request the server does not take.
  bool Screen(const httplib::Request& req, httplib::Response& res) const {
    const std::string host = req.get_header_value("Host");
    if (!policy_.HostAllowed(host)) {
      Answer(res, 403, "refused: the request is addressed to " + host + ", not to this server");
      return false;
    }
    if (req.method == "GET" || req.method == "HEAD") return true;
    if (req.method != "POST") {
      Answer(res, 405, "only GET and POST are served");
      return false;
    }
    if (const auto refusal = policy_.CheckStateChange(host, req.get_header_value("Origin"),
                                                      req.get_header_value("Sec-Fetch-Site"),
                                                      req.get_header_value("Content-Type"))) {
      Answer(res, refusal->status, refusal->reason);
      return false;
    }
    return true;
  }

  template <typename Do>
  void Change(const httplib::Request& req, httplib::Response& res, Do&& change) {
    const nlohmann::json body = nlohmann::json::parse(req.body, nullptr, false);
    if (body.is_discarded() || !body.is_object()) return Answer(res, 400, "the body is not a JSON object");
    try {
      if (const auto refused = change(body)) return Answer(res, refused->status, refused->reason);
    } catch (const BadBody& bad) {
      return Answer(res, 400, bad.reason);
    } catch (const nlohmann::json::exception&) {
      return Answer(res, 400, "the body does not hold what the request takes");
    }
    AnswerOk(res);
  }

  // Server-sent events: a first frame with everything, then each frame with what changed since
  // the one before, at most 25 a second; a comment every second keeps the line open.
  void Events(httplib::Response& res) {
    if (streams_.fetch_add(1) >= kMaxStreams) {
      streams_.fetch_sub(1);
      return Answer(res, 503, "too many pages are open on this run");
    }
    res.set_header("Cache-Control", "no-store");
    res.set_chunked_content_provider(
        "text/event-stream",
        [this, seen = uint64_t{0}, frame = std::string(),
         last = std::chrono::steady_clock::time_point()](size_t, httplib::DataSink& sink) mutable {
          std::this_thread::sleep_until(last + kFrameInterval);
          last = std::chrono::steady_clock::now();
          if (!session_.NextFrame(seen, frame, std::chrono::seconds(1))) {
            return !stopping_.load() && sink.write(": idle\n\n", 8);
          }
          frame.insert(0, "data: ");
          frame.append("\n\n");
          return sink.write(frame.data(), frame.size());
        },
        [this](bool) { streams_.fetch_sub(1); });
  }

 public:
  std::atomic<bool> stopping_{false};

 private:
  LiveSession& session_;
  const std::string& page_;
  const RequestPolicy& policy_;
  std::atomic<int> streams_{0};
};

void Configure(httplib::Server& server, size_t workers) {
  server.new_task_queue = [workers] { return new BoundedWorkers(workers); };
  server.set_payload_max_length(kMaxBody);
  server.set_read_timeout(kSocketTimeoutSeconds);
  server.set_write_timeout(kWriteTimeoutSeconds);
  server.set_keep_alive_timeout(kSocketTimeoutSeconds);
  server.set_keep_alive_max_count(1000);
}

}  // namespace

int ServeLive(LiveSession& session, std::string page, const ServeSettings& settings,
              LineWriter& out, LineWriter& errors) {
  // The signals that end the server are taken by sigwait below, in this thread: every thread
  // started from here on has them blocked.
  // SIGINT and SIGTERM end it even where the shell that started it in the background ignores
  // them; SIGHUP only where it is not ignored (nohup).
  sigset_t ending;
  sigemptyset(&ending);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&ending, signal);
  pthread_sigmask(SIG_BLOCK, &ending, nullptr);
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);

  std::vector<std::unique_ptr<httplib::Server>> servers;
  const std::string first = settings.listen.empty() ? "127.0.0.1" : settings.listen;
  servers.push_back(std::make_unique<httplib::Server>());
  Configure(*servers.back(), kWorkers);
  int port = settings.port;
  const bool bound = port == 0 ? (port = servers.back()->bind_to_any_port(first)) > 0
                               : servers.back()->bind_to_port(first, port);
  if (!bound) {
    errors.Put("korvane-sim: error: cannot listen on ").Put(first).Put(":").PutInt(settings.port)
        .Put(" (the port is taken, or the address is not one of this machine's)").EndLine();
    errors.Flush();
    pthread_sigmask(SIG_UNBLOCK, &ending, nullptr);
    return 1;
  }
  if (settings.listen.empty()) {
    // IPv6's loopback too, where the machine has it; the page works without it.
    auto loopback6 = std::make_unique<httplib::Server>();
    Configure(*loopback6, kWorkers / 4);
    if (loopback6->bind_to_port("::1", port)) servers.push_back(std::move(loopback6));
  }
  const RequestPolicy policy(settings.listen, port);
  Routes routes(session, page, policy);
  for (auto& server : servers) routes.Install(*server);

  session.Start();
  // One blocking listen loop per loopback address (127.0.0.1 and ::1): the library's accept
  // loop does not return until shutdown, so each address needs its own.
  std::vector<std::future<void>> listening;
  for (auto& server : servers) {
    listening.push_back(std::async(std::launch::async, [&server] { server->listen_after_bind(); }));
  }
  out.Put(policy.Address()).EndLine();
  if (!out.Flush()) {
    errors.Put("korvane-sim: error: cannot write standard output").EndLine();
  }

  int signal = 0;
  sigwait(&ending, &signal);

  routes.stopping_ = true;
  session.Stop();
  for (auto& server : servers) server->stop();
  errors.Flush();
  out.Flush();
  const auto deadline = std::chrono::steady_clock::now() + kShutdownGrace;
  for (auto& done : listening) {
    if (done.wait_until(deadline) != std::future_status::ready) {
      // A worker still waits on a client that says nothing: the process ends without it.
      std::_Exit(0);
    }
  }
  pthread_sigmask(SIG_UNBLOCK, &ending, nullptr);
  return 0;
}
