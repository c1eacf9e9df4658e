// The HTTP side of the desktop services on cpp-httplib: bounded time, no redirects to other hosts, the
// answer's body limited in size.
#include "platform/desktop/http_get.h"

#include <httplib.h>

#include <fstream>
#include <regex>
#include <sstream>

namespace engine::desktop {

namespace {

constexpr size_t kMaxBody = 1024 * 1024;

// The limit is split into whole seconds and microseconds: 2.5 becomes 2 and 500000. Connecting,
// reading and writing each get the full limit on their own.
template <class Client>
void Limit(Client& client, double timeoutSeconds) {
  auto whole = static_cast<time_t>(timeoutSeconds);
  auto micro = static_cast<time_t>((timeoutSeconds - static_cast<double>(whole)) * 1e6);
  client.set_connection_timeout(whole, micro);
  client.set_read_timeout(whole, micro);
  client.set_write_timeout(whole, micro);
  client.set_follow_location(false);
}

// A failed exchange leaves status at 0 and fills error. Any response the server did send, a 404 or
// an unfollowed redirect included, counts as an answer and comes back with its own status.
HttpAnswer FromResult(const httplib::Result& result) {
  HttpAnswer answer;
  if (!result) {
    answer.error = httplib::to_string(result.error());
    return answer;
  }
  answer.status = result->status;
  // A cut body leaves status and error untouched; it is then exactly 1048576 bytes long.
  answer.body = result->body.size() > kMaxBody ? result->body.substr(0, kMaxBody) : result->body;
  if (result->has_header("Retry-After")) answer.retryAfter = result->get_header_value("Retry-After");
  return answer;
}

HttpAnswer ReadFile(const std::string& path) {
  HttpAnswer answer;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    answer.error = "cannot read " + path;
    return answer;
  }
  std::ostringstream text;
  text << in.rdbuf();
  // A file has no HTTP status, so a successful read reports 200 and callers can handle both
  // sources alike.
  answer.status = 200;
  answer.body = text.str();
  return answer;
}

}  // namespace

std::optional<Url> ParseUrl(const std::string& text) {
  // The groups are the scheme, a host name or bracketed IPv6 address, the port with its colon, and
  // the path with its query. Whitespace or a '#' prevents a match.
  static const std::regex web(R"(^(https?)://([A-Za-z0-9.\-]+|\[[0-9A-Fa-f:.]+\])(:[0-9]{1,5})?(/[^\s#]*)?$)");
  std::smatch m;
  if (std::regex_match(text, m, web)) {
    Url url;
    url.scheme = m[1];
    url.origin = url.scheme + "://" + std::string(m[2]) + std::string(m[3]);
    url.path = m[4].length() ? std::string(m[4]) : "/";
    return url;
  }
  if (text.rfind("file://", 0) == 0) return Url{"file", "", text.substr(7)};
  // A web address the pattern rejected still contains "://" and ends here, so it is never mistaken
  // for a file name.
  if (text.find("://") != std::string::npos || text.empty()) return std::nullopt;
  return Url{"file", "", text};
}

HttpAnswer HttpGet(const Url& url, double timeoutSeconds) {
  if (url.scheme == "file") return ReadFile(url.path);
  httplib::Client client(url.origin);
  Limit(client, timeoutSeconds);
  return FromResult(client.Get(url.path));
}

HttpAnswer HttpPostJson(const Url& url, const std::string& body, double timeoutSeconds) {
  if (url.scheme == "file") {
    HttpAnswer answer;
    answer.error = "a collector must be an http or https address";
    return answer;
  }
  httplib::Client client(url.origin);
  Limit(client, timeoutSeconds);
  return FromResult(client.Post(url.path, body, "application/json"));
}

}  // namespace engine::desktop
