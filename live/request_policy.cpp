/*
 * Decides which requests the live server answers. The constructor fixes the Host values allowed
 * for the listen address and port. HostAllowed matches a Host header against them
 * case-insensitively and, when listening on every interface, also accepts any literal IP address
 * with the right port. CheckStateChange requires the page's own Origin, an absent or same-origin
 * Sec-Fetch-Site and a JSON content type before a request may change the run. Address turns the
 * first allowed host into the page's URL.
 */
#include "live/request_policy.h"

#include <arpa/inet.h>

#include <algorithm>

namespace {

// "[::1]" for an IPv6 address, the address itself otherwise.
std::string HostPart(std::string_view address) {
  std::string part;
  // The address carries no port yet, so any colon marks IPv6; "::1" becomes "[::1]" so that
  // ":port" can follow it as a Host header writes it.
  const bool ipv6 = address.find(':') != std::string_view::npos;
  if (ipv6) part.push_back('[');
  part.append(address);
  if (ipv6) part.push_back(']');
  return part;
}

bool IsIpAddress(std::string_view text) {
  // A Host header brackets an IPv6 address, so "[::1]" is checked as "::1"; the buffer is sized
  // for the larger IPv6 form, which also fits IPv4.
  if (text.starts_with('[') && text.ends_with(']')) text = text.substr(1, text.size() - 2);
  const std::string address(text);
  unsigned char buffer[sizeof(struct in6_addr)];
  return inet_pton(AF_INET, address.c_str(), buffer) == 1 ||
         inet_pton(AF_INET6, address.c_str(), buffer) == 1;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
           return lower(x) == lower(y);
         });
}

}  // namespace

RequestPolicy::RequestPolicy(std::string_view listen, int port) : port_(std::to_string(port)) {
  if (listen.empty()) {
    hosts_ = {"127.0.0.1:" + port_, "localhost:" + port_, "[::1]:" + port_};
  } else {
    anyAddress_ = listen == "0.0.0.0" || listen == "::";
    hosts_ = {HostPart(listen) + ":" + port_};
  }
}

bool RequestPolicy::HostAllowed(std::string_view host) const {
  for (const std::string& allowed : hosts_) {
    if (EqualIgnoringCase(host, allowed)) return true;
  }
  // On every interface, the page is reached by any of the machine's addresses, but never by a
  // name, which is what a rebinding site would send.
  if (!anyAddress_) return false;
  // The last colon separates the port, so "[::1]:8080" splits into "[::1]" and "8080"; a Host
  // without any colon is refused.
  const size_t colon = host.rfind(':');
  return colon != std::string_view::npos && host.substr(colon + 1) == port_ &&
         IsIpAddress(host.substr(0, colon));
}

std::optional<RequestPolicy::Refusal> RequestPolicy::CheckStateChange(
    std::string_view host, std::string_view origin, std::string_view fetchSite,
    std::string_view contentType) const {
  if (origin.empty()) {
    return Refusal{403, "a request that changes the run needs the Origin header of the page, http://" +
                            std::string(host)};
  }
  if (!EqualIgnoringCase(origin, "http://" + std::string(host))) {
    return Refusal{403, "refused: a request from another site (Origin " + std::string(origin) + ")"};
  }
  if (!fetchSite.empty() && fetchSite != "same-origin") {
    return Refusal{403, "refused: a request from another site (Sec-Fetch-Site " + std::string(fetchSite) + ")"};
  }
  // Parameters such as "; charset=utf-8" are cut off before comparing; an absent Content-Type
  // leaves an empty type and is refused with 415.
  const std::string_view type = contentType.substr(0, contentType.find(';'));
  if (!EqualIgnoringCase(type, "application/json")) {
    return Refusal{415, "a request that changes the run has a JSON body (Content-Type: application/json)"};
  }
  return std::nullopt;
}

std::string RequestPolicy::Address() const { return "http://" + hosts_.front() + "/"; }
