// The live monitor's HTTP server: the page and its JSON API on a loopback address unless told
// otherwise, answering only requests addressed to it and state changes only from its own page.
#pragma once
#include <string>

class LineWriter;
class LiveSession;

struct ServeSettings {
  std::string listen;  // an address to listen on; empty: 127.0.0.1 and ::1
  int port = 0;        // 0: a free port
};

// Starts the session's machine, serves `page` and the API, and prints the address as the
// first line of `out`; returns when SIGINT, SIGTERM or SIGHUP comes, with the exit code (0, or
// 1 when it could not listen, said on `errors`).
int ServeLive(LiveSession& session, std::string page, const ServeSettings& settings,
              LineWriter& out, LineWriter& errors);
