// Headless: the screen lives in memory only (snapshots write it out); input
// comes from the key script alone.
#include <poll.h>

#include "screen/presenter.h"

namespace navora {

namespace {

struct HeadlessPresenter final : Presenter {
    bool open_graphics() override { return true; }
    void close_graphics() override {}
    void present() override {}
    void poll_input(const InputSink&, int timeout_ms) override {
        if (timeout_ms > 0) ::poll(nullptr, 0, timeout_ms);
    }
};

}  // namespace

std::unique_ptr<Presenter> make_headless_presenter() { return std::make_unique<HeadlessPresenter>(); }

}  // namespace navora
