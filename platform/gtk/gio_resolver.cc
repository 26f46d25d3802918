/*
 * Turns GIO's asynchronous look-ups into at most one call of the caller's Found, made later from
 * the main loop. The state of a look-up has two owners, the handle returned to the caller and a
 * heap-held shared_ptr that travels as the callback's data, so either may end first. An empty
 * `found` marks a look-up as over, whether it was answered or let go. Nothing is locked, so a
 * handle must be destroyed on the thread that runs the callbacks.
 */
#include "platform/gtk/gio_resolver.h"

#include <gio/gio.h>

#include <string>
#include <utility>

#include "platform/glib/glib_ptr.h"
#include "platform/rules/event_boundary.h"
#include "platform/rules/translate.h"

namespace velumo::gtk {

using glib::GErrorPtr;
using glib::GObjectPtr;

namespace {

// One look-up: the caller's handle and GIO's callback share it; the
// callback always comes, also after a cancel, and ends it.
struct Pending {
  Resolver::Found found;  // empty once the caller let go
  GObjectPtr<GCancellable> cancellable{g_cancellable_new()};
};

class GioLookup : public Lookup {
 public:
  explicit GioLookup(std::shared_ptr<Pending> pending) : pending_(std::move(pending)) {}
  ~GioLookup() override {
    // Emptied before the cancel, so that the callback the cancel brings finds nobody to answer.
    // After an answer both steps change nothing for the caller.
    pending_->found = nullptr;
    g_cancellable_cancel(pending_->cancellable.get());
  }
  GioLookup(const GioLookup&) = delete;
  GioLookup& operator=(const GioLookup&) = delete;

 private:
  std::shared_ptr<Pending> pending_;
};

// Takes back the shared_ptr that was allocated for the callback's data and deletes its heap cell
// on return. Call it exactly once per callback: skipping it leaks the look-up, a second call frees
// the cell twice.
std::shared_ptr<Pending> taken(gpointer data) {
  std::unique_ptr<std::shared_ptr<Pending>> hold(static_cast<std::shared_ptr<Pending>*>(data));
  return std::move(*hold);
}

void answer(Pending& pending, std::vector<Text> answers, GError* error) {
  if (!pending.found) return;
  // Moved out before the call because the caller may destroy its Lookup from inside `found`; the
  // destructor then clears an already empty member, not the function that is running.
  const Resolver::Found found = std::exchange(pending.found, nullptr);
  Text failure = error ? Text(error->message) : Text();
  // An empty result without an error message still counts as a failure.
  if (answers.empty() && failure.empty()) failure = tr("no answer");
  run_guarded([&] { found(std::move(answers), std::move(failure)); });
}

void on_addresses(GObject* resolver, GAsyncResult* result, gpointer data) {
  const std::shared_ptr<Pending> pending = taken(data);
  GError* raw_error = nullptr;
  GList* list = g_resolver_lookup_by_name_finish(G_RESOLVER(resolver), result, &raw_error);
  // Takes ownership only after the finish call above has filled in the pointer.
  const GErrorPtr error(raw_error);
  std::vector<Text> addresses;
  for (GList* at = list; at; at = at->next) {
    const glib::GCharPtr text(g_inet_address_to_string(G_INET_ADDRESS(at->data)));
    if (text) addresses.emplace_back(text.get());
  }
  g_resolver_free_addresses(list);
  answer(*pending, std::move(addresses), error.get());
}

void on_name(GObject* resolver, GAsyncResult* result, gpointer data) {
  const std::shared_ptr<Pending> pending = taken(data);
  GError* raw_error = nullptr;
  const glib::GCharPtr name(
      g_resolver_lookup_by_address_finish(G_RESOLVER(resolver), result, &raw_error));
  const GErrorPtr error(raw_error);
  std::vector<Text> names;
  if (name) names.emplace_back(name.get());
  answer(*pending, std::move(names), error.get());
}

}  // namespace

std::unique_ptr<Lookup> GioResolver::addresses(TextView host, Found found) {
  auto pending = std::make_shared<Pending>(Pending{std::move(found)});
  const GObjectPtr<GResolver> resolver(g_resolver_get_default());
  g_resolver_lookup_by_name_async(resolver.get(), std::string(host).c_str(),
                                  pending->cancellable.get(), on_addresses,
                                  new std::shared_ptr<Pending>(pending));
  return std::make_unique<GioLookup>(std::move(pending));
}

std::unique_ptr<Lookup> GioResolver::names(TextView address, Found found) {
  auto pending = std::make_shared<Pending>(Pending{std::move(found)});
  // Null for text that is not a numeric address, such as "localhost"; no look-up is started then.
  const GObjectPtr<GInetAddress> inet(g_inet_address_new_from_string(std::string(address).c_str()));
  if (!inet) {
    // Answered from the loop, as every look-up is: never from inside names().
    g_idle_add_once(
        [](gpointer data) {
          const std::shared_ptr<Pending> held = taken(data);
          if (!held->found) return;
          // The same hand-over as in answer(). A handle dropped before the idle callback runs has
          // left `found` empty, and the test above ends it.
          const Found said = std::exchange(held->found, nullptr);
          run_guarded([&] { said({}, tr("not an IP address")); });
        },
        new std::shared_ptr<Pending>(pending));
    return std::make_unique<GioLookup>(std::move(pending));
  }
  const GObjectPtr<GResolver> resolver(g_resolver_get_default());
  g_resolver_lookup_by_address_async(resolver.get(), inet.get(), pending->cancellable.get(),
                                     on_name, new std::shared_ptr<Pending>(pending));
  return std::make_unique<GioLookup>(std::move(pending));
}

}  // namespace velumo::gtk
