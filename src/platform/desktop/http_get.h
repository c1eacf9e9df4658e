// One HTTP exchange for the desktop services, run on the caller's (worker) thread with a time limit.
#pragma once

#include <optional>
#include <string>

namespace engine::desktop {

struct HttpAnswer {
  int status = 0;            // 0: no answer (refused, timed out, bad URL)
  std::string body;
  std::string retryAfter;    // the Retry-After header, if any
  std::string error;         // why there was no answer
};

struct Url {
  std::string scheme;  // "http", "https" or "file"
  std::string origin;  // scheme://host[:port] for http(s)
  std::string path;    // the request path, or the file's path
};
// nullopt for anything but http://, https://, file:// or a plain path (taken as a file).
std::optional<Url> ParseUrl(const std::string& text);

HttpAnswer HttpGet(const Url& url, double timeoutSeconds);
HttpAnswer HttpPostJson(const Url& url, const std::string& body, double timeoutSeconds);

}  // namespace engine::desktop
