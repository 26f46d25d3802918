// An HTTP port whose requests wait until the test answers them, and which
// records every address asked for.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/http.h"

namespace velumo::testing {

class FakeHttp : public Http {
 public:
  /// Every address asked for, in order.
  std::vector<std::string> urls;

  /// The requests not yet answered nor cancelled.
  std::size_t waiting() const {
    std::size_t n = 0;
    for (const auto& request : requests_) n += request->done ? 1 : 0;
    return n;
  }

  /// Answers the oldest request still waiting; false when none is.
  bool answer(HttpAnswer answer) {
    for (const auto& request : requests_) {
      if (!request->done) continue;
      Done done = std::exchange(request->done, nullptr);
      done(std::move(answer));
      return true;
    }
    return false;
  }

  /// Answers with `status` and `body`, whole.
  bool answer(int status, std::string body) {
    return answer(HttpAnswer{status, std::move(body), "application/json; charset=utf-8", ""});
  }

  // ^Http
  std::unique_ptr<HttpRequest> get(TextView url, Done done,
                                   std::chrono::milliseconds) override {
    urls.emplace_back(url);
    requests_.push_back(std::make_shared<Pending>(std::move(done)));
    return std::make_unique<Request>(requests_.back());
  }

 private:
  struct Pending {
    explicit Pending(Done on_done) : done(std::move(on_done)) {}
    Done done;  // empty once answered or cancelled
  };
  struct Request : HttpRequest {
    explicit Request(std::shared_ptr<Pending> pending) : pending_(std::move(pending)) {}
    ~Request() override { pending_->done = nullptr; }
    std::shared_ptr<Pending> pending_;
  };
  std::vector<std::shared_ptr<Pending>> requests_;
};

}  // namespace velumo::testing
