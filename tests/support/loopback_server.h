// An HTTP server on 127.0.0.1 at a port the system picks, serving one handler on a thread of its own for
// the life of the object; for the services' HTTP paths.
#pragma once

#include <httplib.h>

#include <atomic>
#include <string>
#include <thread>

namespace testing_support {

class LoopbackServer {
 public:
  explicit LoopbackServer(httplib::Server::Handler get, httplib::Server::Handler post = nullptr) {
    server_.Get("/.*", [this, get](const httplib::Request& req, httplib::Response& res) {
      ++requests;
      get(req, res);
    });
    if (post) {
      server_.Post("/.*", [this, post](const httplib::Request& req, httplib::Response& res) {
        ++requests;
        post(req, res);
      });
    }
    // Bound and listening here: a request made before the thread accepts waits in the backlog.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~LoopbackServer() {
    server_.stop();
    thread_.join();
  }

  std::string Url(const std::string& path = "/config.json") const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  std::atomic<int> requests{0};

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
};

}  // namespace testing_support
