// Which requests the live server answers: those whose Host names the address it serves (a
// page of another site that a DNS name re-points at it is refused), and state changes only
// from its own page, as JSON.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class RequestPolicy {
 public:
  struct Refusal {
    int status;
    std::string reason;
  };

  // `listen`: the address listened on, empty for the loopback addresses; `port` the port.
  RequestPolicy(std::string_view listen, int port);

  // The Host header's value: a served address with the port (for the loopback addresses,
  // also "localhost:PORT"), or for an address of every interface, any IP address with it.
  bool HostAllowed(std::string_view host) const;
  // A state-changing request: its Origin must be the page's own (http:// and the request's
  // Host), its Sec-Fetch-Site (when given) same-origin, and its body JSON.
  std::optional<Refusal> CheckStateChange(std::string_view host, std::string_view origin,
                                          std::string_view fetchSite,
                                          std::string_view contentType) const;
  // "http://127.0.0.1:PORT/" or the listen address's.
  std::string Address() const;

 private:
  std::vector<std::string> hosts_;
  bool anyAddress_ = false;  // listening on 0.0.0.0 or ::
  std::string port_;
};
